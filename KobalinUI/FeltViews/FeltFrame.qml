import QtQuick
import Kobalin.UI

// Its content on a piece of felt of the same size:
//   FeltFrame { color: theme.felt.sky; shape: FeltShape.Capsule; Text { text: "4K" } }
// Without a size of its own it reaches to its content's right and bottom edges.
Item {
    id: root

    property appTheme theme: Theme.current
    property color color: theme.felt.cream
    property int shape: FeltShape.RoundedRect
    property real radius: 0
    property string path
    property rect viewBox
    property bool flat: false
    property bool pressed: false
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.x + holder.childrenRect.width
    implicitHeight: holder.childrenRect.y + holder.childrenRect.height

    FeltSurface {
        anchors.fill: parent
        theme: root.theme
        color: root.color
        shape: root.shape
        radius: root.radius
        path: root.path
        viewBox: root.viewBox
        flat: root.flat
        pressed: root.pressed
    }

    Item {
        id: holder
        anchors.fill: parent
    }
}
