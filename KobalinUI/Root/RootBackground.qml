import QtQuick
import Kobalin.UI

// The themed background of a tint: the themed component when the module has it, else the felt
// background in the funky look and the tint's colour in the minimal one.
Item {
    id: root

    property int tint: Tint.Home

    Loader {
        id: themed
        anchors.fill: parent
        sourceComponent: Slots.has("ThemedBackground") ? Slots.component("ThemedBackground")
                                                       : Theme.current.isFunky ? felt : plain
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
    Component {
        id: felt
        FeltBackground {}
    }
}
