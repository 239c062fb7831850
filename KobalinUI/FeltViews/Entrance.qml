import QtQuick
import Kobalin.UI

// The entrance a picture plays once, the first time it is shown: after `delay` ms, `progress`
// runs from 0 to 1 on `motion` (both read as it starts; the wait runs on the animation clock
// too). Bind `shown` to the picture's visibility; `started` turns true as the entrance begins,
// and stays. finish() jumps to the end, beginning first where it has not begun.
//   Entrance { id: tying; shown: root.visible; delay: 250; motion: Motion.spring(0.9, 0.72) }
SequentialAnimation {
    id: root

    property bool shown: false
    property int delay: 0
    property motionAnimation motion
    // Set by the entrance alone.
    property bool started: false
    property real progress: 0

    function begin() {
        if (root.started || !root.shown)
            return
        wait.duration = root.delay
        run.duration = root.motion.milliseconds
        run.easing = root.motion.easing
        root.start()
        root.started = true
    }

    function finish() {
        root.begin()
        root.complete()
    }

    onShownChanged: root.begin()
    Component.onCompleted: root.begin()

    ClockWait {
        id: wait
    }
    NumberAnimation {
        id: run
        target: root
        property: "progress"
        from: 0
        to: 1
    }
}
