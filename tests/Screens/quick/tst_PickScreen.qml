import QtQuick
import QtTest
import Kobalin.UI
import Kobalin.Testing

// The pick screen over the demonstration library: title bar, origin chips, sort menu, rows and bar.
Item {
    id: stage
    width: 652
    height: 760

    Component {
        id: screenComponent
        PickScreen {
            width: stage.width
            height: stage.height
        }
    }

    TestCase {
        name: "PickScreen"
        when: windowShown

        function initTestCase() {
            AppModel.requestScan()
            tryVerify(() => AppModel.scanState === AppModelEnums.ScanState.Done, 30000, "the demonstration scan ends")
        }

        function init() {
            AppModel.limitBytes = 200000000
            AppModel.filter = ""
            AppModel.sort = AppModel.sortOrders[0]
            AppModel.setRunKeys(AppModel.selection, false)
            AppModel.route = AppModelEnums.Route.Pick
            AppModel.showSheet = false
            AppModel.showCompare = false
        }

        function make(kind, values) {
            const screen = createTemporaryObject(screenComponent, stage,
                                                 Object.assign({ theme: Theme.make(kind, false) }, values || {}))
            waitForRendering(screen)
            return screen
        }

        function chipTitles(screen) {
            const titles = []
            for (const chip of ["all", "camera", "whatsapp", "screenRecording", "downloads", "other"]) {
                const found = findChild(screen, "chip-" + chip)
                if (found)
                    titles.push(found.title)
            }
            return titles
        }

        function row(screen, index) {
            return screen.list.view.itemAtIndex(index).row
        }

        function test_chips_data() {
            return [
                { tag: "four origins", limit: 200000000, shown: true,
                  titles: ["All", "Camera", "WhatsApp", "Screen rec.", "Downloads"] },
                // Only a download is this big: no row, and the title counts all videos.
                { tag: "one origin", limit: 3000000000, shown: false, titles: [] },
            ]
        }

        function test_chips(data) {
            AppModel.limitBytes = data.limit
            const screen = make(ThemeKind.Minimal)
            compare(findChild(screen, "chips").visible, data.shown)
            if (data.shown)
                compare(chipTitles(screen), data.titles)
            const n = AppModel.visibleItems.length
            compare(screen.topBar.title, n + (n === 1 ? " video" : " videos"))
        }

        // A chip filters the list and the title; the filtered list's select-all leaves the rest alone.
        function test_filterAndSelectAll() {
            const screen = make(ThemeKind.Funky)
            const action = findChild(screen, "selectAll")
            compare(action.title, "Select all")
            mouseClick(findChild(screen, "chip-camera"))
            compare(AppModel.filter, "camera")
            const cameras = AppModel.visibleItems.length
            verify(cameras > 1)
            compare(screen.topBar.title, cameras + " camera videos")
            compare(screen.list.view.count, cameras)
            mouseClick(action)
            compare(action.title, "Select none")
            compare(AppModel.selection.length, cameras)
            verify(AppModel.visibleItems.every(v => AppModel.isSelected(v.key)))
            mouseClick(findChild(screen, "chip-all"))
            compare(AppModel.filter, "")
            compare(action.title, "Select all")
            mouseClick(action)
            compare(action.title, "Select none")
            compare(AppModel.selection.length, AppModel.visibleItems.length)
            mouseClick(action)
            compare(AppModel.selection.length, 0)
        }

        function test_back_data() {
            return [
                { tag: "without", showsBack: false },
                { tag: "with", showsBack: true },
            ]
        }

        function test_back(data) {
            const screen = make(ThemeKind.Minimal, { showsBack: data.showsBack })
            const back = findChild(screen, "back")
            compare(!!back, data.showsBack)
            if (back) {
                mouseClick(back)
                compare(AppModel.route, AppModelEnums.Route.Home)
            }
        }

        // The menu offers the three orders by their titles; the label names the current one.
        function test_sortMenu() {
            const screen = make(ThemeKind.Funky)
            const label = findChild(screen, "sortLabel")
            compare(label.text, "Sorted by biggest saving")
            mouseClick(findChild(screen, "sortButton"))
            tryVerify(() => screen.sortMenu.opened)
            const entries = []
            for (let i = 0; i < screen.sortMenu.count; ++i)
                entries.push(screen.sortMenu.itemAt(i).text)
            compare(entries, ["Biggest saving", "Biggest file", "Oldest"])
            compare(screen.sortMenu.itemAt(0).checked, true)
            screen.sortMenu.itemAt(2).triggered()
            compare(AppModel.sort.id, "oldest")
            compare(label.text, "Sorted by oldest")
            compare(screen.sortMenu.itemAt(2).checked, true)
            compare(screen.sortMenu.itemAt(0).checked, false)
        }

        // Only the square at the trailing end picks; the thumbnail and the texts open the comparison;
        // the percentage does nothing.
        function test_rowAreas() {
            const screen = make(ThemeKind.Minimal)
            const first = row(screen, 0)
            const key = AppModel.visibleItems[0].key
            const pick = findChild(first, "pickButton")
            compare(pick.width, 44)
            compare(pick.height, 44)
            compare(pick.text, "Not picked")
            mouseClick(findChild(first, "saving"))
            compare(AppModel.selection.length, 0)
            verify(!AppModel.showCompare)
            mouseClick(pick)
            verify(AppModel.isSelected(key))
            compare(pick.text, "Picked")
            verify(pick.Accessible.selected)
            mouseClick(pick, pick.width - 1, pick.height - 1)
            verify(!AppModel.isSelected(key))
            mouseClick(findChild(first, "thumb"))
            verify(AppModel.showCompare)
            compare(AppModel.compareItem.key, key)
            compare(AppModel.compareFromSheet, false)
            compare(AppModel.selection.length, 0)
        }

        // A measured sample gives the row its estimate and its note.
        function test_rowFigures() {
            const screen = make(ThemeKind.Funky)
            const video = AppModel.visibleItems[1]
            AppModel.recordSamplesFor({ looksTheSame: 100000000 }, video.key)
            const index = AppModel.visibleItems.findIndex(v => v.key === video.key)
            const r = row(screen, index)
            compare(findChild(r, "note").text, "from a 5-second sample")
            const percent = Math.round((1 - 100000000 / video.fileBytes) * 100)
            compare(findChild(r, "saving").text, "\u2212" + percent + "%")
            compare(findChild(r, "openButton").text, video.title + ", " + PickTexts.bytes(video.fileBytes)
                    + " to about 100 MB")
            compare(findChild(r, "openButton").Accessible.description, "Opens Compare")
            verify(!findChild(row(screen, index === 0 ? 1 : 0), "note").visible)
        }

        function test_rowTellsItsSizesOnce_data() {
            return [{ tag: "minimal", kind: ThemeKind.Minimal }, { tag: "funky", kind: ThemeKind.Funky }]
        }
        // A row tells its sizes once, in the name of its open button; its pick mark tells its state.
        function test_rowTellsItsSizesOnce(data) {
            const screen = make(data.kind)
            const r = row(screen, 2)
            const video = AppModel.visibleItems[2]
            const newSize = findChild(r, "newText").text
            const oldSize = PickTexts.bytes(video.fileBytes)
            const told = A11y.announced(r)
            compare(told.filter(t => t.includes(newSize)), ["Button:" + video.title + ", " + oldSize + " to " + newSize])
            compare(told.filter(t => t.includes(oldSize)).length, 1)
            verify(told.includes("Button:Not picked"))
        }

        // The bar counts the picks and sums what they free; Convert opens the sheet with every pick,
        // those hidden by the filter included, in the list's order.
        function test_bar() {
            const screen = make(ThemeKind.Minimal)
            const count = findChild(screen.pickBar, "count")
            const frees = findChild(screen.pickBar, "frees")
            const convert = findChild(screen.pickBar, "convert")
            compare(count.text, "0 selected")
            compare(frees.text, "Frees about 0 MB")
            verify(!convert.enabled)
            verify(A11y.describe(convert.button).disabled, "Convert is announced disabled")
            mouseClick(convert)
            verify(!AppModel.showSheet)

            const camera = AppModel.visibleItems.find(v => v.origin === "camera")
            const chat = AppModel.visibleItems.find(v => v.origin === "whatsapp")
            AppModel.toggleKey(camera.key)
            compare(count.text, "1 selected")
            verify(AppModel.selectedFreeable > 0)
            compare(frees.text, "Frees about " + PickTexts.bytes(AppModel.selectedFreeable))
            verify(convert.enabled)
            verify(!A11y.describe(convert.button).disabled)
            AppModel.toggleKey(chat.key)
            compare(count.text, "2 selected")
            AppModel.filter = "camera"
            mouseClick(convert)
            verify(AppModel.showSheet)
            compare(AppModel.sheetItems.map(v => v.key), AppModel.selectedItems.map(v => v.key))
            compare(AppModel.sheetItems.map(v => v.key).sort(), [camera.key, chat.key].sort())
        }
    }
}
