import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// A one-message felt strip, always in felt: the text centred in 14-point Figtree medium with
// monospaced digits, across the width offered and at least 50 high, with 20 of room at the
// sides, on felt of `color` (corner radius 6) with stitched ends.
Item {
    id: root

    property appTheme theme: Theme.current
    property string text
    required property color color
    readonly property Item label: label

    Layout.fillWidth: true
    implicitWidth: label.implicitWidth + 40
    implicitHeight: Math.max(50, label.implicitHeight)

    FeltSurface {
        anchors.fill: parent
        theme: root.theme
        shape: FeltShape.RoundedRect
        radius: 6
        color: root.color
    }

    TT {
        id: label
        x: 20
        width: root.width - 40
        anchors.verticalCenter: parent.verticalCenter
        theme: Theme.make(ThemeKind.Funky, root.theme.dark)
        text: root.text
        size: 14
        weight: ThemeWeight.Medium
        textStyle: TextStyle.Subheadline
        horizontalAlignment: RunText.AlignHCenter
    }

    LabelEnds {
        objectName: "ends"
        anchors.fill: parent
        theme: root.theme
        color: root.theme.felt.threadCream
        opacity: 1
        vertical: 8
        horizontal: 7
    }
}
