import QtQuick
import QtTest
import Kobalin.UI

// The sheets of the root chrome in the window: their sizes in desktop and phone windows, and the
// keyboard while they show.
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
    // A control outside the sheets that holds the keyboard before one opens.
    Item {
        id: behind
        objectName: "behind"
        width: 10
        height: 10
        activeFocusOnTab: true
    }

    TestCase {
        name: "Sheets"
        when: windowShown

        property Item root: null

        function initTestCase() {
            AppModel.requestScan()
            tryCompare(AppModel, "scanState", AppModelEnums.ScanState.Done, 10000)
            // A finished batch, for the why sheet.
            AppModel.openSheetKeys([AppModel.visibleItems[0].key])
            AppModel.route = AppModelEnums.Route.Converting
            AppModel.start()
            tryCompare(AppModel, "phase", AppModelEnums.Phase.Finished, 20000)
            AppModel.confirmClear = false
            AppModel.showSheet = false
        }

        function cleanupTestCase() {
            AppModel.requestCloseDone()
        }

        function init() {
            AppModel.route = AppModelEnums.Route.Pick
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

        function focusInside(container) {
            for (let item = stage.Window.activeFocusItem; item; item = item.parent)
                if (item === container)
                    return true
            return false
        }
        function focusName() {
            const item = stage.Window.activeFocusItem
            return item ? String(item.Accessible.name) : ""
        }

        function test_keyboard_data() {
            return [
                { tag: "settings", first: "Minimal", flag: "showSettings" },
                { tag: "compare", first: "Back", flag: "showCompare" },
                { tag: "why", first: "Close", flag: "whyItem" },
                { tag: "flap", first: "Looks the same", flag: "showSheet" },
                { tag: "phone flap", phone: true, first: "Looks the same", flag: "showSheet" },
            ]
        }

        // A sheet takes the keyboard on its first control, keeps it through any number of Tab and
        // Shift+Tab presses, and gives it back where it was when Escape closes it.
        function test_keyboard(data) {
            layout({ window: data.phone ? [440, 956] : [1080, 760], phone: data.phone })
            behind.forceActiveFocus()
            let container
            if (data.tag.endsWith("flap")) {
                AppModel.openSheetKeys([AppModel.visibleItems[0].key, AppModel.visibleItems[1].key])
                const flap = sheetNamed("flapSheet")
                container = flap.sheetItem
                compare(container.Accessible.role, Accessible.Dialog)
                compare(container.Accessible.name, "Convert 2 videos")
            } else {
                const sheet = open(data.tag)
                tryVerify(() => sheet.opened, 2000)
                container = sheet.contentItem
            }
            tryVerify(() => focusInside(container), 2000, "the sheet takes the keyboard")
            verify(focusName().startsWith(data.first), focusName() + " is the sheet's first control")
            for (let i = 0; i < 30; ++i) {
                keyClick(Qt.Key_Tab)
                verify(focusInside(container), "Tab " + (i + 1) + " leaves the sheet for " + stage.Window.activeFocusItem)
            }
            for (let i = 0; i < 5; ++i) {
                keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
                verify(focusInside(container), "Shift+Tab " + (i + 1) + " leaves the sheet")
            }
            keyClick(Qt.Key_Escape)
            tryVerify(() => !AppModel[data.flag], 2000, "Escape closes the sheet")
            compare(stage.Window.activeFocusItem, behind)
        }

        // A sheet opened from another goes back to the control that opened it when it closes.
        function test_keyboardBetweenSheets() {
            layout({ window: [1080, 760] })
            behind.forceActiveFocus()
            AppModel.openSheetKeys([AppModel.visibleItems[0].key])
            const flap = sheetNamed("flapSheet")
            const compareButton = findChild(flap.contentItem, "compare")
            tryVerify(() => focusInside(flap.sheetItem))
            compareButton.forceActiveFocus(Qt.TabFocusReason)
            const opener = stage.Window.activeFocusItem
            keyClick(Qt.Key_Space)
            const sheet = sheetNamed("compareSheet")
            tryVerify(() => sheet.opened, 2000)
            tryVerify(() => focusInside(sheet.contentItem), 2000)
            keyClick(Qt.Key_Tab)
            verify(focusInside(sheet.contentItem))
            keyClick(Qt.Key_Escape)
            tryVerify(() => !sheet.visible, 2000)
            verify(AppModel.showSheet)
            compare(stage.Window.activeFocusItem, opener)
            keyClick(Qt.Key_Escape)
            verify(!AppModel.showSheet)
            compare(stage.Window.activeFocusItem, behind)
        }
    }
}
