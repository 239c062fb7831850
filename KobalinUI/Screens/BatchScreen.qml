import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// The frame of the converting and the done screen: the top bar with the screen's title and its
// one action; under it, when `wide`, two columns side by side and centred (420 at the left, up to
// 440 at the right, 56 apart), otherwise one column that scrolls, then what stays below.
//   BatchScreen { title: "Done"; trailing: Component { BarAction { … } }
//                 leftColumn: Loader { … }; rightColumn: Loader { … }
//                 scrolling: Loader { … }; below: Loader { … } }
// With `fillColumns` the two columns reach down to the foot of the screen; otherwise they are as
// tall as their content, and the screen keeps that room for them.
Item {
    id: root

    property appTheme theme: Theme.current
    property var model: AppModel
    property bool wide: false
    property alias title: topBar.title
    property alias trailing: topBar.trailing
    property bool fillColumns: false
    // What the left and the right column hold when wide, what scrolls in the one column otherwise,
    // and what stays under the columns in both.
    property alias leftColumn: leftStack.data
    property alias rightColumn: rightStack.data
    property alias scrolling: oneColumn.data
    property alias below: column.data

    readonly property bool funky: theme.isFunky

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 0

        TopBar {
            id: topBar
            objectName: "topBar"
            Layout.topMargin: 4
            theme: root.theme
        }

        Item {
            objectName: "columns"
            visible: root.wide
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: root.wide && !root.fillColumns ? columnsRow.implicitHeight + 12 : 0
            implicitHeight: root.fillColumns ? 0 : columnsRow.implicitHeight + 12

            RowLayout {
                id: columnsRow
                width: Math.min(parent.width, 420 + 56 + 440)
                height: root.fillColumns ? parent.height : implicitHeight
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 56

                ColumnLayout {
                    id: leftStack
                    objectName: "leftColumn"
                    Layout.alignment: Qt.AlignTop
                    Layout.preferredWidth: 420
                    Layout.minimumWidth: 420
                    Layout.maximumWidth: 420
                    Layout.fillHeight: root.fillColumns
                    spacing: 0
                }
                ColumnLayout {
                    id: rightStack
                    objectName: "rightColumn"
                    Layout.alignment: Qt.AlignTop
                    Layout.fillWidth: true
                    Layout.fillHeight: root.fillColumns
                    Layout.maximumWidth: 440
                    spacing: 0
                }
            }
        }

        Flickable {
            id: scroller
            objectName: "scroller"
            visible: !root.wide
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: -16
            Layout.rightMargin: -16
            clip: true
            contentWidth: width
            contentHeight: oneColumn.implicitHeight
            boundsBehavior: contentHeight > height ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds

            ColumnLayout {
                id: oneColumn
                x: 16
                width: scroller.width - 32
                spacing: 0
            }
        }
    }
}
