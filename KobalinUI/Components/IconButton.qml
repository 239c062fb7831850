import QtQuick
import Kobalin.UI

// The settings or back button. Minimal: the gear or the left chevron in accent, in a 44-point
// square that takes clicks all over. Funky: a 44-point felt disc with a stitched ring around the
// felt gear (butter, cream thread) or the left chevron (cream, ink2 thread). Announced as
// "Settings" or "Back", never by the icon's shape.
ThemedButton {
    id: root

    enum Kind { Settings, Back }
    property int kind: IconButton.Settings

    title: kind === IconButton.Back ? "Back" : "Settings"

    minimal: PlainButton {
        text: root.title
        implicitWidth: 44
        implicitHeight: 44
        contentItem: Item {
            MiniIcon {
                objectName: "icon"
                anchors.centerIn: parent
                theme: root.theme
                name: root.kind === IconButton.Back ? "chevron" : "gear"
                pointsRight: false
                color: root.theme.mini.accent
            }
        }
    }

    funky: RoundFeltButton {
        text: root.title
        theme: root.theme
        color: root.kind === IconButton.Back ? root.theme.felt.cream : root.theme.felt.butter
        threadColor: root.kind === IconButton.Back ? root.theme.felt.ink2 : root.theme.felt.threadCream
        contentItem: Item {
            FeltIcon {
                objectName: "icon"
                anchors.centerIn: parent
                theme: root.theme
                name: root.kind === IconButton.Back ? "chevron" : "simpleGear"
                pointsLeft: true
                size: root.kind === IconButton.Back ? 20 : 26
            }
        }
    }
}
