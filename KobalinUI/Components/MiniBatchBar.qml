import QtQuick
import Kobalin.UI

// The minimal look's bar of a whole batch: the converted videos in the accent, the kept ones
// muted, the rest still to do in the free-segment colour; the rest vanishes once all are done.
// A change of `done` springs the pills to their new widths (0.32 s, damping 0.6), reduce motion
// or not. Screen readers hear one element: "3 of 12 done".
//
//   MiniBatchBar { width: 300; total: 12; done: 3; kept: 1 }     // 26 high
Item {
    id: root

    property appTheme theme: Theme.current
    property int total: 0
    property int done: 0
    property int kept: 0

    readonly property batchBarLayout target: BatchBars.layout(root.total, root.done, root.kept, root.width)
    // The widths drawn at this moment, on their way to the target's.
    property real convertedWidth: 0
    property real keptWidth: 0
    property real restOpacity: 1

    implicitHeight: 26
    Accessible.role: Accessible.ProgressBar
    Accessible.name: BatchBars.label(root.total, root.done)

    Row {
        visible: root.target.drawable
        height: parent.height
        spacing: 3
        RoundedFill {
            objectName: "converted"
            visible: root.target.hasConverted
            width: root.convertedWidth
            height: parent.height
            radius: height / 2
            theme: root.theme
            color: root.theme.mini.accent
        }
        RoundedFill {
            objectName: "kept"
            visible: root.target.hasKept
            width: root.keptWidth
            height: parent.height
            radius: height / 2
            theme: root.theme
            color: Qt.rgba(root.theme.mini.muted.r, root.theme.mini.muted.g, root.theme.mini.muted.b, 0.35)
        }
        RoundedFill {
            objectName: "rest"
            width: Math.max(0, root.width - (root.target.hasConverted ? root.convertedWidth + 3 : 0)
                                - (root.target.hasKept ? root.keptWidth + 3 : 0))
            height: parent.height
            radius: height / 2
            theme: root.theme
            color: root.theme.mini.segFree
            opacity: root.restOpacity
        }
    }

    // Only a change of done springs; anything else (a new width) takes its place at once.
    property int shownDone: 0
    property bool ready: false
    function place() {
        const animate = ready && root.done !== root.shownDone
        root.shownDone = root.done
        spring.stop()
        if (animate) {
            springConverted.to = root.target.convertedWidth
            springKept.to = root.target.keptWidth
            springRest.to = root.target.restOpacity
            spring.start()
        } else {
            root.convertedWidth = root.target.convertedWidth
            root.keptWidth = root.target.keptWidth
            root.restOpacity = root.target.restOpacity
        }
    }
    onTargetChanged: place()
    Component.onCompleted: {
        place()
        ready = true
    }

    ParallelAnimation {
        id: spring
        readonly property motionAnimation motion: Motion.spring(0.32, 0.6)
        NumberAnimation {
            id: springConverted
            target: root; property: "convertedWidth"
            duration: spring.motion.milliseconds; easing: spring.motion.easing
        }
        NumberAnimation {
            id: springKept
            target: root; property: "keptWidth"
            duration: spring.motion.milliseconds; easing: spring.motion.easing
        }
        NumberAnimation {
            id: springRest
            target: root; property: "restOpacity"
            duration: spring.motion.milliseconds; easing: spring.motion.easing
        }
    }
}
