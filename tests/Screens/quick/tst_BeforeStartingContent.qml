import QtQuick
import QtTest
import Kobalin.UI
import Kobalin.Testing

Item {
    id: stage
    width: 432
    height: 900

    Component {
        id: contentComponent
        BeforeStartingContent { width: stage.width }
    }

    SignalSpy { id: haptics; target: Haptics; signalName: "performed" }
    SignalSpy { id: phases; target: AppModel; signalName: "phaseChanged" }

    TestCase {
        name: "BeforeStartingContent"
        when: windowShown

        property var savedDefaults
        readonly property var qualities: ["looksTheSame", "smaller", "smallest"]

        // Found videos whose shorter side is above 1080 pixels (big) or not.
        function videos(big) {
            return AppModel.allItems.filter(v => (Math.min(v.width, v.height) > 1080) === big)
        }

        function open(items) {
            AppModel.openSheetKeys(items.map(v => v.key))
            compare(AppModel.sheetItems.length, items.length)
        }

        function make(kind) {
            const content = createTemporaryObject(contentComponent, stage, { theme: Theme.make(kind, false) })
            waitForRendering(content)
            haptics.clear()
            return content
        }

        function initTestCase() {
            savedDefaults = AppModel.defaults
            AppModel.requestScan()
            tryCompare(AppModel, "scanState", AppModelEnums.ScanState.Done, 10000)
            verify(videos(true).length >= 2 && videos(false).length >= 4)
        }

        function cleanup() {
            AppModel.showCompare = false
            AppModel.showSheet = false
            AppModel.defaults = savedDefaults
        }

        function test_title_data() {
            return [
                { tag: "none", count: 0, text: "Convert 0 videos" },
                { tag: "one", count: 1, text: "Convert 1 video" },
                { tag: "two", count: 2, text: "Convert 2 videos" },
            ]
        }

        function test_title(data) {
            open(videos(false).slice(0, data.count))
            const content = make(ThemeKind.Minimal)
            const title = findChild(content, "title")
            compare(title.text, data.text)
            compare(title.Accessible.role, Accessible.Heading)
        }

        // Every row shows what its quality frees; choosing one moves the choice, and Start always
        // shows the chosen row's figure. Choosing the chosen one again only plays the haptic.
        function test_qualities_data() {
            return [
                { tag: "minimal", kind: ThemeKind.Minimal },
                { tag: "funky", kind: ThemeKind.Funky },
            ]
        }

        function test_qualities(data) {
            open(videos(false).slice(0, 2).concat(videos(true).slice(0, 1)))
            const content = make(data.kind)
            const start = findChild(content, "start")
            let plays = 0
            for (const q of ["smallest", "smaller", "smaller", "looksTheSame"]) {
                const row = findChild(content, "quality_" + q)
                mouseClick(row)
                compare(AppModel.sheetSettings.quality, q)
                compare(haptics.count, ++plays)
                for (const other of qualities) {
                    const r = findChild(content, "quality_" + other)
                    const figure = AppModel.sheetFigures.freeable(other)
                    verify(figure > 0)
                    compare(findChild(r, "amount").text, SheetRules.freesAbout(figure))
                    compare(r.selected, other === q)
                    compare(r.Accessible.selected, other === q)
                }
                compare(start.title, "Start \u00B7 " + findChild(row, "amount").text)
            }
            if (data.kind === ThemeKind.Funky) {
                // The patch and the sewn button settle on the chosen row.
                const row = findChild(content, "quality_looksTheSame")
                tryCompare(findChild(content, "patch"), "y", row.y, 3000)
                tryCompare(findChild(content, "markButton"), "y", row.y + row.height / 2 - 15, 3000)
            }
        }

        // In the funky look the patch and the sewn button stand on the chosen row from the start,
        // also when the sheet is made in the background, as the window makes it.
        function test_chosenRowMarkedAtOnce_data() {
            return [
                { tag: "made at once", background: false },
                { tag: "made in the background", background: true },
            ]
        }

        function test_chosenRowMarkedAtOnce(data) {
            open(videos(false).slice(0, 2))
            let content = null
            if (data.background) {
                const incubator = contentComponent.incubateObject(stage, { theme: Theme.make(ThemeKind.Funky, false) },
                                                                  Qt.Asynchronous)
                tryVerify(() => incubator.status === Component.Ready, 5000)
                content = incubator.object
            } else {
                content = make(ThemeKind.Funky)
            }
            const row = findChild(content, "quality_" + AppModel.sheetSettings.quality)
            verify(row)
            tryVerify(() => findChild(content, "patch").visible, 3000)
            compare(findChild(content, "patch").y, row.y)
            verify(findChild(content, "markButton").visible)
            compare(findChild(content, "markButton").y, row.y + row.height / 2 - 15)
            if (data.background)
                content.destroy()
        }

        // A sheet whose videos would all grow frees nothing on any row or on Start.
        function test_allGrow() {
            const video = videos(false)[3]
            AppModel.recordSamplesFor({ looksTheSame: 1e12, smaller: 1e12, smallest: 1e12 }, video.key)
            open([video])
            const content = make(ThemeKind.Minimal)
            for (const q of qualities)
                compare(findChild(findChild(content, "quality_" + q), "amount").text, "frees about 0 MB")
            compare(findChild(content, "start").title, "Start \u00B7 frees about 0 MB")
        }

        // Without a video above 1080p there is no shrink row and the sheet keeps the defaults'
        // choice; in the funky look the two stitch lines then stand 4 apart.
        function test_noShrinkRow() {
            const defaults = AppModel.defaults
            defaults.shrink4K = true
            AppModel.defaults = defaults
            open(videos(false).slice(0, 2))
            const content = make(ThemeKind.Funky)
            verify(!findChild(content, "shrinkRow").visible)
            verify(AppModel.sheetSettings.shrink4K)
            const upper = findChild(content, "speedStitch")
            const lower = findChild(content, "originalsStitch")
            compare(lower.y - (upper.y + upper.height), 4)
        }

        // The toggle flips the sheet's choice and every figure follows; the "more" figure is what
        // shrinking adds, never below nothing, and names the toggle too.
        function test_shrink_data() {
            return [
                { tag: "minimal", kind: ThemeKind.Minimal, sample: false },
                { tag: "funky", kind: ThemeKind.Funky, sample: false },
                { tag: "shrinking frees less", kind: ThemeKind.Minimal, sample: true },
            ]
        }

        function test_shrink(data) {
            const big = videos(true)[data.sample ? 1 : 0]
            if (data.sample)
                AppModel.recordSamplesFor({ looksTheSame: 1000, smaller: 1000, smallest: 1000 }, big.key)
            open([big])
            const content = make(data.kind)
            const row = findChild(content, "shrinkRow")
            verify(row.visible)
            verify(row.height >= 62)
            const toggle = findChild(content, "shrinkToggle")
            const before = AppModel.sheetSettings.shrink4K
            for (const on of [!before, before]) {
                mouseClick(toggle)
                compare(AppModel.sheetSettings.shrink4K, on)
                compare(toggle.checked, on)
                const q = AppModel.sheetSettings.quality
                const more = AppModel.sheetFigures.freeable(q, true) - AppModel.sheetFigures.freeable(q, false)
                if (data.sample)
                    verify(more < 0)
                compare(findChild(content, "shrinkMore").text, SheetRules.freesAboutMore(Math.max(0, more)))
                // Named with its figure, as the row shows it, and checked while on.
                const told = A11y.describe(toggle.button)
                compare(told.name, "Shrink 4K to 1080p, " + SheetRules.freesAboutMore(Math.max(0, more)))
                compare(told.description, "")
                verify(told.checkable)
                compare(told.checked, on)
                compare(findChild(content, "start").title, SheetRules.startTitle(AppModel.sheetFigures.freeable(q)))
            }
            verify(findChild(content, "shrinkTitle").plain)

            // A change made elsewhere shows at once.
            const settings = AppModel.sheetSettings
            settings.shrink4K = !settings.shrink4K
            AppModel.sheetSettings = settings
            compare(toggle.checked, settings.shrink4K)
        }

        // Speed and originals write the sheet's settings and follow changes made elsewhere.
        function test_speedAndOriginals() {
            open(videos(false).slice(0, 1))
            const content = make(ThemeKind.Minimal)
            const speed = findChild(content, "speedChoice")
            speed.pick("gentle")
            compare(AppModel.sheetSettings.speed, "gentle")
            const settings = AppModel.sheetSettings
            settings.speed = "balanced"
            settings.originals = "deleteAfterCheck"
            AppModel.sheetSettings = settings
            compare(speed.speed, "balanced")
            const originals = findChild(content, "originalsRow")
            compare(originals.originals, "deleteAfterCheck")
            originals.pick("trash")
            compare(AppModel.sheetSettings.originals, "trash")
            compare(AppModel.sheetSettings.speed, "balanced")
        }

        // The comparison always takes the first video, and the sheet stays open behind it.
        function test_compare() {
            const items = videos(false).slice(1, 3)
            open(items)
            const content = make(ThemeKind.Funky)
            mouseClick(findChild(content, "quality_smallest"))
            mouseClick(findChild(content, "compare"))
            verify(AppModel.showCompare)
            verify(AppModel.compareFromSheet)
            compare(AppModel.compareItem.key, items[0].key)
            verify(AppModel.showSheet)

            AppModel.showCompare = false
            AppModel.compareItem = null
            open([])
            mouseClick(findChild(content, "compare"))
            verify(!AppModel.showCompare)
        }

        // Start starts the batch once however often it is clicked or its key repeats; the next
        // showing of the sheet starts again.
        function test_startOnce() {
            const video = videos(false)[0]
            open([video])
            const content = make(ThemeKind.Minimal)
            const start = findChild(content, "start")
            mouseClick(start)
            verify(!AppModel.showSheet)
            compare(AppModel.route, AppModelEnums.Route.Converting)
            verify(AppModel.hasBatch)
            verify(content.started)
            // Once the batch has run to its end a second start would begin it again.
            tryCompare(AppModel, "phase", AppModelEnums.Phase.Finished, 20000)
            phases.clear()
            mouseDoubleClickSequence(start)
            start.forceActiveFocus()
            for (let i = 0; i < 3; ++i)
                keyClick(Qt.Key_Return)
            wait(200) // a new batch's first pass comes at the engine's next turn
            compare(phases.count, 0)
            compare(AppModel.phase, AppModelEnums.Phase.Finished)
            verify(content.started)

            AppModel.requestCloseDone()
            tryCompare(AppModel, "hasBatch", false, 5000)
            tryCompare(AppModel, "scanState", AppModelEnums.ScanState.Done, 10000)
            open(videos(false).slice(0, 2))
            verify(!content.started)
            mouseClick(start)
            verify(AppModel.hasBatch)
            compare(AppModel.total, 2)
            tryCompare(AppModel, "phase", AppModelEnums.Phase.Finished, 20000)
            AppModel.requestCloseDone()
            tryCompare(AppModel, "hasBatch", false, 5000)
            tryCompare(AppModel, "scanState", AppModelEnums.ScanState.Done, 10000)
            AppModel.route = AppModelEnums.Route.Home
        }
    }
}
