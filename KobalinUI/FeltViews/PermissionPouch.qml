import QtQuick
import Kobalin.UI

// A rose pouch with a play patch, drawn at 1.5 times its 96 × 110 in a 144 × 165 frame, that
// drops 60 points into place when first shown, open or closed.
//   PermissionPouch { open: true }
// The drop is a 0.55 s spring after 0.1 s, the mouth opens and closes with a 0.6 s spring;
// under reduce motion both are the 0.15 s fade, without the delay.
Item {
    id: root

    property bool open: false
    property appTheme theme: Theme.current
    property bool reduce: Theme.reduceMotion

    // Set once, when first shown.
    readonly property bool dropped: dropping.started
    // How far it has dropped into place, and how far its mouth is open (0 to 1; springs overshoot).
    readonly property real drop: dropping.progress
    readonly property real openness: memo.openness

    // Jumps to the pouch in place.
    function finishEntrance() {
        dropping.finish()
    }

    implicitWidth: 144
    implicitHeight: 165
    Accessible.ignored: true

    Entrance {
        id: dropping
        shown: root.visible
        delay: root.reduce ? 0 : 100
        motion: root.reduce ? Motion.fade : Motion.spring(0.55, 0.6)
    }

    QtObject {
        id: memo
        property real openness: root.open ? 1 : 0
        Behavior on openness {
            NumberAnimation {
                readonly property motionAnimation motion: root.reduce ? Motion.fade : Motion.spring(0.6, 0.62)
                duration: motion.milliseconds
                easing: motion.easing
            }
        }
    }

    // The pouch's 96 × 110 box drawn onto 144 × 165.
    Item {
        width: 144
        height: 165
        anchors.centerIn: parent
        opacity: root.drop
        transform: Translate {
            y: -60 * (1 - root.drop)
        }

        PouchPiece {
            anchors.fill: parent
            theme: root.theme
            part: PouchPart.Body
        }
        PouchPiece {
            anchors.fill: parent
            theme: root.theme
            part: PouchPart.Top
            transform: Scale {
                origin.x: 144 * 0.5
                origin.y: 165 * 0.4
                xScale: 1 + 0.45 * root.openness
                yScale: 1 + 0.12 * root.openness
            }
        }
        PouchPiece {
            anchors.fill: parent
            theme: root.theme
            part: PouchPart.Stitch
        }
        PouchPiece {
            anchors.fill: parent
            theme: root.theme
            part: PouchPart.OpenDrawstring
            spread: root.openness
        }
        PouchPiece {
            anchors.fill: parent
            theme: root.theme
            part: PouchPart.PlayPatch
        }
    }
}
