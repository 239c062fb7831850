import QtQuick
import QtTest
import Kobalin.UI

// The home column over the demonstration library: 128 GB of disk with 24 GB free.
Item {
    id: stage
    width: 380
    height: 900

    Component {
        id: homeComponent
        HomeContent {
            width: stage.width
            height: stage.height
        }
    }
    Component {
        id: extraComponent
        Rectangle { objectName: "extraContent"; implicitHeight: 40; color: "red" }
    }

    SignalSpy { id: selectionHaptics; target: AppModel; signalName: "selectionHaptic" }
    SignalSpy { id: haptics; target: Haptics; signalName: "performed" }

    TestCase {
        name: "HomeContent"
        when: windowShown

        function make(kind, values) {
            const properties = Object.assign({ theme: Theme.make(kind, false), showsButtons: true }, values || {})
            const home = createTemporaryObject(homeComponent, stage, properties)
            waitForRendering(home)
            return home
        }

        function scanned() {
            if (AppModel.scanState !== AppModelEnums.ScanState.Done)
                AppModel.requestScan()
            tryCompare(AppModel, "scanState", AppModelEnums.ScanState.Done, 20000)
        }

        function worthKeys() {
            return AppModel.summary.worth.filter(v => !v.isCloudOnly).map(v => v.key)
        }

        function cleanup() {
            AppModel.route = AppModelEnums.Route.Home
            AppModel.showSheet = false
            AppModel.showSettings = false
            AppModel.access = AppModelEnums.Access.Full
            if (AppModel.limitBytes !== 200000000)
                AppModel.limitBytes = 200000000
            tryCompare(AppModel, "scanState", AppModelEnums.ScanState.Done, 20000)
        }

        // Runs first: the model has never scanned. Nothing but the title bar, the scanning card
        // and the extra content while the first scan runs; then the results, chips and buttons.
        function test_a_firstScan() {
            compare(AppModel.allItems.length, 0)
            const home = make(ThemeKind.Minimal, { extra: extraComponent })
            AppModel.requestScan()
            compare(home.card, "scanning")
            verify(findChild(home, "titleBar") !== null)
            compare(findChild(home, "notes").item, null)
            compare(home.buttons, null)
            verify(findChild(home, "extraContent") !== null)
            compare(findChild(home.cardItem, "count").Accessible.name, AppModel.scanFound + " videos found so far")

            tryCompare(AppModel, "scanState", AppModelEnums.ScanState.Done, 20000)
            compare(home.card, "result")
            verify(findChild(home, "limitChips") !== null)
            verify(home.buttons !== null)
            verify(findChild(home, "extraContent") !== null)
        }

        function test_result_data() {
            return [{ tag: "minimal", kind: ThemeKind.Minimal }, { tag: "funky", kind: ThemeKind.Funky }]
        }

        // The card says what the summary holds, against the demonstration disk.
        function test_result(data) {
            scanned()
            const home = make(data.kind)
            const summary = AppModel.summary
            verify(summary.worthCount > 1)
            const card = home.cardItem
            compare(findChild(card, "amount").Accessible.name, HomeRules.bytesText(summary.freeableBytes))
            compare(findChild(card, "from").text, "from " + summary.worthCount + " videos over 200 MB")
            compare(card.storageTotal, "128 GB")
            if (data.kind === ThemeKind.Funky) {
                verify(findChild(card, "bag").visible)
                verify(!findChild(card, "storageBar").visible)
                compare(findChild(card, "storageLine").text, "128 GB computer \u00B7 24.0 GB free")
            } else {
                const bar = findChild(card, "storageBar")
                verify(bar.visible)
                compare(bar.deviceLabel, "128 GB computer")
                compare(bar.canFree, summary.freeableBytes)
                compare(bar.otherVideos, AppModel.otherVideoBytes)
                verify(!findChild(card, "storageLine").visible)
            }
            compare(findChild(home, "review").title, "Review " + summary.worthCount + " videos")
            compare(findChild(home, "convertAll").title, "Convert all " + worthKeys().length)
        }

        // The button stack needs showsButtons and something worth converting.
        function test_buttonsShow() {
            scanned()
            compare(make(ThemeKind.Minimal, { showsButtons: false }).buttons, null)
            const home = make(ThemeKind.Funky)
            verify(home.buttons !== null)
            AppModel.limitBytes = 1000000000000
            tryCompare(home, "card", "nothing")
            compare(home.buttons, null)
        }

        // Review shows every origin on the pick list; Convert all opens the sheet with the videos
        // that are not in the cloud only.
        function test_buttonActions() {
            scanned()
            const home = make(ThemeKind.Minimal)
            AppModel.filter = "camera"
            mouseClick(findChild(home, "review"))
            compare(AppModel.filter, "")
            compare(AppModel.route, AppModelEnums.Route.Pick)
            AppModel.route = AppModelEnums.Route.Home
            mouseClick(findChild(home, "convertAll"))
            verify(AppModel.showSheet)
            compare(AppModel.sheetItems.map(v => v.key), worthKeys())
        }

        function test_settingsButton() {
            const home = make(ThemeKind.Funky)
            mouseClick(findChild(home, "settings"))
            verify(AppModel.showSettings)
        }

        function test_nothing_data() {
            return [{ tag: "minimal", kind: ThemeKind.Minimal, progress: "spinner" },
                    { tag: "funky", kind: ThemeKind.Funky, progress: "stitch" }]
        }

        // Nothing over the limit: the 0 MB card with a smaller size to try; a rescan keeps the card
        // on screen with the look's progress under it.
        function test_nothing(data) {
            scanned()
            AppModel.limitBytes = 5000000000000
            const home = make(data.kind)
            compare(home.card, "nothing")
            const card = home.cardItem
            const block = findChild(card, "suggestion")
            compare(findChild(card, "nothing").text, "Nothing over 5000 GB worth converting.")
            compare(block.text, "Try 1 GB.")
            verify(block.height >= 44)
            compare(findChild(findChild(card, "suggestion"), "underline").visible, data.kind === ThemeKind.Funky)
            verify(!findChild(card, data.progress).visible)
            AppModel.requestScan()
            compare(home.card, "nothing")
            compare(home.cardItem, card)
            verify(findChild(card, data.progress).visible)
            verify(findChild(home, "limitChips") !== null)
            tryCompare(AppModel, "scanState", AppModelEnums.ScanState.Done, 20000)
            verify(!findChild(card, data.progress).visible)

            mouseClick(block)
            compare(AppModel.limitBytes, 1000000000)
            tryCompare(home, "card", "result")
        }

        function test_chips_data() {
            return [
                { tag: "default", limit: 200000000, chip: 200000000, custom: "Custom" },
                { tag: "custom size", limit: 300000000, chip: 0, custom: "300 MB" },
                { tag: "largest chip", limit: 1000000000, chip: 1000000000, custom: "Custom" },
                { tag: "custom above the chips", limit: 2000000000, chip: 0, custom: "2 GB" },
                { tag: "from the launch option", limit: 75000000, chip: 0, custom: "75 MB" },
            ]
        }

        // The chip of the limit is on; any other limit turns the custom chip on and names it.
        function test_chips(data) {
            scanned()
            AppModel.limitBytes = data.limit
            for (const kind of [ThemeKind.Minimal, ThemeKind.Funky]) {
                const chips = findChild(make(kind), "limitChips")
                for (const size of AppModel.chipLimits)
                    compare(findChild(chips, "chip:" + size).on, size === data.chip, data.tag + " " + size)
                const face = chips.customChip.contentItem
                compare(face.title, data.custom)
                compare(face.on, data.chip === 0)
                if (kind === ThemeKind.Minimal)
                    compare(face.mark.visible, data.chip === 0)
                else
                    compare(findChild(face, "chip").on, data.chip === 0)
                compare(chips.customChip.Accessible.name, "Custom size")
            }
        }

        // A chip sets its size, even the one already on: the model resets the selection; no haptic.
        function test_chooseChip() {
            scanned()
            const chips = findChild(make(ThemeKind.Minimal), "limitChips")
            AppModel.toggleKey(worthKeys()[0])
            verify(AppModel.selection.length !== worthKeys().length)
            selectionHaptics.clear()
            haptics.clear()
            mouseClick(findChild(chips, "chip:200000000"))
            compare(AppModel.limitBytes, 200000000)
            compare(AppModel.selection.slice().sort(), worthKeys().sort())
            mouseClick(findChild(chips, "chip:1000000000"))
            compare(AppModel.limitBytes, 1000000000)
            compare(selectionHaptics.count, 0)
            compare(haptics.count, 0)
        }

        // The custom chip's menu lists the other sizes in order and sets the one chosen.
        function test_customMenu() {
            scanned()
            const chips = findChild(make(ThemeKind.Funky), "limitChips")
            mouseClick(chips.customChip)
            const menu = chips.customMenu
            tryVerify(() => menu.opened, 2000)
            const titles = []
            for (let i = 0; i < menu.count; ++i)
                titles.push(menu.itemAt(i).text)
            compare(titles, ["10 MB", "20 MB", "30 MB", "100 MB", "300 MB", "2 GB", "5 GB"])
            mouseClick(menu.itemAt(4))
            compare(AppModel.limitBytes, 300000000)
            tryVerify(() => !menu.visible, 2000)
            compare(chips.customChip.contentItem.title, "300 MB")
        }

        // The demonstration library has compact clips over the limit: the note counts them.
        function test_compactNote() {
            scanned()
            const compact = AppModel.summary.alreadyCompact
            verify(compact > 1)
            const home = make(ThemeKind.Minimal)
            compare(findChild(home, "compactNote").item !== null, true)
            compare(findChild(findChild(home, "compactNote").item, "text").text,
                    compact + " more videos over 200 MB are already compact. Leaving them alone.")
        }

        // Under limited access the line shows the model's count above the card.
        function test_limitedAccess() {
            scanned()
            AppModel.visibleVideoCount = 12
            const home = make(ThemeKind.Funky)
            compare(findChild(home, "limitedAccess").item, null)
            AppModel.access = AppModelEnums.Access.Limited
            waitForRendering(home)
            const line = findChild(home, "limitedAccess").item
            verify(line !== null)
            compare(findChild(line, "text").text, "Seeing 12 of your videos \u00B7")
            compare(line.allowButton.text, "Allow all")
            verify(line.allowButton.height >= 44)
            // The button follows the text 6 points on, across the whole column.
            compare(line.width, home.width)
            const text = findChild(line, "text")
            compare(line.allowButton.mapToItem(line, 0, 0).x, text.x + text.implicitWidth + 6)
            verify(line.mapToItem(home, 0, 0).y < home.cardItem.mapToItem(home, 0, 0).y)
        }

        function test_lowSpace_data() {
            return [
                { tag: "1 KB free", free: 1, text: "Only 1 KB free. Converting in small rounds." },
                { tag: "free space unknown", free: 0, text: "" },
                { tag: "room for everything", free: 1e15, text: "" },
            ]
        }

        // Against the demonstration library's need: a line only when space is short, and nothing
        // drawn otherwise.
        function test_lowSpace(data) {
            scanned()
            for (const kind of [ThemeKind.Minimal, ThemeKind.Funky]) {
                const line = createTemporaryObject(lowSpaceComponent, stage,
                                                   { theme: Theme.make(kind, false), freeBytes: data.free })
                verify(line.need > 0)
                compare(line.visible, data.text !== "")
                compare(line.label.text, data.text)
                if (data.text !== "")
                    compare(findChild(line, "patch").visible, kind === ThemeKind.Funky)
            }
        }

        function test_scanningCount_data() {
            return [{ tag: "motion", reduce: false }, { tag: "reduce motion", reduce: true }]
        }

        // A new count rolls up from the last one on the roll spring; with reduce motion it jumps.
        function test_scanningCount(data) {
            const block = createTemporaryObject(scanningComponent, stage, { found: 3, reduceMotion: data.reduce })
            const count = block.countItem
            compare(count.text, "3")
            block.found = 9
            compare(count.text, data.reduce ? "9" : "3")
            tryCompare(count, "text", "9", 3000)
            compare(count.Accessible.name, "9 videos found so far")
            compare(findChild(block, "title").text, "Looking at your videos\u2026")
        }
    }

    Component {
        id: lowSpaceComponent
        LowSpaceLine { width: 340 }
    }
    Component {
        id: scanningComponent
        ScanningBlock { width: 340 }
    }
}
