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
    readonly property bool dropped: memo.dropped
    // How far it has dropped into place, and how far its mouth is open (0 to 1; springs overshoot).
    readonly property real drop: memo.drop
    readonly property real openness: memo.openness

    // Jumps to the pouch in place.
    function finishEntrance() {
        root.appear()
        dropping.complete()
    }

    function appear() {
        if (memo.shown || !root.visible)
            return
        memo.shown = true
        const motion = root.reduce ? Motion.fade : Motion.spring(0.55, 0.6)
        dropping.delay = root.reduce ? 0 : 100
        fall.duration = motion.milliseconds
        fall.easing = motion.easing
        memo.dropped = true
        dropping.start()
    }

    implicitWidth: 144
    implicitHeight: 165
    Accessible.ignored: true

    onVisibleChanged: root.appear()
    Component.onCompleted: root.appear()

    QtObject {
        id: memo
        property bool shown: false
        property bool dropped: false
        property real drop: 0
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
        opacity: memo.drop
        transform: Translate {
            y: -60 * (1 - memo.drop)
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
                xScale: 1 + 0.45 * memo.openness
                yScale: 1 + 0.12 * memo.openness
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
            spread: memo.openness
        }
        PouchPiece {
            anchors.fill: parent
            theme: root.theme
            part: PouchPart.PlayPatch
        }
    }

    SequentialAnimation {
        id: dropping
        property int delay: 100
        PauseAnimation {
            duration: dropping.delay
        }
        NumberAnimation {
            id: fall
            target: memo
            property: "drop"
            from: 0
            to: 1
        }
    }
}
