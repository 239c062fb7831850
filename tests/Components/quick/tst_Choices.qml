import QtQuick
import QtTest
import Kobalin.UI
import Kobalin.Testing

Item {
    id: stage
    width: 400
    height: 400

    readonly property appTheme minimalLight: Theme.make(ThemeKind.Minimal, false)
    readonly property appTheme minimalDark: Theme.make(ThemeKind.Minimal, true)
    readonly property appTheme funkyLight: Theme.make(ThemeKind.Funky, false)

    Component { id: item; ChoiceItem {} }
    Component { id: pick; PickControl {} }
    Component { id: toggle; ThemedToggle {} }
    Component {
        id: row
        ChoiceRow {
            property var titles: []
            property int chosen: 0
            spread: false
            Repeater {
                model: parent ? parent.parent.titles : []
                ChoiceItem {
                    required property string modelData
                    required property int index
                    theme: parent.parent.theme
                    title: modelData
                    on: index === parent.parent.chosen
                }
            }
        }
    }
    Component { id: counter; SignalSpy {} }

    TestCase {
        name: "Choices"
        when: windowShown

        function make(component, props) {
            const made = createTemporaryObject(component, stage, props)
            verify(made)
            waitForRendering(stage)
            return made
        }

        // The minimal mark: a dash 18 × 4, 5 above the bottom, centred; with fullBar a 3-high bar
        // across the whole item, which then has no side space. Not chosen: no mark, muted text.
        function test_minimalItemMark_data() {
            return [
                { tag: "dash", fullBar: false, on: true, mark: [18, 4], bottom: 5, inset: 10 },
                { tag: "full bar", fullBar: true, on: true, mark: null, bottom: 0, inset: 0 },
                { tag: "not chosen", fullBar: false, on: false },
            ]
        }
        function test_minimalItemMark(data) {
            const c = make(item, { theme: stage.minimalLight, title: "Up to 200 MB", on: data.on, fullBar: data.fullBar })
            const mark = findChild(c.button, "mark")
            const title = findChild(c.button, "title")
            verify(c.height >= 44)
            if (!data.on) {
                verify(!mark.visible)
                verify(Qt.colorEqual(title.resolvedColor, stage.minimalLight.muted))
                compare(A11y.describe(c.button).selected, false)
                return
            }
            verify(mark.visible)
            compare(mark.width, data.mark ? data.mark[0] : c.width)
            compare(mark.height, data.mark ? data.mark[1] : 3)
            compare(c.height - (mark.y + mark.height), data.bottom)
            fuzzyCompare(mark.x + mark.width / 2, c.width / 2, 0.5)
            compare(c.width, title.implicitWidth + 2 * data.inset)
            verify(Qt.colorEqual(title.resolvedColor, stage.minimalLight.accent))
            compare(title.runs()[1].family, "JetBrains Mono")
            compare(A11y.describe(c.button).selected, true)
        }

        // Choosing brings the mark and the accent in over 0.18 s, not at once.
        function test_minimalChoosingAnimates() {
            const c = make(item, { theme: stage.minimalLight, title: "Fast", on: false })
            const mark = findChild(c.button, "mark")
            c.on = true
            verify(mark.opacity < 1)
            tryCompare(mark, "opacity", 1)
        }

        function test_funkyItemIsAChip() {
            const c = make(item, { theme: stage.funkyLight, title: "4K", on: true })
            verify(findChild(c.button, "chipFelt") !== null)
            compare(c.button.on, true)
            compare(A11y.describe(c.button).selected, true)
            const spy = createTemporaryObject(counter, stage, { target: c, signalName: "clicked" })
            mouseClick(c)
            compare(spy.count, 1)
        }

        // Minimal: one line centred across the width between hairlines, or wrapped 4 apart
        // without them. Funky: chips 8 apart, rows 4 apart.
        function test_rows_data() {
            const few = ["100 MB", "200 MB", "500 MB"]
            const many = ["100 MB", "200 MB", "500 MB", "1 GB", "2 GB", "5 GB", "10 GB", "20 GB"]
            return [
                { tag: "minimal one line", theme: stage.minimalLight, titles: few, oneLine: true, gap: 0 },
                { tag: "minimal spread", theme: stage.minimalLight, titles: few, oneLine: true, gap: 0, spread: true },
                { tag: "minimal wrapped spread", theme: stage.minimalLight, titles: many, oneLine: false, gap: 4,
                  rowGap: 0, spread: true },
                { tag: "funky spread", theme: stage.funkyLight, titles: many, oneLine: false, gap: 8, rowGap: 4,
                  spread: true },
                { tag: "minimal wrapped", theme: stage.minimalLight, titles: many, oneLine: false, gap: 4, rowGap: 0 },
                { tag: "funky", theme: stage.funkyLight, titles: many, oneLine: false, gap: 8, rowGap: 4 },
            ]
        }
        function test_rows(data) {
            const r = make(row, { theme: data.theme, titles: data.titles, width: 300, spread: data.spread === true })
            const flow = findChild(r, "flow")
            waitForRendering(stage)
            const items = []
            for (let i = 0; i < flow.children.length; ++i)
                if (flow.children[i].title !== undefined)
                    items.push(flow.children[i])
            compare(items.length, data.titles.length)
            compare(r.oneLine, data.oneLine)
            let hairlines = 0
            for (let i = 0; i < r.children.length; ++i)
                if (r.children[i].objectName === "hairline")
                    ++hairlines
            compare(hairlines, data.oneLine ? 2 : 0)
            // Spread on one line: every item gains the same whole share, and the row spans the width
            // but for less than a point per item; otherwise each item keeps its own width.
            const share = data.spread && data.oneLine ? items[0].width - items[0].implicitWidth : 0
            verify(share === Math.floor(share), "a whole share: " + share)
            verify(!(data.spread && data.oneLine) || share > 0, "widened")
            for (const i of items)
                compare(i.width - i.implicitWidth, share)
            if (data.oneLine) {
                const first = items[0].mapToItem(r, 0, 0)
                const last = items[items.length - 1].mapToItem(r, items[items.length - 1].width, 0)
                fuzzyCompare(first.x, r.width - last.x, 0.01)
                if (data.spread)
                    verify(first.x < items.length / 2 + 0.01, "spans the row: " + first.x)
            } else {
                verify(items[items.length - 1].y > 0, "the items wrap")
            }
            for (let i = 1; i < items.length; ++i) {
                if (items[i].y === items[i - 1].y)
                    compare(items[i].x - (items[i - 1].x + items[i - 1].width), data.gap)
                else if (data.rowGap !== undefined)
                    compare(items[i].y - (items[i - 1].y + items[i - 1].height), data.rowGap)
            }
        }

        // A 26 control: a disc with a 14.82 check in the minimal look, a 28 felt mark in the funky one;
        // the unpicked disc is the soft pick colour of the appearance.
        function test_pickControl_data() {
            return [
                { tag: "minimal light picked", theme: stage.minimalLight, picked: true, side: 26 },
                { tag: "minimal light unpicked", theme: stage.minimalLight, picked: false, side: 26, soft: "#E3D8C5" },
                { tag: "minimal dark unpicked", theme: stage.minimalDark, picked: false, side: 26, soft: "#33453A" },
                { tag: "funky", theme: stage.funkyLight, picked: true, side: 28 },
            ]
        }
        function test_pickControl(data) {
            const p = make(pick, { theme: data.theme, picked: data.picked, size: 26 })
            compare(p.width, data.side)
            verify(p.Accessible.ignored, "silent to screen readers")
            if (data.theme.isFunky) {
                compare(findChild(p, "button").width, 28)
                return
            }
            const fill = findChild(p, "fill")
            const check = findChild(p, "check")
            fuzzyCompare(check.width, 14.82, 1e-9)
            if (data.picked) {
                verify(Qt.colorEqual(fill.color, data.theme.mini.accent))
                compare(check.opacity, 1)
            } else {
                verify(Qt.colorEqual(fill.color, data.soft))
                verify(!check.visible)
            }
        }

        // Picking waits for the delay, then springs the check in from half its size; shown picked
        // from the start it is finished at once.
        function test_pickControlWaitsForItsDelay() {
            const p = make(pick, { theme: stage.minimalLight, picked: false, size: 26, delay: 0.3 })
            const check = findChild(p, "check")
            p.picked = true
            wait(150)
            compare(check.opacity, 0, "still waiting")
            tryCompare(check, "opacity", 1, 2000)
            tryCompare(check, "scale", 1, 2000)
        }

        // The minimal switch: a click anywhere on the row flips it and plays one haptic; the knob
        // sits at the leading end off and the trailing end on; 50 × 30 whatever the label.
        function test_minimalToggle() {
            const t = make(toggle, { theme: stage.minimalLight, width: 300,
                                     text: "Shrink 4K videos to 1080p when they are bigger than they need to be" })
            const haptics = createTemporaryObject(counter, stage, { target: Haptics, signalName: "performed" })
            const track = findChild(t.button, "track")
            const knob = findChild(t.button, "knob")
            const label = findChild(t.button, "label")
            compare(track.width, 50)
            compare(track.height, 30)
            verify(track.x - (label.x + label.width) >= 8)
            compare(knob.x, 3)
            mouseClick(label)
            compare(t.checked, true)
            compare(haptics.count, 1)
            tryCompare(knob, "x", 23)
            verify(Qt.colorEqual(findChild(t.button, "capsule").color, stage.minimalLight.mini.accent))
            // Announced as checkable and checked, not with "On" in words.
            let told = A11y.describe(t.button)
            compare(told.name, "Shrink 4K videos to 1080p when they are bigger than they need to be")
            compare(told.description, "")
            verify(told.checkable)
            verify(told.checked)
            mouseClick(label)
            told = A11y.describe(t.button)
            verify(told.checkable)
            verify(!told.checked)
            // A screen reader's press flips it as a click does.
            verify(A11y.press(t.button))
            compare(t.checked, true)
            compare(haptics.count, 3)
        }

        function test_funkyToggleIsTheFeltToggle() {
            const t = make(toggle, { theme: stage.funkyLight, width: 300, text: "Keep originals", checked: true })
            verify(findChild(t.button, "trackFelt") !== null)
            let told = A11y.describe(t.button)
            compare(told.name, "Keep originals")
            compare(told.description, "")
            verify(told.checkable)
            verify(told.checked)
            mouseClick(t)
            compare(t.checked, false)
            told = A11y.describe(t.button)
            verify(told.checkable)
            verify(!told.checked)
            verify(A11y.press(t.button))
            compare(t.checked, true)
        }
    }
}
