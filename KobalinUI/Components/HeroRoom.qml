import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// Lines content up with a hero block: 16 of room on both sides (inside), or, with `outside`, 16
// past the block's own width on both sides, as far as a minimal hero card reaches.
Item {
    id: root

    property bool outside: false
    readonly property real room: outside ? -16 : 16
    default property alias content: stack.data

    Layout.fillWidth: true
    implicitWidth: stack.implicitWidth + 2 * room
    implicitHeight: stack.implicitHeight

    ColumnLayout {
        id: stack
        x: root.room
        width: root.width - 2 * root.room
        spacing: 0
    }
}
