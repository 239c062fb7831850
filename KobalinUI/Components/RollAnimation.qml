import QtQuick
import Kobalin.UI

// A changed figure rolling into place: the target's `rise` falls from 6 points to 0 on the roll
// spring, or, with reduce motion, its opacity comes back from 0.4.
//
//   TT { id: figure; property real rise: 0; transform: Translate { y: figure.rise }
//        onTextChanged: roll.restart(); RollAnimation { id: roll; target: figure } }
NumberAnimation {
    readonly property motionAnimation motion: Motion.pick(Motion.roll, Theme.reduceMotion)
    property: Theme.reduceMotion ? "opacity" : "rise"
    from: Theme.reduceMotion ? 0.4 : 6
    to: Theme.reduceMotion ? 1 : 0
    duration: motion.milliseconds
    easing: motion.easing
}
