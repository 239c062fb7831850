import QtQuick
import QtTest
import Kobalin.UI

Item {
    id: stage
    width: 1080
    height: 760

    DesktopRootView {
        id: root
        anchors.fill: parent
    }

    TestCase {
        name: "Root"
        when: windowShown

        function settle() {
            const themed = findChild(root, "themed")
            tryVerify(() => !themed.fading, 5000)
            wait(700) // the route fades settle within 0.6 s
        }

        // The mean colour of a 40 × 40 patch (the felt has a texture).
        function colourAt(x, y) {
            const image = grabImage(stage)
            let r = 0, g = 0, b = 0, n = 0
            for (let dx = 0; dx < 40; dx += 4)
                for (let dy = 0; dy < 40; dy += 4) {
                    const c = image.pixel(x + dx, y + dy)
                    r += c.r; g += c.g; b += c.b; ++n
                }
            return Qt.rgba(r / n, g / n, b / n, 1)
        }

        function sameColour(actual, expected, where, tolerance) {
            const e = Qt.color(expected)
            const t = tolerance || 0.01
            verify(Math.abs(actual.r - e.r) < t && Math.abs(actual.g - e.g) < t && Math.abs(actual.b - e.b) < t,
                   where + ": " + actual + " is not " + expected)
        }

        function runBatch() {
            AppModel.route = AppModelEnums.Route.Pick
            AppModel.openSheetKeys([AppModel.visibleItems[0].key, AppModel.visibleItems[1].key])
            AppModel.route = AppModelEnums.Route.Converting
            AppModel.start()
            tryCompare(AppModel, "phase", AppModelEnums.Phase.Finished, 20000)
        }

        function initTestCase() {
            AppModel.requestScan()
            tryCompare(AppModel, "scanState", AppModelEnums.ScanState.Done, 10000)
            verify(AppModel.summary.worthCount > 0)
        }

        function cleanup() {
            AppModel.showSettings = false
            AppModel.showCompare = false
            AppModel.whyItem = null
            AppModel.confirmClear = false
            AppModel.theme = ThemeKind.Minimal
            AppModel.route = AppModelEnums.Route.Home
            settle()
        }

        // Each route's background; the minimal look gives the right-hand pane of home and pick the
        // pick tint, the funky look keeps one colour.
        function test_tints_data() {
            return [
                { tag: "minimal home", kind: ThemeKind.Minimal, route: AppModelEnums.Route.Home, left: "#e7efe4", right: "#f4eee3" },
                { tag: "minimal pick", kind: ThemeKind.Minimal, route: AppModelEnums.Route.Pick, left: "#e7efe4", right: "#f4eee3" },
                { tag: "minimal permission", kind: ThemeKind.Minimal, route: AppModelEnums.Route.Permission, left: "#e7efe4", right: "#e7efe4" },
                // Above the footnote and the actions at the foot of these screens.
                { tag: "minimal converting", kind: ThemeKind.Minimal, route: AppModelEnums.Route.Converting, left: "#e4edf4", right: "#e4edf4", y: 560 },
                { tag: "minimal done", kind: ThemeKind.Minimal, route: AppModelEnums.Route.Done, left: "#f6e8e7", right: "#f6e8e7", y: 560 },
                { tag: "funky home", kind: ThemeKind.Funky, route: AppModelEnums.Route.Home, left: "#f4ecdc", right: "#f4ecdc" },
                { tag: "funky converting", kind: ThemeKind.Funky, route: AppModelEnums.Route.Converting, left: "#f4ecdc", right: "#f4ecdc", y: 560 },
                { tag: "funky done", kind: ThemeKind.Funky, route: AppModelEnums.Route.Done, left: "#f4ecdc", right: "#f4ecdc", y: 560 },
            ]
        }
        function test_tints(data) {
            AppModel.theme = data.kind
            AppModel.route = data.route
            settle()
            // The felt of the funky look is oat under its texture.
            const tolerance = data.kind === ThemeKind.Funky ? 0.03 : 0.01
            const y = data.y || 680
            sameColour(colourAt(200, y), data.left, "left", tolerance)
            // On home and pick the right pane shows between the pick screen's sort menu and list.
            const columns = data.route === AppModelEnums.Route.Home || data.route === AppModelEnums.Route.Pick
            const right = columns ? colourAt(960, 150) : colourAt(900, y)
            sameColour(right, data.right, "right", tolerance)
            if (data.kind === ThemeKind.Funky && !columns) // one felt across the window, no second pane
                sameColour(right, colourAt(200, y), "right against left", 0.015)
            // The strip ends at 428 points.
            if (data.left !== data.right) {
                sameColour(grabImage(stage).pixel(427, 700), data.left, "last point of the left column")
                sameColour(grabImage(stage).pixel(428, 700), data.right, "first point of the right pane")
            }
        }

        // A change of look fades the old look out over fresh content in the new one.
        function test_lookChangeRebuildsTheContent() {
            const themed = findChild(root, "themed")
            const before = themed.item
            AppModel.theme = ThemeKind.Funky
            tryVerify(() => themed.fading, 1000)
            tryVerify(() => !themed.fading, 5000)
            compare(Theme.kind, ThemeKind.Funky)
            verify(themed.item !== before)
            verify(themed.item !== null)
        }

        function test_emptyListWhileNothingIsWorthConverting() {
            const list = findChild(root, "emptyList")
            verify(!list.visible)
            AppModel.limitBytes = 1000000000000 // nothing is this big
            settle()
            verify(list.visible)
            compare(findChild(list, "emptyTitle").text, "No big videos to convert here.")
            AppModel.requestScan()
            compare(findChild(list, "emptyTitle").text, "Looking at your videos…")
            tryCompare(AppModel, "scanState", AppModelEnums.ScanState.Done, 10000)
            AppModel.limitBytes = 200000000
            tryVerify(() => !list.visible, 2000)
        }

        // A quality chosen on the compare screen opened from the pick list opens the sheet for that
        // one video; chosen from the sheet, it only changes the sheet's quality.
        function test_aComparedQualityGoesIntoTheSheet() {
            const chrome = findChild(root, "rootChrome")
            const first = AppModel.visibleItems[0].key
            const second = AppModel.visibleItems[1].key

            AppModel.openCompareKey(first, false)
            chrome.useQuality("smallest", false)
            compare(AppModel.showCompare, false)
            verify(AppModel.showSheet)
            compare(AppModel.sheetItems.map(v => v.key), [first])
            compare(AppModel.sheetSettings.quality, "smallest")

            AppModel.openSheetKeys([first, second])
            AppModel.openCompareKey(second, true)
            chrome.useQuality("smaller", true)
            compare(AppModel.showCompare, false)
            compare(AppModel.sheetItems.map(v => v.key), [first, second])
            compare(AppModel.sheetSettings.quality, "smaller")
            AppModel.showSheet = false
        }

        // The finished batch moves the converting screen to the done screen, which asks once to
        // clear the folder originals; "Not now" closes the question, the destructive button clears.
        function test_theBatchFinishesIntoTheClearingQuestion() {
            runBatch()
            tryCompare(AppModel, "route", AppModelEnums.Route.Done, 5000)
            tryCompare(AppModel, "confirmClear", true, 5000)
            const dialog = findChild(root, "clearDialog")
            tryVerify(() => dialog.opened, 2000)
            verify(dialog.height > dialog.contentItem.implicitHeight) // the panel holds its texts and buttons
            verify(AppModel.unclearedCount > 0)

            const why = findChild(root, "whySheet")
            AppModel.whyItem = AppModel.batchItems[0].id
            tryVerify(() => why.visible, 2000)
            compare(why.width, 420)
            // The sheet explains the item it was opened for.
            const whyTitle = findChild(why.contentItem, "title")
            verify(whyTitle)
            compare(whyTitle.text, AppModel.batchItems[0].title)
            AppModel.whyItem = null

            AppModel.route = AppModelEnums.Route.Home // leaving the done screen closes the question
            compare(AppModel.confirmClear, false)
            AppModel.route = AppModelEnums.Route.Done
            compare(AppModel.confirmClear, false) // asked once per batch
            AppModel.confirmClear = true
            tryVerify(() => dialog.opened, 2000)
            mouseClick(findChild(dialog.contentItem, "questionConfirm"))
            tryCompare(AppModel, "unclearedCount", 0, 5000)
            compare(AppModel.confirmClear, false)
            AppModel.requestCloseDone()
            tryCompare(AppModel, "hasBatch", false)
        }

        function test_aBatchFinishedElsewhereLeavesTheRouteAlone() {
            runBatch()
            tryCompare(AppModel, "route", AppModelEnums.Route.Done, 5000)
            AppModel.confirmClear = false
            AppModel.requestCloseDone()
            tryCompare(AppModel, "scanState", AppModelEnums.ScanState.Done, 10000)
            AppModel.route = AppModelEnums.Route.Pick
            AppModel.openSheetKeys([AppModel.visibleItems[0].key])
            AppModel.start()
            AppModel.route = AppModelEnums.Route.Pick
            tryCompare(AppModel, "phase", AppModelEnums.Phase.Finished, 20000)
            wait(100)
            compare(AppModel.route, AppModelEnums.Route.Pick)
            AppModel.requestCloseDone()
        }
    }
}
