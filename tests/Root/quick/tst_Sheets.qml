import QtQuick
import QtTest
import Kobalin.UI

// The sheets of the root chrome in the window: their sizes in desktop and phone windows.
Item {
    id: stage
    width: 1080
    height: 760

    Component {
        id: desktop
        DesktopRootView { anchors.fill: parent }
    }
    Component {
        id: phone
        PhoneRootView { anchors.fill: parent }
    }
    TestCase {
        name: "Sheets"
        when: windowShown

        property Item root: null

        function initTestCase() {
            AppModel.requestScan()
            tryCompare(AppModel, "scanState", AppModel.ScanState.Done, 10000)
            // A finished batch, for the why sheet.
            AppModel.openSheetKeys([AppModel.visibleItems[0].key])
            AppModel.route = AppModel.Route.Converting
            AppModel.start()
            tryCompare(AppModel, "phase", AppModel.Phase.Finished, 20000)
            AppModel.confirmClear = false
            AppModel.showSheet = false
        }

        function cleanupTestCase() {
            AppModel.requestCloseDone()
        }

        function init() {
            AppModel.route = AppModel.Route.Pick
        }

        function cleanup() {
            AppModel.showSettings = false
            AppModel.showCompare = false
            AppModel.whyItem = null
            AppModel.showSheet = false
            AppModel.confirmClear = false
            stage.width = 1080
            stage.height = 760
            wait(50)
        }

        function layout(data) {
            stage.width = data.window[0]
            stage.height = data.window[1]
            tryVerify(() => stage.Window.width === data.window[0] && stage.Window.height === data.window[1], 2000,
                      "the window takes the stage's size")
            root = createTemporaryObject(data.phone ? phone : desktop, stage)
            return root
        }

        function sheetNamed(name) {
            const sheet = findChild(root, name)
            verify(sheet, name)
            return sheet
        }

        function open(which) {
            switch (which) {
            case "settings": AppModel.showSettings = true; return sheetNamed("settingsSheet")
            case "compare": AppModel.openCompareKey(AppModel.visibleItems[0].key, false); return sheetNamed("compareSheet")
            case "why": AppModel.whyItem = AppModel.batchItems[0].id; return sheetNamed("whySheet")
            }
        }

        // The rectangle of an item in the window.
        function box(item) {
            const p = item.mapToItem(null, 0, 0)
            return { x: p.x, y: p.y, width: item.width, height: item.height }
        }
        function within(item, outer, what) {
            const b = box(item)
            verify(b.width > 0 && b.height > 0, what + " has a size")
            verify(b.x >= outer.x - 0.01 && b.y >= outer.y - 0.01 && b.x + b.width <= outer.x + outer.width + 0.01
                   && b.y + b.height <= outer.y + outer.height + 0.01,
                   what + " " + JSON.stringify(b) + " lies within " + JSON.stringify(outer))
        }

        function test_sizes_data() {
            return [
                { tag: "desktop window", window: [1080, 760], settings: [480, 640], compare: [720, 760], why: 420 },
                { tag: "smallest desktop window", window: [940, 680], settings: [480, 640], compare: [720, 648], why: 420 },
                { tag: "phone", phone: true, window: [440, 956], settings: [440, 640], compare: [440, 760], why: 440 },
                { tag: "short phone", phone: true, window: [440, 620], settings: [440, 588], compare: [440, 588], why: 440 },
            ]
        }

        // Each sheet takes its own size where the window has room for it and fits the window less
        // a margin where it has not; on the phone the sheets span the window's width. The compare
        // screen at its full height shows its way back, its title and its main button without
        // scrolling.
        function test_sizes(data) {
            layout(data)
            const window = { x: 0, y: 0, width: data.window[0], height: data.window[1] }
            for (const which of ["settings", "compare", "why"]) {
                const sheet = open(which)
                tryVerify(() => sheet.opened, 2000, which)
                const size = data[which]
                if (which === "why") {
                    compare(sheet.width, size, which)
                } else {
                    compare(sheet.width, size[0], which)
                    compare(sheet.height, size[1], which)
                }
                within(sheet.contentItem, window, which)

                if (which === "settings")
                    within(findChild(sheet.contentItem, "heading"), box(sheet.contentItem), "the settings' heading")
                if (which === "compare") {
                    const inSheet = box(sheet.contentItem)
                    within(findChild(sheet.contentItem, "topBar"), inSheet, "the top bar")
                    verify(findChild(sheet.contentItem, "compareVideo").height >= 220)
                    if (sheet.height >= 760)
                        within(findChild(sheet.contentItem, "useButton"), inSheet, "the main button")
                }
                keyClick(Qt.Key_Escape)
                tryVerify(() => !sheet.visible, 2000, which + " closes on Escape")
            }

            // Without a video the compare sheet has no frame.
            AppModel.compareItem = null
            AppModel.showCompare = true
            const empty = sheetNamed("compareSheet")
            tryVerify(() => empty.visible, 2000)
            compare(empty.width, 0)
            compare(empty.height, 0)
        }
    }
}
