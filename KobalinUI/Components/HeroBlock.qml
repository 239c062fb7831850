import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// The frame of a screen's big summary. Minimal: a card of the tint's hero colour, corner radius
// 28, whose ground reaches 16 past the block on both sides while the content stays in the
// block's own width (22 of room above it, 20 below). Funky: the content alone, with nothing
// around it. The content is a vertical stack, leading-aligned, spacing 0.
Item {
    id: root

    property appTheme theme: Theme.current
    property int tint: Tint.Home
    default property alias content: stack.data
    readonly property Item ground: card

    Layout.fillWidth: !theme.isFunky
    implicitWidth: stack.implicitWidth
    implicitHeight: stack.implicitHeight + (theme.isFunky ? 0 : 22 + 20)

    RoundedFill {
        id: card
        theme: root.theme
        visible: !root.theme.isFunky
        x: -16
        width: root.width + 32
        height: root.height
        radius: 28
        color: root.theme.hero(root.tint)
    }

    ColumnLayout {
        id: stack
        y: root.theme.isFunky ? 0 : 22
        width: root.width
        spacing: 0
    }
}
