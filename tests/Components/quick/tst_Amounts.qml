import QtQuick
import QtQuick.Layouts
import QtTest
import Kobalin.UI
import Kobalin.Testing

Item {
    id: stage
    width: 400
    height: 600

    ColumnLayout {
        id: column
        x: 50
        y: 20
        width: 300
        spacing: 0
    }

    readonly property appTheme minimalLight: Theme.make(ThemeKind.Minimal, false)
    readonly property appTheme funkyLight: Theme.make(ThemeKind.Funky, false)

    Component { id: hero; HeroAmount { reduceMotion: true } }
    Component { id: storage; StorageBar { reduceMotion: true } }
    Component { id: number; RollingNumber {} }

    TestCase {
        name: "Amounts"
        when: windowShown

        function make(component, props, parent) {
            const item = createTemporaryObject(component, parent ?? column, props)
            verify(item)
            waitForRendering(stage)
            return item
        }

        // One element, named with the amount; nothing below it is announced.
        function test_heroIsOneElementNamedWithTheAmount_data() {
            return [
                { tag: "zero", bytes: 0, number: "0", unit: "MB", name: "0 MB" },
                { tag: "gigabytes", bytes: 1234000000, number: "1.2", unit: "GB", name: "1.2 GB" },
                { tag: "rounds up a unit", bytes: 999500000, number: "1.0", unit: "GB", name: "1.0 GB" },
                { tag: "stays in megabytes", bytes: 999499999, number: "999", unit: "MB", name: "999 MB" },
            ]
        }
        function test_heroIsOneElementNamedWithTheAmount(data) {
            const h = make(hero, { bytes: data.bytes, theme: stage.funkyLight })
            compare(h.numberItem.text, data.number)
            compare(h.unitItem.text, data.unit)
            const described = A11y.describe(h)
            compare(described.name, data.name)
            compare(described.children.length, 0)
        }

        // Before it has counted, a hero shows 0 in the amount's decimals and unit; the screen
        // reader hears the amount itself.
        function test_freshHeroShowsZero() {
            const h = make(hero, { bytes: 1234000000, reduceMotion: false, visible: false })
            compare(h.numberItem.text, "0.0")
            compare(h.unitItem.text, "GB")
            compare(A11y.describe(h).name, "1.2 GB")
        }

        function test_underlineOnlyFunkyAndAskedFor_data() {
            return [
                { tag: "minimal asked", theme: stage.minimalLight, underline: true, shows: false },
                { tag: "funky asked", theme: stage.funkyLight, underline: true, shows: true },
                { tag: "funky not asked", theme: stage.funkyLight, underline: false, shows: false },
            ]
        }
        function test_underlineOnlyFunkyAndAskedFor(data) {
            const h = make(hero, { bytes: 12000000, underline: data.underline, size: 72, theme: data.theme })
            compare(h.underlineItem.visible, data.shows)
            if (!data.shows)
                return
            fuzzyCompare(h.underlineItem.width, 125.28, 1e-6)
            compare(h.underlineItem.height, 4)
            const row = h.unitItem.y + h.unitItem.height
            fuzzyCompare(h.underlineItem.y, h.rowHeight + 7.2, 1e-6)
            verify(h.underlineItem.y >= row)
            fuzzyCompare(h.implicitHeight, h.rowHeight + 7.2 + 4, 1e-6)
        }

        // Number and unit sit on one baseline, the unit after the look's spacing.
        function test_heroRowOnOneBaseline_data() {
            return [
                { tag: "minimal", theme: stage.minimalLight, s: 72 * 0.94, spacing: 0.09 },
                { tag: "funky", theme: stage.funkyLight, s: 72, spacing: 0.08 },
            ]
        }
        function test_heroRowOnOneBaseline(data) {
            const h = make(hero, { bytes: 350000000, size: 72, theme: data.theme })
            const n = h.numberItem
            const u = h.unitItem
            fuzzyCompare(n.y + n.baselineOffset, u.y + u.baselineOffset, 0.01)
            fuzzyCompare(u.x - (n.x + n.implicitWidth), data.s * data.spacing, 0.01)
            verify(u.font.pixelSize < n.font.pixelSize / 2)
        }

        // Too wide for its column, the row shrinks to no less than 0.6 and stays on one line.
        function test_heroShrinksThenIsCut() {
            const wide = make(hero, { bytes: 123456000000000, size: 72, theme: stage.funkyLight })
            const natural = wide.naturalRowWidth
            verify(natural > 300)
            compare(wide.width, 300)
            fuzzyCompare(wide.fit, Math.max(0.6, 300 / natural), 1e-9)
            verify(wide.numberItem.font.pixelSize < 72)
            verify(wide.numberItem.font.pixelSize >= Math.floor(72 * 0.6))
            fuzzyCompare(wide.numberItem.y + wide.numberItem.baselineOffset,
                         wide.unitItem.y + wide.unitItem.baselineOffset, 0.01)
            const fits = make(hero, { bytes: 12000000, size: 72, theme: stage.funkyLight })
            compare(fits.fit, 1)
        }

        // The digits take the same width, so a count does not make the number jitter.
        function test_rollingDigitsHaveOneWidth() {
            const n = make(number, { font: stage.funkyLight.heroFont(72), decimals: 1 }, stage)
            const widths = []
            for (const v of [0, 1.1, 4.4, 7.7, 8.8]) {
                n.value = v
                widths.push(n.implicitWidth)
            }
            for (const w of widths)
                fuzzyCompare(w, widths[0], 1e-9)
            n.value = 11.1
            fuzzyCompare(n.implicitWidth - widths[0], n.digitWidth, 1e-9)
        }

        // 256 GB of which 48 GB are free: the header, the legend and the spoken sentence say the
        // same texts.
        function test_storageBarTextsAgree() {
            const bar = make(storage, {
                total: 360100000000, free: 48000000000, canFree: 5000000000, otherVideos: 2100000000,
                deviceLabel: "256 GB Computer", theme: stage.minimalLight,
            })
            compare(bar.headerLabel.text, "256 GB Computer")
            compare(bar.headerFree.text, "48.0 GB free")
            compare(bar.legendRows[0].amountItem.visible, false)
            compare(bar.legendRows[1].amountItem.text, "2.1 GB")
            compare(bar.legendRows[2].amountItem.text, "305.0 GB")
            const described = A11y.describe(bar)
            compare(described.name,
                    "256 GB Computer. Other videos 2.1 GB, everything else 305.0 GB, 48.0 GB free.")
            compare(described.children.length, 0)
        }

        // The four segments, 3 apart, fill the bar's width; an overfull device still fits, and
        // tiny segments take their 6 from the others.
        function test_storageBarSegmentsFillTheBar_data() {
            return [
                { tag: "typical", total: 500e9, free: 150e9, canFree: 20e9, other: 40e9 },
                { tag: "overfull", total: 256e9, free: 120e9, canFree: 90e9, other: 80e9 },
                { tag: "two tiny", total: 1000e9, free: 400e9, canFree: 1e6, other: 2e6, least: [6, 6] },
                { tag: "tiny free", total: 1000e9, free: 1e6, canFree: 1e6, other: 500e9, least: [6, 0, 0, 6] },
            ]
        }
        function test_storageBarSegmentsFillTheBar(data) {
            const bar = make(storage, { total: data.total, free: data.free, canFree: data.canFree,
                                        otherVideos: data.other, theme: stage.minimalLight })
            compare(bar.bar.height, 26)
            const segs = bar.segments
            let right = 0
            for (let i = 0; i < 4; ++i) {
                const at = segs[i].mapToItem(bar.bar, 0, 0)
                if (i > 0)
                    fuzzyCompare(at.x, right + 3, 1e-6)
                right = at.x + segs[i].width
                compare(segs[i].height, 26)
                if (data.least && data.least[i])
                    fuzzyCompare(segs[i].width, data.least[i], 1e-6)
            }
            fuzzyCompare(right, bar.bar.width, 1e-6)
        }

        // With nothing measured, four empty segments and no amount but 0 MB.
        function test_storageBarEmpty() {
            const bar = make(storage, { deviceLabel: "Computer" })
            for (const s of bar.segments)
                compare(s.width, 0)
            compare(bar.headerFree.text, "0 MB free")
            compare(bar.legendRows[2].amountItem.text, "0 MB")
        }

        // The segment fills stay the minimal palette's in both looks; the legend amount and the
        // free segment's outline take the look's ink.
        function test_storageBarColoursPerLook_data() {
            return [
                { tag: "minimal", theme: stage.minimalLight },
                { tag: "funky", theme: stage.funkyLight },
            ]
        }
        function test_storageBarColoursPerLook(data) {
            const bar = make(storage, { total: 500e9, free: 150e9, canFree: 10e9, otherVideos: 40e9,
                                        theme: data.theme })
            const mini = data.theme.mini
            const fills = [mini.segCanFree, mini.segOther, mini.segElse, mini.segFree]
            for (let i = 0; i < 4; ++i)
                verify(Qt.colorEqual(bar.segments[i].color, fills[i]))
            verify(Qt.colorEqual(bar.legendRows[1].amountItem.color, data.theme.ink))
            verify(Qt.colorEqual(bar.segments[3].outlineColor, Qt.alpha(data.theme.ink, 0.22)))
            verify(Qt.colorEqual(bar.segments[0].outlineColor, "transparent"))
        }
    }
}
