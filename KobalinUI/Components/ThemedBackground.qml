import QtQuick
import Kobalin.UI

// The ground of a whole window: a plain fill of the tint's background colour (minimal) or the
// felt background (funky, whatever the tint). It fills its parent; put it first, under the rest.
Item {
    id: root

    property appTheme theme: Theme.current
    property int tint: Tint.Plain

    anchors.fill: parent
    Accessible.ignored: true

    Rectangle {
        visible: !root.theme.isFunky
        anchors.fill: parent
        color: root.theme.bg(root.tint)
    }

    FeltBackground {
        visible: root.theme.isFunky
        anchors.fill: parent
        theme: root.theme
    }
}
