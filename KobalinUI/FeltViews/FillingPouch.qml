import QtQuick
import Kobalin.UI

// A rose pouch, 104 × 104, filling up with a darker rose while a batch converts; its cream neck
// puffs from 0.85 to 1.1 as it fills.
//   FillingPouch { fill: progress }
// fill is drawn clamped to 0…1 (not a number: 0), yet every change of it glides with the felt
// spring, reduce motion or not. The pieces move as items; a new fill draws nothing anew.
Item {
    id: root

    property real fill: 0
    property appTheme theme: Theme.current

    // The fill as it glides (unclamped) and as drawn.
    readonly property real shownFill: glide.value
    readonly property real level: Math.max(0, Math.min(1, isNaN(glide.value) ? 0 : glide.value))
    readonly property real neckScale: 0.85 + 0.25 * level

    implicitWidth: 104
    implicitHeight: 104
    Accessible.ignored: true

    QtObject {
        id: glide
        // An infinite fill glides to the nearer end; one that is not a number to the empty pouch.
        property real value: isNaN(root.fill) ? 0 : Math.max(-1e6, Math.min(1e6, root.fill))
        Behavior on value {
            NumberAnimation {
                duration: Motion.felt.milliseconds
                easing: Motion.felt.easing
            }
        }
    }

    Item {
        width: 104
        height: 104
        anchors.centerIn: parent

        PouchPiece {
            width: 104
            height: 104
            theme: root.theme
            part: PouchPart.FillingBody
        }
        Item {
            y: 100 - 60 * root.level
            width: 104
            height: 60 * root.level
            clip: true
            PouchPiece {
                y: -parent.y
                width: 104
                height: 104
                theme: root.theme
                part: PouchPart.FillingFill
            }
        }
        PouchPiece {
            width: 104
            height: 104
            theme: root.theme
            part: PouchPart.FillingTop
            transform: Scale {
                origin.x: 52
                origin.y: 104 * 0.42
                xScale: root.neckScale
                yScale: root.neckScale
            }
        }
        PouchPiece {
            width: 104
            height: 104
            theme: root.theme
            part: PouchPart.FillingSewing
        }
    }
}
