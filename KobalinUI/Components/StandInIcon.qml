import QtQuick
import Kobalin.UI

// Stands in for the minimal and felt icons until they exist: an outline of the icon's box, in
// `color`, hidden from accessibility. `name` and `felt` say which icon it stands for.
Item {
    id: root

    property string name
    property bool felt: false
    property real size: 0 // for the felt gear and chevron
    property color color: "black"

    readonly property size box: {
        const mini = { check: Qt.size(16, 16), pause: Qt.size(14, 16), play: Qt.size(14, 15),
                       arrow: Qt.size(14, 10), chevron: Qt.size(22, 22), gear: Qt.size(24, 24) }
        const feltBoxes = { cross: Qt.size(12, 12), pause: Qt.size(16, 18), play: Qt.size(16, 18),
                            close: Qt.size(14, 14), gear: Qt.size(size, size), chevron: Qt.size(size, size) }
        return (felt ? feltBoxes : mini)[name] ?? Qt.size(0, 0)
    }

    implicitWidth: box.width
    implicitHeight: box.height
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: 1
        border.color: root.color
        opacity: 0.6
    }
}
