import QtQuick
import Kobalin.UI

// The disk as a felt sack, 320 × 196: the free space at the top, the stitched pocket of what a
// batch gives back, the other videos and everything else; a small rose pouch beside it, tied to
// the pocket by a coral thread.
//   BagPicture { totalBytes: 500e9; freeBytes: 150e9; canFreeBytes: 10e9; otherVideoBytes: 40e9 }
//
// When first shown the pouch rises into place and its thread is sewn (after 0.55 s), then the
// sack breathes: seven strokes of 2 s after a second, resting swollen. Under reduce motion the
// pouch fades in at once and the sack stays still. A new can-free amount glides the bands; a new
// pouch size grows or shrinks the pouch. The layers move as items; only new levels redraw the sack.
Item {
    id: root

    property real totalBytes: 0
    property real freeBytes: 0
    property real canFreeBytes: 0
    property real otherVideoBytes: 0
    property appTheme theme: Theme.current
    property bool reduce: Theme.reduceMotion

    // Set once, when the picture is first shown.
    readonly property bool lifted: lifting.started
    readonly property bool breathe: memo.breathe
    // How far the pouch has risen and its thread is sewn (0 to 1; the spring may overshoot).
    readonly property real lift: lifting.progress
    // How far the sack has swollen (0 to 1, 1 being 1.2 % larger).
    readonly property real breath: memo.breath
    readonly property bagBands bands: BagBands.of(totalBytes, freeBytes, canFreeBytes, otherVideoBytes)
    // The levels as drawn at the moment, and the pouch's size.
    readonly property alias freeLevel: sack.freeLevel
    readonly property alias canFreeLevel: sack.canFreeLevel
    readonly property alias otherLevel: sack.otherLevel
    readonly property real pouchScale: memo.pouchScale

    // Jumps to the end of the entrance: pouch in place, sack swollen (or still under reduce motion).
    function finishEntrance() {
        lifting.finish()
        breathing.complete()
    }

    // New levels glide when the can-free amount changed since they were last placed, else jump.
    function place() {
        const b = root.bands
        const glide = memo.placed && root.canFreeBytes !== memo.placedCanFree
        memo.placed = true
        memo.placedCanFree = root.canFreeBytes
        gliding.stop()
        if (!glide) {
            sack.freeLevel = b.freeLevel
            sack.canFreeLevel = b.canFreeLevel
            sack.otherLevel = b.otherLevel
            return
        }
        const motion = Motion.pick(Motion.felt, root.reduce)
        for (const animation of [glideFree, glideCanFree, glideOther]) {
            animation.duration = motion.milliseconds
            animation.easing = motion.easing
        }
        glideFree.to = b.freeLevel
        glideCanFree.to = b.canFreeLevel
        glideOther.to = b.otherLevel
        gliding.start()
    }

    implicitWidth: 320
    implicitHeight: 196
    width: 320
    height: 196

    Accessible.role: Accessible.Graphic
    Accessible.name: BagBands.spokenLabel(totalBytes, freeBytes, canFreeBytes, otherVideoBytes)

    onBandsChanged: Qt.callLater(root.place)
    Component.onCompleted: root.place()

    QtObject {
        id: memo
        property bool breathe: false
        property real breath: 0
        property bool placed: false
        property real placedCanFree: 0
        property real pouchScale: root.bands.pouchScale
        Behavior on pouchScale {
            NumberAnimation {
                readonly property motionAnimation motion: Motion.pick(Motion.felt, root.reduce)
                duration: motion.milliseconds
                easing: motion.easing
            }
        }
    }

    BagSack {
        id: sack
        width: 320
        height: 196
        theme: root.theme
        otherVideoBytes: root.otherVideoBytes
        transform: Scale {
            origin.x: 160
            origin.y: 196
            xScale: 1 + 0.012 * memo.breath
            yScale: 1 + 0.012 * memo.breath
        }
    }

    BagThread {
        width: 320
        height: 196
        theme: root.theme
        color: root.theme.felt.threadCoral
        pocketMiddle: (sack.freeLevel + sack.canFreeLevel) / 2
        progress: root.lift
    }

    BagPouch {
        width: 320
        height: 196
        theme: root.theme
        opacity: root.lift
        transform: [
            Scale {
                origin.x: 261
                origin.y: 166
                xScale: memo.pouchScale
                yScale: memo.pouchScale
            },
            Translate {
                y: 34 * (1 - root.lift)
            }
        ]
    }

    // The sack starts breathing with the entrance, under reduce motion never.
    Entrance {
        id: lifting
        shown: root.visible
        delay: root.reduce ? 0 : 550
        motion: Motion.pick(Motion.felt, root.reduce)
        onStartedChanged: {
            if (!root.reduce) {
                memo.breathe = true
                breathing.start()
            }
        }
    }

    // Seven strokes of 2 s, out and back, ending out.
    component Stroke: NumberAnimation {
        property: "breath"
        duration: 2000
        easing: Motion.easeInOut(2).easing
    }
    SequentialAnimation {
        id: breathing
        ClockWait {
            duration: 1000
        }
        SequentialAnimation {
            loops: 3
            Stroke { target: memo; from: 0; to: 1 }
            Stroke { target: memo; from: 1; to: 0 }
        }
        Stroke { target: memo; from: 0; to: 1 }
    }

    ParallelAnimation {
        id: gliding
        NumberAnimation {
            id: glideFree
            target: sack
            property: "freeLevel"
        }
        NumberAnimation {
            id: glideCanFree
            target: sack
            property: "canFreeLevel"
        }
        NumberAnimation {
            id: glideOther
            target: sack
            property: "otherLevel"
        }
    }
}
