import QtQuick
import QtQuick.Layouts
import QtTest
import Kobalin.UI
import Kobalin.Testing

Item {
    id: stage
    width: 400
    height: 700

    ColumnLayout {
        id: column
        x: 50
        y: 20
        width: 300
        spacing: 0
    }

    readonly property appTheme minimalLight: Theme.make(ThemeKind.Minimal, false)
    readonly property appTheme funkyLight: Theme.make(ThemeKind.Funky, false)
    readonly property string longMessage:
        "12 videos didn't pass the check. The originals are untouched. They stay where they are, with nothing changed, and you can try them again later."

    Component {
        id: notice
        KeptNotice { title: "1 kept as it was."; message: "Beach.mov didn't pass the check. The original is untouched." }
    }
    Component { id: footnote; Footnote {} }
    Component { id: counter; SignalSpy { signalName: "why" } }

    TestCase {
        name: "Notices"
        when: windowShown

        function make(component, props) {
            const item = createTemporaryObject(component, column, props)
            verify(item)
            waitForRendering(stage)
            return item
        }

        function test_whyRunsOnceAndIsATarget_data() {
            return [
                { tag: "minimal", theme: stage.minimalLight },
                { tag: "funky", theme: stage.funkyLight },
            ]
        }
        function test_whyRunsOnceAndIsATarget(data) {
            const n = make(notice, { count: 1, theme: data.theme })
            const spy = createTemporaryObject(counter, stage, { target: n })
            const why = n.whyButton
            verify(why.height >= 44)
            compare(why.text, "Why?")
            mouseClick(why, 2, why.height - 2)
            compare(spy.count, 1)
            compare(A11y.describe(why).name, "Why?")
        }

        // The badge is 22 × 22 whatever the count, 1 below the top of the content.
        function test_minimalBadge_data() {
            return [{ tag: "one", count: 1 }, { tag: "many", count: 1234 }]
        }
        function test_minimalBadge(data) {
            const n = make(notice, { count: data.count, theme: stage.minimalLight })
            compare(n.badge.width, 22)
            compare(n.badge.height, 22)
            compare(findChild(n.badge, "count").text, String(data.count))
            compare(n.badge.mapToItem(n, 0, 0).y, 16 + 1)
            compare(n.titleItem.mapToItem(n, 0, 0).y, 16)
        }

        // Across the width, a hairline on its top edge and one right under the link's row.
        function test_minimalHairlines() {
            const n = make(notice, { count: 2, theme: stage.minimalLight })
            compare(n.width, 300)
            const top = findChild(n, "topHairline")
            const bottom = findChild(n, "bottomHairline")
            compare(top.width, 300)
            compare(top.height, 1)
            compare(top.mapToItem(n, 0, 0).y, 0)
            compare(bottom.mapToItem(n, 0, 0).y, n.height - 1)
            const linkBottom = n.whyButton.mapToItem(n, 0, n.whyButton.height).y
            compare(linkBottom, n.height)
            verify(Qt.colorEqual(top.color, stage.minimalLight.hairline))
        }

        // The funky notice never shows the count.
        function test_funkyShowsNoCount() {
            const n = make(notice, { count: 7, theme: stage.funkyLight })
            verify(!n.badge.visible)
            compare(findChild(n.badge, "count").visible, false)
        }

        // A long message wraps, pushes the link down and is never cut, in both looks.
        function test_longMessageWraps_data() {
            return [
                { tag: "minimal", theme: stage.minimalLight },
                { tag: "funky", theme: stage.funkyLight },
            ]
        }
        function test_longMessageWraps(data) {
            const brief = make(notice, { theme: data.theme, message: "Short." })
            const shortLink = brief.whyButton.mapToItem(brief, 0, 0).y
            const wrapped = make(notice, { theme: data.theme, message: stage.longMessage })
            verify(wrapped.messageItem.lineCount > 2)
            verify(!wrapped.messageItem.truncated)
            verify(wrapped.whyButton.mapToItem(wrapped, 0, 0).y > shortLink + 30)
        }

        // The funky message has 2 more between its lines than it would have without.
        function test_funkyMessageLineSpacing() {
            const n = make(notice, { theme: stage.funkyLight, message: stage.longMessage })
            const m = n.messageItem
            const lines = m.lineCount
            verify(lines > 2)
            const height = m.height
            m.lineSpacing = 0
            waitForRendering(stage)
            fuzzyCompare(height - m.height, 2 * (lines - 1), 0.01)
        }

        function test_minimalFootnoteCentredAndTall() {
            const f = make(footnote, { theme: stage.minimalLight, text: "Short" })
            compare(f.width, 300)
            compare(f.height, 44)
            compare(f.label.horizontalAlignment, RunText.AlignHCenter)
            verify(f.label.muted)
            const two = make(footnote, { theme: stage.minimalLight,
                                         text: "Keep Kobalin open while it works. 3 videos left, about 12 min." })
            compare(two.label.lineCount, 2)
            verify(two.height >= 44)
        }

        function test_funkyFootnoteIsTheLavenderBanner() {
            const f = make(footnote, { theme: stage.funkyLight, text: "Short" })
            compare(f.width, 300)
            verify(f.height >= 50)
            compare(f.label.text, "Short")
            const banner = f.label.parent
            verify(banner.visible)
            compare(banner.width, 300)
            verify(Qt.colorEqual(banner.color, stage.funkyLight.felt.lavender))
        }
    }
}
