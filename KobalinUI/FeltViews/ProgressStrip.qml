import QtQuick
import Kobalin.UI

// The felt progress strip of a batch (see StripSewing), with the needle at the sewing point. The
// needle bobs 2 points up and back, 0.6 s each way, while `running` (and reduce motion is off),
// and settles back in 0.2 s when it stops. Screen readers hear one element: "3 of 7 done".
//
//   ProgressStrip { width: 420; total: 7; done: 3; gaps: [1]; showNeedle: true; running: true }
Item {
    id: root

    property appTheme theme: Theme.current
    property bool reduceMotion: Theme.reduceMotion
    property int total: 0
    property int done: 0
    property list<int> gaps
    property bool showNeedle: false
    property bool running: false
    property bool finished: false

    readonly property bool bobbing: root.running && !root.reduceMotion
    readonly property real needleLift: lift.y

    implicitHeight: 44
    Accessible.role: Accessible.ProgressBar
    Accessible.name: sewing.label

    StripSewing {
        id: sewing
        objectName: "sewing"
        anchors.fill: parent
        theme: root.theme
        reduceMotion: root.reduceMotion
        total: root.total
        done: root.done
        gaps: root.gaps
        showNeedle: root.showNeedle
        finished: root.finished
    }

    Needle {
        objectName: "needle"
        theme: root.theme
        x: sewing.needleX
        y: 4
        visible: sewing.needleShown
        transform: Translate { id: lift }
    }

    SequentialAnimation {
        id: bob
        loops: Animation.Infinite
        readonly property motionAnimation motion: Motion.easeInOut(0.6)
        NumberAnimation { target: lift; property: "y"; to: -2; duration: bob.motion.milliseconds; easing: bob.motion.easing }
        NumberAnimation { target: lift; property: "y"; to: 0; duration: bob.motion.milliseconds; easing: bob.motion.easing }
    }
    NumberAnimation {
        id: settle
        readonly property motionAnimation motion: Motion.easeOut(0.2)
        target: lift; property: "y"; to: 0
        duration: settle.motion.milliseconds; easing: settle.motion.easing
    }

    property bool ready: false
    onBobbingChanged: if (ready) react()
    Component.onCompleted: {
        ready = true
        if (root.bobbing)
            bob.start()
    }
    function react() {
        bob.stop()
        settle.stop()
        if (root.bobbing)
            bob.start()
        else
            settle.start()
    }
}
