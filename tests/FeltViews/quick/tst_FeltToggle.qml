import QtQuick
import QtQuick.Layouts
import QtTest
import Kobalin.UI

Rectangle {
    id: stage
    width: 360
    height: 200
    color: "white"

    readonly property appTheme funky: Theme.make(ThemeKind.Funky, false)

    ColumnLayout {
        x: 10
        y: 10
        width: 300
        FeltToggle { id: toggle; theme: stage.funky; text: "Keep originals"; Layout.fillWidth: true }
        FeltToggle {
            id: longToggle
            theme: stage.funky
            text: "Convert videos from the photo library as well as from every chosen folder"
            Layout.fillWidth: true
        }
    }

    SignalSpy { id: haptics; target: Haptics; signalName: "performed" }

    TestCase {
        name: "FeltToggle"
        when: windowShown

        function init() {
            toggle.checked = false
            tryCompare(findChild(toggle, "knob"), "x", 0)
            haptics.clear()
        }

        function test_labelLeftSwitchRight() {
            const track = findChild(toggle, "track")
            compare(track.width, 56)
            compare(track.height, 32)
            compare(track.mapToItem(toggle, 0, 0).x, toggle.width - 56)
            compare(toggle.label.mapToItem(toggle, 0, 0).x, 0)
            // A long label wraps in what is left; the switch keeps its size and 8 points of space.
            const longTrack = findChild(longToggle, "track")
            compare(longTrack.width, 56)
            compare(longTrack.mapToItem(longToggle, 0, 0).x, longToggle.width - 56)
            verify(longToggle.label.width <= longToggle.width - 56 - 8 - 2 * 12)
            verify(longToggle.label.lineCount > 1)
        }

        function test_clickAnywhereFlipsWithOneHaptic_data() {
            return [
                { tag: "label", x: () => 10 },
                { tag: "between", x: () => toggle.width / 2 + 30 },
                { tag: "switch", x: () => toggle.width - 20 },
            ]
        }

        function test_clickAnywhereFlipsWithOneHaptic(data) {
            mouseClick(toggle, data.x(), toggle.height / 2)
            verify(toggle.checked)
            compare(haptics.count, 1)
            compare(haptics.signalArguments[0][0], Haptics.Alignment)
            mouseClick(toggle, data.x(), toggle.height / 2)
            verify(!toggle.checked)
            compare(haptics.count, 2)
        }

        function test_keys() {
            toggle.forceActiveFocus()
            keyClick(Qt.Key_Space)
            verify(toggle.checked)
            keyClick(Qt.Key_Return)
            verify(!toggle.checked)
            keyClick(Qt.Key_Enter)
            verify(toggle.checked)
            compare(haptics.count, 3)
        }

        function test_knobEndsAndColours() {
            const f = stage.funky.felt
            const knob = findChild(toggle, "knob")
            const track = findChild(toggle, "track")
            const felt = findChild(track, "trackFelt")
            // Off: the knob's felt from x 2 to 30, oat track, ink stitch at half opacity.
            compare(knob.x + 2, 2)
            compare(felt.color, f.oat2)
            fuzzyCompare(felt.stitchColor.a, 0.5, 0.01)
            compare(Qt.rgba(felt.stitchColor.r, felt.stitchColor.g, felt.stitchColor.b, 1), f.ink)
            compare(toggle.Accessible.description, "", "the state is not told in words")
            verify(!toggle.Accessible.checked)
            toggle.checked = true
            tryVerify(() => knob.x > 1 && knob.x < 23)  // sliding, not jumping
            tryCompare(knob, "x", 24, 3000)              // on: from 26 to 54
            compare(felt.color, f.sage)
            compare(felt.stitchColor, f.threadCream)
            compare(toggle.Accessible.description, "")
            verify(toggle.Accessible.checked)
            compare(toggle.Accessible.name, "Keep originals")
            compare(toggle.Accessible.role, Accessible.Button)
            verify(toggle.Accessible.checkable)
            verify(toggle.label.Accessible.ignored)
            compare(haptics.count, 0) // set from outside: no haptic
        }
    }
}
