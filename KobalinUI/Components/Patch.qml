import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// A felt patch around any content, always in felt: the content across the width offered with
// 20 of room at the sides, 18 above and 16 below, on felt of `color` (corner radius 10), with a
// cross stitch 6 inside each corner.
Item {
    id: root

    property appTheme theme: Theme.current
    required property color color
    default property alias content: stack.data

    Layout.fillWidth: true
    implicitWidth: stack.implicitWidth + 40
    implicitHeight: stack.implicitHeight + 18 + 16

    FeltSurface {
        anchors.fill: parent
        theme: root.theme
        shape: FeltShape.RoundedRect
        radius: 10
        color: root.color
    }

    ColumnLayout {
        id: stack
        x: 20
        y: 18
        width: root.width - 40
        spacing: 0
    }

    Repeater {
        model: [Qt.point(0, 0), Qt.point(1, 0), Qt.point(0, 1), Qt.point(1, 1)]
        FeltIcon {
            required property point modelData
            objectName: "cross"
            theme: root.theme
            name: "cross"
            x: modelData.x === 0 ? 6 : root.width - 6 - width
            y: modelData.y === 0 ? 6 : root.height - 6 - height
        }
    }
}
