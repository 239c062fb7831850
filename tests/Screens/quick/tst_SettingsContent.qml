import QtQuick
import QtTest
import Kobalin.UI

Item {
    id: stage
    width: 432
    height: 900

    Component {
        id: contentComponent
        SettingsContent {
            width: stage.width
        }
    }

    SignalSpy { id: links; signalName: "linkOpened" }

    TestCase {
        name: "SettingsContent"
        when: windowShown

        property var saved

        function make(kind) {
            const content = createTemporaryObject(contentComponent, stage, { theme: Theme.make(kind, false) })
            links.clear()
            links.target = content
            waitForRendering(content)
            return content
        }

        function initTestCase() {
            saved = AppModel.defaults
        }

        function cleanup() {
            AppModel.defaults = saved
        }

        function test_heatSentence_data() {
            return [
                { tag: "early", heat: "early", text: "Pauses as soon as the computer gets warm. Coolest, slowest." },
                { tag: "normal", heat: "normal", text: "Pauses when the computer stays warm for a minute." },
                { tag: "late", heat: "late", text: "Pauses only when the computer gets hot. Fastest." },
            ]
        }

        // Choosing a level changes the sentence under the row at once, and the saved defaults.
        function test_heatSentence(data) {
            const content = make(ThemeKind.Minimal)
            findChild(content, "heatChoices").chosen(data.heat)
            compare(AppModel.defaults.heat, data.heat)
            compare(findChild(content, "heatDetail").text, data.text)
        }

        function test_texts() {
            const content = make(ThemeKind.Minimal)
            compare(findChild(content, "privacy").text, "Privacy: everything happens on this computer. Nothing is uploaded.")
            const heading = findChild(content, "heading")
            compare(heading.text, "Settings")
            compare(heading.weight, ThemeWeight.Semibold)
            compare(heading.Accessible.role, Accessible.Heading)
            compare(findChild(content, "version").text,
                    "Version " + (Qt.application.version !== "" ? Qt.application.version : "1.1.0"))
        }

        // A quality chosen is what a new settings screen starts from.
        function test_qualityKept() {
            let content = make(ThemeKind.Funky)
            findChild(content, "qualityChoices").chosen("smallest")
            compare(AppModel.defaults.quality, "smallest")
            content.destroy()
            content = make(ThemeKind.Funky)
            compare(findChild(content, "qualityChoices").current, "smallest")
        }

        function test_shrinkToggle_data() {
            return [
                { tag: "funky", kind: ThemeKind.Funky, size: 16, weight: ThemeWeight.Semibold },
                { tag: "minimal", kind: ThemeKind.Minimal, size: 16, weight: ThemeWeight.Medium },
            ]
        }

        // The toggle flips the default in both looks; its label keeps 4K and 1080p in the label's font.
        function test_shrinkToggle(data) {
            const content = make(data.kind)
            const before = AppModel.defaults.shrink4K
            const toggle = findChild(content, "shrinkToggle")
            verify(toggle.height >= 50)
            const label = data.kind === ThemeKind.Funky ? toggle.button.label : findChild(toggle.button, "label")
            verify(label.visible)
            verify(label.plain)
            compare(label.size, data.size)
            compare(label.weight, data.weight)
            mouseClick(toggle)
            compare(AppModel.defaults.shrink4K, !before)
            compare(toggle.checked, !before)
            mouseClick(toggle)
            compare(AppModel.defaults.shrink4K, before)
        }

        function items(row) {
            const flow = findChild(row, "flow")
            const found = []
            for (let i = 0; i < flow.children.length; ++i)
                if (flow.children[i].title !== undefined)
                    found.push(flow.children[i])
            return found
        }

        // Minimal: the theme, quality, speed and heat items share out their rows' width, each as
        // wide as it needs plus an even share, from edge to edge. Funky: every chip keeps its own
        // width.
        function test_choiceRowsSpanTheWidth_data() {
            return [
                { tag: "minimal", kind: ThemeKind.Minimal, spans: true },
                { tag: "funky", kind: ThemeKind.Funky, spans: false },
            ]
        }
        function test_choiceRowsSpanTheWidth(data) {
            const content = make(data.kind)
            for (const name of ["themeChoices", "qualityChoices", "heatChoices", "speeds"]) {
                const row = findChild(content, name)
                const chosen = items(row)
                verify(chosen.length >= 2, name)
                const spans = data.spans
                const first = chosen[0].mapToItem(row, 0, 0).x
                const last = chosen[chosen.length - 1]
                const end = last.mapToItem(row, last.width, 0).x
                const extra = chosen.map(c => c.width - c.implicitWidth)
                for (let i = 0; i < chosen.length; ++i)
                    compare(extra[i], spans ? extra[0] : 0, name + " " + i)
                if (spans) {
                    verify(first >= 0 && first < chosen.length / 2 + 0.01, name + " starts at the left edge: " + first)
                    fuzzyCompare(end, row.width - first, 0.01)
                    verify(extra[0] > 20, name + " items are widened: " + extra[0])
                }
            }
        }

        // Choosing a look writes the app model's look.
        function test_theme() {
            const content = make(ThemeKind.Minimal)
            findChild(content, "themeChoices").chosen(ThemeKind.Funky)
            compare(AppModel.theme, ThemeKind.Funky)
            AppModel.setTheme(ThemeKind.Minimal)
        }

        // The three links, in order, each opening its own page.
        function test_links() {
            const content = make(ThemeKind.Minimal)
            const row = findChild(content, "links")
            const texts = []
            for (let i = 0; i < row.children.length; ++i)
                if (row.children[i].text !== undefined)
                    texts.push(row.children[i])
            compare(texts.map(t => t.text), ["Website", "Privacy policy", "Support"])
            texts.forEach(t => mouseClick(t))
            compare(links.count, 3)
            compare([links.signalArguments[0][0], links.signalArguments[1][0], links.signalArguments[2][0]], [0, 1, 2])
        }
    }
}
