import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// The bar over the bottom of the pick screen: how many videos are picked, what converting them
// frees, and "Convert", which opens the before-starting sheet with the picked videos. Minimal: the
// pick tint's background under a hairline. Funky: a sage felt piece, rounded at the top, with a
// cream stitch along it. Its foot reaches past the bottom edge.
//
//   PickBar { anchors.bottom: parent.bottom; width: parent.width }
Item {
    id: root

    property appTheme theme: Theme.current
    // The selection's figures, the application's unless given.
    property int count: AppModel.selection.length
    property double freeable: AppModel.selectedFreeable

    readonly property bool funky: theme.isFunky
    readonly property Item button: convertButton

    implicitWidth: row.implicitWidth + row.anchors.leftMargin + row.anchors.rightMargin
    implicitHeight: row.implicitHeight + row.anchors.topMargin + row.anchors.bottomMargin

    // Minimal: the pick tint with a hairline on top, down past the bottom edge.
    Rectangle {
        visible: !root.funky
        anchors.fill: parent
        anchors.bottomMargin: -40
        color: root.theme.bg(Tint.Pick)
        Rectangle {
            width: parent.width
            height: 1
            color: root.theme.mini.hairline
        }
    }

    // Funky: the felt piece's lower corners lie below the edge, where nothing shows them.
    Item {
        visible: root.funky
        anchors.fill: parent
        FeltSurface {
            anchors.fill: parent
            anchors.bottomMargin: -64
            theme: root.theme
            color: root.theme.felt.sage
            shape: FeltShape.RoundedRect
            radius: 24
        }
        StitchLine {
            x: 18
            y: 6
            width: parent.width - 36
            height: 4
            color: root.theme.felt.threadCream
            progress: 1
        }
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: root.funky ? 20 : 24
        anchors.rightMargin: root.funky ? 20 : 24
        anchors.topMargin: root.funky ? 18 : 14
        anchors.bottomMargin: 14
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: root.funky ? 3 : 2

            RollingTT {
                objectName: "count"
                theme: root.theme
                text: PickTexts.selectedText(root.count)
                size: root.funky ? 15 : 13
                weight: root.funky ? ThemeWeight.Semibold : ThemeWeight.Regular
                textStyle: TextStyle.Body
                muted: !root.funky
                wrapMode: RunText.NoWrap
            }
            RollingTT {
                objectName: "frees"
                Layout.fillWidth: true
                theme: root.theme
                text: PickTexts.freesText(root.freeable)
                size: root.funky ? 20 : 19
                weight: root.funky ? ThemeWeight.Heavy : ThemeWeight.Semibold
                textStyle: TextStyle.Title3
                color: root.theme.ink
                wrapMode: RunText.WordWrap
                maximumLineCount: 2
                minimumScaleFactor: 0.75
                elide: RunText.ElideRight
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 8
            Layout.preferredWidth: 8
        }

        PrimaryButton {
            id: convertButton
            objectName: "convert"
            Layout.alignment: Qt.AlignVCenter
            theme: root.theme
            title: "Convert"
            compact: true
            enabled: root.count > 0
            // Every picked video of the worth list, in the list's order, hidden ones included.
            onClicked: AppModel.openSheetWithSelection()
        }
    }

    // A text whose new value rolls up into place on the roll spring (a fade with reduce motion).
    component RollingTT: TT {
        id: rolling
        property real rise: 0
        property bool ready: false
        Component.onCompleted: ready = true
        onTextChanged: if (ready) roll.restart()
        transform: Translate { y: rolling.rise }
        RollAnimation {
            id: roll
            target: rolling
        }
    }
}
