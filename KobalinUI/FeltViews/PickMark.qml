import QtQuick
import Kobalin.UI

// The mark of a picked video: a stitched ring, and a sewn button that drops into it when picked
// (felt spring from 1.3 times its size, then its thread sewn round in 0.2 s) and shrinks away
// towards 0.6 when unpicked. `delay` holds both back (a list staggers its rows with it). With
// reduce motion a change is one 0.15 s fade that starts at once, the thread coming or going with
// the button. A mark made picked shows the finished button without animating.
//
//   PickMark { picked: row.selected; size: 30; delay: index * 0.03 }
//
// Every change of `picked` first stops what the previous one started, so the last change wins
// and the new animations start from where the button is.
Item {
    id: root

    property appTheme theme: Theme.current
    property bool picked: false
    property real size: 30
    // Seconds before the animation of a change starts.
    property real delay: 0
    property bool reduceMotion: Theme.reduceMotion

    readonly property int delayMs: Math.max(0, root.delay * 1000) || 0

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    StitchRing {
        anchors.centerIn: parent
        theme: root.theme
        size: root.size
    }

    SewnButton {
        id: button
        objectName: "button"
        anchors.centerIn: parent
        theme: root.theme
        size: root.size
    }

    // Set once from `picked` (no bindings: a binding would jump to the end of every change),
    // afterwards only by react() and the animations.
    property bool ready: false
    Component.onCompleted: {
        settle()
        ready = true
    }

    // Shows the current state at once, stopping any change under way.
    function settle() {
        pick.stop()
        unpick.stop()
        fade.stop()
        button.scale = root.picked ? 1 : 0.6
        button.opacity = root.picked ? 1 : 0
        button.threadProgress = root.picked ? 1 : 0
    }
    onPickedChanged: if (ready) react()

    function react() {
        pick.stop()
        unpick.stop()
        fade.stop()
        // A hidden button waits at the size it appears from: 1.3 to fall in, 0.6 when unpicked.
        if (button.opacity === 0)
            button.scale = root.picked ? 1.3 : 0.6
        if (root.reduceMotion) {
            // Set here, not bound: a binding to `picked` might update after this handler.
            fadeOpacity.to = root.picked ? 1 : 0
            fadeScale.to = root.picked ? 1 : 0.6
            fadeThread.to = root.picked ? 1 : 0
            fade.start()
        } else if (root.picked) {
            button.threadProgress = 0
            pick.start()
        } else {
            unpick.start()
        }
    }

    ParallelAnimation {
        id: fade
        readonly property motionAnimation motion: Motion.fade
        NumberAnimation {
            id: fadeOpacity
            target: button; property: "opacity"
            duration: fade.motion.milliseconds; easing: fade.motion.easing
        }
        NumberAnimation {
            id: fadeScale
            target: button; property: "scale"
            duration: fade.motion.milliseconds; easing: fade.motion.easing
        }
        NumberAnimation {
            id: fadeThread
            target: button; property: "threadProgress"
            duration: fade.motion.milliseconds; easing: fade.motion.easing
        }
    }

    ParallelAnimation {
        id: pick
        readonly property motionAnimation motion: Motion.felt
        readonly property motionAnimation sew: Motion.easeOut(0.2)
        SequentialAnimation {
            ClockWait { duration: root.delayMs }
            ParallelAnimation {
                NumberAnimation {
                    target: button; property: "scale"; to: 1
                    duration: pick.motion.milliseconds; easing: pick.motion.easing
                }
                NumberAnimation {
                    target: button; property: "opacity"; to: 1
                    duration: pick.motion.milliseconds; easing: pick.motion.easing
                }
            }
        }
        SequentialAnimation {
            ClockWait { duration: root.delayMs + 120 }
            NumberAnimation {
                target: button; property: "threadProgress"; to: 1
                duration: pick.sew.milliseconds; easing: pick.sew.easing
            }
        }
    }

    SequentialAnimation {
        id: unpick
        readonly property motionAnimation motion: Motion.easeIn(0.16)
        ClockWait { duration: root.delayMs }
        ParallelAnimation {
            NumberAnimation {
                target: button; property: "scale"; to: 0.6
                duration: unpick.motion.milliseconds; easing: unpick.motion.easing
            }
            NumberAnimation {
                target: button; property: "opacity"; to: 0
                duration: unpick.motion.milliseconds; easing: unpick.motion.easing
            }
        }
    }
}
