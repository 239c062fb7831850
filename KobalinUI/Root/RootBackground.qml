import QtQuick
import Kobalin.UI

// The themed background of a tint: the themed component when the module has it, else the look's
// plain background colour.
Item {
    id: root

    property int tint: Tint.Home

    Loader {
        id: themed
        anchors.fill: parent
        sourceComponent: Slots.has("ThemedBackground") ? Slots.component("ThemedBackground") : plain
    }
    Binding {
        target: themed.item
        property: "tint"
        value: root.tint
        when: themed.item !== null && themed.item.tint !== undefined
    }
    Component {
        id: plain
        Rectangle { color: Theme.current.bg(root.tint) }
    }
}
