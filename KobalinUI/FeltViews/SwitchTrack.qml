import QtQuick
import Kobalin.UI

// The moving part every switch's track shares: `position` follows `isOn` on `motion`, the first
// value shown at once, and blend() crosses the colours over as the switch turns on. The track
// draws its capsule and knob from these.
//   SwitchTrack { isOn: control.checked; motion: Motion.spring(0.28, 0.8) }
Item {
    id: root

    property bool isOn: false
    property motionAnimation motion

    // 0 off … 1 on; a spring overshoots a little.
    property real position: isOn ? 1 : 0
    Behavior on position {
        enabled: root.ready
        NumberAnimation {
            duration: root.motion.milliseconds
            easing: root.motion.easing
        }
    }
    property bool ready: false
    Component.onCompleted: ready = true

    readonly property real mix: Math.min(1, Math.max(0, position))
    // a crossing over to b (taken opaque) as the switch turns on.
    function blend(a, b) {
        return Qt.tint(a, Qt.rgba(b.r, b.g, b.b, root.mix))
    }
}
