import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// Lets its content settle into place the first time it comes on screen: from transparent, 3 %
// smaller and 10 points low, it springs into place after `order` × 40 ms, so the blocks of a
// screen given orders 0, 1, 2 … follow one another. With reduce motion it only fades in, at
// once, over 0.15 s. Once shown it stays shown; a new item settles again.
Item {
    id: root

    property int order: 0
    property bool reduceMotion: Theme.reduceMotion
    readonly property bool shown: started
    // Seconds before the content starts to move.
    readonly property real delay: reduceMotion ? 0 : Math.max(0, order) * 0.04
    default property alias content: holder.data
    readonly property Item contentItem: holder
    readonly property real offset: lift.y

    // 0 hidden, 1 in place; the spring may carry it a little past 1.
    property real progress: 0

    Layout.fillWidth: true
    implicitWidth: holder.implicitWidth
    implicitHeight: holder.implicitHeight

    ColumnLayout {
        id: holder
        width: root.width
        spacing: 0
        opacity: Math.min(1, root.progress)
        scale: root.reduceMotion ? 1 : 0.97 + 0.03 * root.progress
        transform: Translate {
            id: lift
            y: root.reduceMotion ? 0 : 10 * (1 - root.progress)
        }
    }

    SequentialAnimation {
        id: settling
        ClockWait { duration: root.delay * 1000 }
        NumberAnimation {
            readonly property motionAnimation motion: Motion.pick(Motion.felt, root.reduceMotion)
            target: root
            property: "progress"
            to: 1
            duration: motion.milliseconds
            easing: motion.easing
        }
    }

    property bool started: false
    readonly property bool onScreen: visible && Window.window !== null
    function start() {
        if (started || !onScreen)
            return
        started = true
        settling.start()
    }
    onOnScreenChanged: start()
    Component.onCompleted: start()
}
