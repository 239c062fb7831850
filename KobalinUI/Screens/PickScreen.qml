import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Kobalin.UI

// Where the videos of the next batch are picked: the title bar with the number of listed videos,
// an optional back button and "Select all" / "Select none"; the origin chips when two or more of
// camera, WhatsApp, screen recording and downloads are present; the sort menu; the pick list; and
// over the bottom edge the pick bar. Everything it shows and changes lives in the app model.
//
//   PickScreen { showsBack: true }
Item {
    id: root

    property appTheme theme: Theme.current
    property bool showsBack: false

    readonly property bool funky: theme.isFunky
    readonly property Item topBar: bar
    readonly property Item list: pickList
    readonly property Item pickBar: pickBar
    readonly property Controls.Menu sortMenu: sortMenu

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TopBar {
            id: bar
            objectName: "topBar"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 4
            theme: root.theme
            title: AppModel.pickTitle
            leading: root.showsBack ? backButton : null
            trailing: selectAction
        }

        Item {
            id: chips
            objectName: "chips"
            visible: AppModel.originsPresent.length >= 2
            Layout.fillWidth: true
            Layout.topMargin: 4
            Layout.preferredHeight: chipRow.implicitHeight

            Flickable {
                anchors.fill: parent
                contentWidth: chipRow.implicitWidth
                contentHeight: height
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: contentWidth > width ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
                clip: true

                Row {
                    id: chipRow
                    height: parent.height
                    leftPadding: root.funky ? 20 : 24
                    rightPadding: leftPadding
                    topPadding: 2
                    bottomPadding: 2
                    spacing: root.funky ? 8 : 24

                    Repeater {
                        // "" stands for all videos.
                        model: ["", ...AppModel.originsPresent]
                        ChoiceItem {
                            required property string modelData
                            objectName: "chip-" + (modelData || "all")
                            anchors.verticalCenter: parent.verticalCenter
                            theme: root.theme
                            title: PickTexts.chipTitle(modelData)
                            on: AppModel.filter === modelData
                            fullBar: !root.funky
                            onClicked: AppModel.filter = modelData
                        }
                    }
                }
            }

            Rectangle {
                visible: !root.funky
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: root.theme.mini.hairline
            }
        }

        PlainButton {
            id: sortButton
            objectName: "sortButton"
            Layout.leftMargin: root.funky ? 20 : 24
            Layout.rightMargin: root.funky ? 20 : 24
            Layout.topMargin: 2
            implicitHeight: Math.max(40, implicitContentHeight)
            text: AppModel.sort.sortedTitle
            onClicked: sortMenu.popup(sortButton, 0, sortButton.height)

            contentItem: Item {
                implicitWidth: sortLabel.implicitWidth
                implicitHeight: sortLabel.implicitHeight
                Row {
                    id: sortLabel
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    FeltIcon {
                        visible: root.funky
                        anchors.verticalCenter: parent.verticalCenter
                        theme: root.theme
                        name: "sort"
                    }
                    TT {
                        objectName: "sortLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        theme: root.theme
                        text: AppModel.sort.sortedTitle
                        size: root.funky ? 14 : 13
                        weight: root.funky ? ThemeWeight.Medium : ThemeWeight.Regular
                        textStyle: TextStyle.Body
                        color: root.funky ? root.theme.felt.ink2 : root.theme.mini.muted
                        wrapMode: RunText.NoWrap
                        Accessible.ignored: true
                    }
                }
            }

            Controls.Menu {
                id: sortMenu
                objectName: "sortMenu"
                title: "Sort"

                Repeater {
                    model: AppModel.sortOrders
                    Controls.MenuItem {
                        required property var modelData
                        objectName: "sort-" + modelData.id
                        text: modelData.title
                        checkable: true
                        checked: AppModel.sort.id === modelData.id
                        onTriggered: {
                            AppModel.sort = modelData
                            checked = Qt.binding(() => AppModel.sort.id === modelData.id)
                        }
                    }
                }
            }
        }

        PickList {
            id: pickList
            objectName: "pickList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 4
            theme: root.theme
        }
    }

    PickBar {
        id: pickBar
        objectName: "pickBar"
        anchors.bottom: parent.bottom
        width: parent.width
        theme: root.theme
    }

    Component {
        id: backButton
        IconButton {
            objectName: "back"
            theme: root.theme
            kind: IconButton.Back
            onClicked: AppModel.route = AppModelEnums.Route.Home
        }
    }

    Component {
        id: selectAction
        BarAction {
            objectName: "selectAll"
            theme: root.theme
            icon: BarAction.None
            title: AppModel.allVisibleSelected ? "Select none" : "Select all"
            onClicked: AppModel.toggleSelectAll()
        }
    }
}
