import QtQuick
import QtTest
import Kobalin.UI

Item {
    id: stage
    width: 100
    height: 100

    Rectangle {
        id: box
        width: 10
        height: 10
        Behavior on x {
            NumberAnimation {
                id: slide
                readonly property motionAnimation motion: Motion.pick(Motion.felt, false)
                duration: motion.milliseconds
                easing: motion.easing
            }
        }
    }

    SignalSpy {
        id: haptic
        target: Haptics
        signalName: "performed"
    }

    TestCase {
        name: "Motion"
        when: windowShown

        function test_animationsReachQml() {
            compare(slide.duration, Motion.felt.milliseconds)
            compare(slide.easing.type, Motion.felt.easing.type) // the spring's own curve
            verify(slide.easing.type !== Easing.Linear)
            compare(Motion.fade.easing.type, Easing.BezierSpline)
            verify(Motion.felt.isSpring)
            compare(Motion.felt.response, 0.45)
            compare(Motion.pick(Motion.felt, true).milliseconds, 150)
            compare(Motion.pick(Motion.fade, false), Motion.fade)
            compare(Motion.spring(0.9, 0.72).dampingFraction, 0.72)
            // The spring overshoots on its way: past the target before it settles.
            let peak = 0
            for (let t = 0; t < Motion.press.duration; t += 0.005)
                peak = Math.max(peak, Motion.press.valueAt(t))
            verify(peak > 1.03)
        }

        function test_hapticsFromQml() {
            haptic.clear()
            Haptics.selection()
            Haptics.light()
            Haptics.success()
            compare(haptic.count, 2)
            compare(haptic.signalArguments[0][0], Haptics.Alignment)
            compare(haptic.signalArguments[1][0], Haptics.LevelChange)
        }
    }
}
