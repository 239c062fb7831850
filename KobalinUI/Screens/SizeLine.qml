import QtQuick
import Kobalin.UI

// A video's old size, struck through, then an arrow and "about" the new size: on one line when
// both fit the width, else the new size under the old one, both at the leading edge. Silent to
// screen readers: its row names both sizes.
//
//   SizeLine { width: 240; from: 1450000000; to: 410000000 }
Item {
    id: root

    property appTheme theme: Theme.current
    property double from: 0
    property double to: 0

    readonly property bool funky: theme.isFunky
    readonly property real newSize: funky ? 13.5 : 15
    readonly property real oneLineWidth: old.width + 5 + arrowAndNew.width
    // Decided along the width only.
    readonly property bool oneLine: oneLineWidth <= width

    implicitWidth: oneLineWidth
    implicitHeight: oneLine ? Math.max(old.height, arrowAndNew.height) : old.height + 1 + arrowAndNew.height

    Item {
        id: old
        objectName: "old"
        y: root.oneLine ? (root.height - height) / 2 : 0
        width: oldText.implicitWidth
        height: oldText.implicitHeight

        Text {
            id: oldText
            objectName: "oldText"
            textFormat: Text.PlainText
            text: PickTexts.bytes(root.from)
            font: root.funky ? Theme.figtreeFixed(13.5, FigtreeWeight.Regular, true)
                             : root.theme.mono(15, ThemeWeight.Medium, TextStyle.Body)
            color: root.funky ? root.theme.felt.ink2 : root.theme.mini.muted
            Accessible.ignored: true
        }
        StitchLine {
            visible: root.funky
            anchors.centerIn: parent
            width: parent.width + 4
            height: 4
            color: root.theme.felt.threadCoral
            progress: 1
        }
        // A radius under a pixel still draws square corners, and keeps the strike out of the
        // software renderer's opaque pieces: each opaque piece cuts a hole into a frame's repaint
        // region, and a scrolling list of them splits that region into many small rectangles.
        Rectangle {
            visible: !root.funky
            anchors.centerIn: parent
            width: parent.width
            height: 1.5
            color: root.theme.mini.muted
            radius: 0.01
        }
    }

    Row {
        id: arrowAndNew
        objectName: "arrowAndNew"
        x: root.oneLine ? old.width + 5 : 0
        y: root.oneLine ? (root.height - height) / 2 : old.height + 1
        spacing: 5

        FeltIcon {
            visible: root.funky
            anchors.verticalCenter: parent.verticalCenter
            theme: root.theme
            name: "arrow"
        }
        MiniIcon {
            visible: !root.funky
            anchors.verticalCenter: parent.verticalCenter
            theme: root.theme
            name: "arrow"
            color: root.theme.mini.muted
        }
        TT {
            objectName: "newText"
            anchors.verticalCenter: parent.verticalCenter
            theme: root.theme
            text: "about " + PickTexts.bytes(root.to)
            size: root.newSize
            weight: ThemeWeight.Regular
            textStyle: TextStyle.Subheadline
            color: root.theme.ink
            wrapMode: RunText.NoWrap
            Accessible.ignored: true
        }
    }
}
