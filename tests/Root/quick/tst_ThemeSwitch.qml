import QtQuick
import QtQuick.Layouts
import QtTest
import Kobalin.UI

Item {
    id: stage
    width: 400
    height: 200

    Component { id: themeSwitch; ThemeSwitch {} }
    Component { id: counter; SignalSpy {} }

    TestCase {
        name: "ThemeSwitch"
        when: windowShown

        function init() {
            AppModel.theme = ThemeKind.Minimal
            Theme.kind = ThemeKind.Minimal
        }

        function make(props) {
            const made = createTemporaryObject(themeSwitch, stage, props)
            verify(made)
            waitForRendering(stage)
            return made
        }
        // A spy leaves its signal when its test ends: a destroyed spy still connected would count
        // the next test's signals.
        property var spies: []
        function spy(target, signalName) {
            const made = createTemporaryObject(counter, stage, { target: target, signalName: signalName })
            spies.push(made)
            return made
        }
        function cleanup() {
            for (const s of spies)
                if (s)
                    s.target = null
            spies = []
        }

        // The current look's segment does nothing; the other one sets the look through the model,
        // with its animation and one haptic.
        function test_segments() {
            const s = make({})
            const haptics = spy(AppModel, "selectionHaptic")
            const looks = spy(AppModel, "themeChanged")
            const minimal = findChild(s, "segmentMinimal")
            const funky = findChild(s, "segmentFunky")
            verify(!s.compact)
            compare(findChild(minimal, "title").font.weight, Font.DemiBold)
            compare(findChild(funky, "title").font.weight, Font.Normal)
            mouseClick(minimal)
            compare(haptics.count, 0)
            compare(looks.count, 0)
            mouseClick(funky)
            compare(AppModel.theme, ThemeKind.Funky)
            compare(haptics.count, 1)
        }

        // The control is its segments plus 3 on each side, at least 44 high, and never wider.
        function test_size() {
            const s = make({ width: 380 })
            const segments = findChild(s, "segments")
            const minimal = findChild(s, "segmentMinimal")
            const funky = findChild(s, "segmentFunky")
            compare(segments.width, minimal.width + funky.width + 6)
            compare(segments.height, 44)
            compare(minimal.height, 30)
            compare(s.Layout.maximumWidth, segments.width)
        }

        // Too narrow for both segments: one button naming the other look, which toggles it.
        function test_compact() {
            const s = make({ width: 60 })
            verify(s.compact)
            const button = findChild(s, "compact")
            verify(button.visible)
            compare(button.text, "Funky")
            verify(button.width >= 44 && button.height >= 44)
            mouseClick(button)
            compare(AppModel.theme, ThemeKind.Funky)
            Theme.kind = ThemeKind.Funky
            compare(button.text, "Minimal")
        }

        // One element in either layout: "Theme", the current look, and the hint.
        function test_accessibility_data() {
            return [{ tag: "segments", width: 380 }, { tag: "compact", width: 60 }]
        }
        function test_accessibility(data) {
            const s = make({ width: data.width })
            compare(s.Accessible.name, "Theme")
            compare(s.accessibleValue, "Minimal")
            compare(s.Accessible.description, "Switches between Minimal and Funky")
            compare(findChild(s, "segmentMinimal").Accessible.ignored, true)
            compare(findChild(s, "compact").Accessible.ignored, true)
            Theme.kind = ThemeKind.Funky
            compare(s.accessibleValue, "Funky")
        }

        // A change of look cross-fades the switch from a still of the old look.
        function test_lookChangeCrossFades() {
            const s = make({})
            Theme.kind = ThemeKind.Funky
            verify(s.fading)
            tryCompare(s, "fading", false)
        }
    }
}
