import QtQuick
import QtTest
import Kobalin.UI

Item {
    id: stage
    width: 600
    height: 700

    // What lies under the sheet: counts the clicks that reach it.
    MouseArea {
        id: below
        anchors.fill: parent
        property int clicks: 0
        onClicked: ++clicks
    }
    // Two controls under the sheet that count the keys they get, as the screens' chips would act
    // on them.
    Row {
        Repeater {
            id: behind
            model: 2
            Item {
                required property int index
                objectName: "behind" + index
                width: 40
                height: 40
                activeFocusOnTab: true
                property int keys: 0
                Keys.onPressed: ++keys
            }
        }
    }

    Component {
        id: sheetComponent
        FlapSheet {
            anchors.fill: parent
            maxWidth: 480
        }
    }
    Component {
        id: block
        Rectangle {
            property appTheme theme
            implicitWidth: 200
            implicitHeight: 300
            color: "#808080"
        }
    }
    Component {
        id: controls
        Column {
            property appTheme theme
            Repeater {
                model: ["first", "second", "third"]
                Item {
                    required property string modelData
                    objectName: modelData
                    width: 200
                    height: 44
                    activeFocusOnTab: true
                }
            }
        }
    }
    Component {
        id: tallBlock
        Rectangle {
            implicitWidth: 200
            implicitHeight: 2000
            color: "#808080"
        }
    }

    TestCase {
        name: "FlapSheet"
        when: windowShown

        function make(kind, properties) {
            const values = Object.assign({ theme: Theme.make(kind, false), content: block, isPresented: true,
                                           reduceMotion: false }, properties || {})
            const sheet = createTemporaryObject(sheetComponent, stage, values)
            below.clicks = 0
            return sheet
        }

        // The sheet at rest, shown: its bottom on the window's bottom edge.
        function settled(sheet) {
            tryVerify(() => Math.abs(sheet.sheetItem.y + sheet.sheetItem.height - stage.height) < 0.01
                            && sheet.drag === 0, 3000)
        }

        function handlePoint(sheet) {
            const handle = sheet.handleItem
            return handle.mapToItem(stage, handle.width / 2 - 60, 12)
        }

        function test_release_data() {
            return [
                { tag: "at the threshold it stays", path: [40, 90, 110], open: true },
                { tag: "past it it closes", path: [40, 90, 112], open: false },
                { tag: "far past it", path: [300], open: false },
                { tag: "down past it and back", path: [200, 60], open: true },
                { tag: "sideways", path: [-5, 3], across: 80, open: true },
            ]
        }

        // The sheet follows every downward step of the drag; letting go closes it only past
        // 110 points, and the sheet springs back to rest either way.
        function test_release(data) {
            for (const kind of [ThemeKind.Minimal, ThemeKind.Funky]) {
                const sheet = make(kind)
                settled(sheet)
                const rest = sheet.sheetItem.y
                const p = handlePoint(sheet)
                const across = data.across || 0
                mousePress(stage, p.x, p.y)
                for (const dy of data.path) {
                    mouseMove(stage, p.x + across, p.y + dy)
                    compare(sheet.drag, Math.max(0, dy), "drag at " + dy)
                    compare(sheet.sheetItem.y, rest + Math.max(0, dy))
                }
                const last = data.path[data.path.length - 1]
                mouseRelease(stage, p.x + across, p.y + last)
                compare(sheet.isPresented, data.open, kind)
                tryCompare(sheet, "drag", 0, 3000)
                if (data.open)
                    settled(sheet)
                else
                    tryVerify(() => !sheet.visible, 3000)
                compare(below.clicks, 0)
                sheet.destroy()
            }
        }

        // Upward movement never lifts the sheet above its resting place.
        function test_upwards() {
            const sheet = make(ThemeKind.Minimal)
            settled(sheet)
            const rest = sheet.sheetItem.y
            const p = handlePoint(sheet)
            mousePress(stage, p.x, p.y)
            for (const dy of [-20, -60, 30, -15, 45, -100]) {
                mouseMove(stage, p.x, p.y + dy)
                compare(sheet.drag, Math.max(0, dy))
                verify(sheet.sheetItem.y >= rest)
            }
            mouseRelease(stage, p.x, p.y - 100)
            verify(sheet.isPresented)
        }

        // Movements under 10 points and taps on the handle are no drag; dragging inside the
        // content never moves the sheet.
        function test_notDrags() {
            const sheet = make(ThemeKind.Funky)
            settled(sheet)
            const p = handlePoint(sheet)
            mousePress(stage, p.x, p.y)
            mouseMove(stage, p.x + 5, p.y + 8)
            compare(sheet.drag, 0)
            mouseRelease(stage, p.x + 5, p.y + 8)
            mouseClick(stage, p.x, p.y)
            verify(sheet.isPresented)

            const content = sheet.contentItem
            const c = content.mapToItem(stage, content.width / 2, 40)
            mousePress(stage, c.x, c.y)
            for (const dy of [20, 80, 200])
                mouseMove(stage, c.x, c.y + dy)
            compare(sheet.drag, 0)
            mouseRelease(stage, c.x, c.y + 200)
            verify(sheet.isPresented)
            compare(below.clicks, 0)
        }

        // A tap on the dimmed screen closes the sheet; the screen under it gets nothing, then or
        // once the sheet has gone, when its clicks pass straight through.
        function test_scrim() {
            const sheet = make(ThemeKind.Minimal)
            settled(sheet)
            const scrim = findChild(sheet, "scrim")
            compare(scrim.Accessible.role, Accessible.Button)
            compare(scrim.Accessible.name, "Close")
            verify(findChild(sheet, "grabber").Accessible.ignored)
            mouseClick(stage, 20, 20)
            verify(!sheet.isPresented)
            compare(below.clicks, 0)
            tryVerify(() => !sheet.visible, 3000)
            mouseClick(stage, 20, 20)
            compare(below.clicks, 1)
        }

        function test_fit_data() {
            return [
                { tag: "fits", content: block, scrolls: false },
                { tag: "too tall", content: tallBlock, scrolls: true },
            ]
        }

        // Content that fits shows as it is; taller content scrolls in the room the window gives.
        function test_fit(data) {
            const sheet = make(ThemeKind.Minimal, { content: data.content })
            settled(sheet)
            compare(sheet.scrolls, data.scrolls)
            const scroller = findChild(sheet, "scroller")
            compare(scroller.interactive, data.scrolls)
            if (data.scrolls) {
                compare(sheet.sheetItem.height, stage.height)
                verify(scroller.contentHeight > scroller.height)
            } else {
                // 24 of grabber, 10 above the content and 22 under it.
                compare(sheet.sheetItem.height, 24 + 10 + 300 + 22)
                compare(sheet.contentItem.width, 480 - 2 * 24)
            }
        }

        function test_width_data() {
            return [
                { tag: "narrower than the window", maxWidth: 480, width: 480 },
                { tag: "wider than the window", maxWidth: 5000, width: 600 },
                { tag: "no limit", maxWidth: Infinity, width: 600 },
            ]
        }

        // The sheet takes at most its maximum width, centred; the funky flap is 74 high at every
        // width.
        function test_width(data) {
            const sheet = make(ThemeKind.Funky, { maxWidth: data.maxWidth })
            settled(sheet)
            compare(sheet.sheetItem.width, data.width)
            compare(sheet.sheetItem.x, (stage.width - data.width) / 2)
            const flap = findChild(sheet, "flap")
            compare(flap.height, 74)
            compare(flap.width, data.width)
            compare(sheet.handleItem.height, 74)
            compare(sheet.contentItem.width, data.width - 2 * 20)
        }

        // Each showing drops the funky button from 40 to 48 below the flap's top, after a short
        // wait; with reduce motion it stands at 48 at once.
        function test_buttonDrop() {
            const sheet = make(ThemeKind.Funky, { isPresented: false })
            const button = findChild(sheet, "flapButton")
            for (let showing = 0; showing < 2; ++showing) {
                sheet.isPresented = true
                verify(!sheet.bounced)
                compare(button.y, 40)
                tryVerify(() => sheet.bounced, 3000)
                tryCompare(button, "y", 48, 3000)
                sheet.isPresented = false
                tryVerify(() => !sheet.visible, 3000)
            }
            sheet.reduceMotion = true
            sheet.isPresented = true
            compare(button.y, 48)
        }

        // With reduce motion the sheet fades in and out where it rests; the drag still springs
        // back.
        function test_reduceMotion() {
            const sheet = make(ThemeKind.Minimal, { isPresented: false, reduceMotion: true })
            sheet.isPresented = true
            const rest = stage.height - sheet.sheetItem.height
            compare(sheet.sheetItem.y, rest)
            verify(sheet.sheetItem.opacity < 1)
            tryCompare(sheet.sheetItem, "opacity", 1, 3000)
            const p = handlePoint(sheet)
            mousePress(stage, p.x, p.y)
            mouseMove(stage, p.x, p.y + 60)
            mouseRelease(stage, p.x, p.y + 60)
            verify(sheet.drag > 0)
            tryCompare(sheet, "drag", 0, 3000)
            sheet.isPresented = false
            compare(sheet.sheetItem.y, rest)
            tryVerify(() => !sheet.visible, 3000)
        }

        function focusName() {
            const item = stage.Window.activeFocusItem
            return item ? item.objectName : ""
        }

        // The shown sheet holds the keyboard: it starts on the first control, Tab and Shift+Tab go
        // round the sheet's controls and never reach those behind it, and Escape closes the sheet
        // and gives the focus back where it was.
        function test_keyboard() {
            const chip = behind.itemAt(1)
            chip.forceActiveFocus()
            const sheet = make(ThemeKind.Minimal, { content: controls, isPresented: false })
            sheet.isPresented = true
            tryCompare(stage.Window, "activeFocusItem", findChild(sheet.contentItem, "first"))
            const forward = []
            for (let i = 0; i < 4; ++i) {
                keyClick(Qt.Key_Tab)
                forward.push(focusName())
            }
            compare(forward, ["second", "third", "first", "second"])
            const backward = []
            for (let i = 0; i < 3; ++i) {
                keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
                backward.push(focusName())
            }
            compare(backward, ["first", "third", "second"])
            keyClick(Qt.Key_Space)
            compare(chip.keys + behind.itemAt(0).keys, 0, "no key reaches the controls behind the sheet")

            keyClick(Qt.Key_Escape)
            verify(!sheet.isPresented)
            compare(stage.Window.activeFocusItem, chip)
            tryVerify(() => !sheet.visible, 3000)
            keyClick(Qt.Key_Escape) // closed, the sheet leaves Escape alone
            compare(chip.keys, 1)
        }

        // A sheet without controls takes the keyboard itself, so that Escape still closes it; a sheet
        // closed by a tap gives the focus back too.
        function test_keyboardWithoutControls() {
            const chip = behind.itemAt(0)
            chip.forceActiveFocus()
            const sheet = make(ThemeKind.Funky, { isPresented: false })
            sheet.isPresented = true
            tryVerify(() => sheet.activeFocus)
            keyClick(Qt.Key_Tab)
            verify(sheet.activeFocus)
            mouseClick(stage, 20, 20)
            verify(!sheet.isPresented)
            compare(stage.Window.activeFocusItem, chip)

            sheet.isPresented = true
            tryVerify(() => sheet.activeFocus)
            keyClick(Qt.Key_Escape)
            verify(!sheet.isPresented)
            compare(stage.Window.activeFocusItem, chip)
            compare(chip.keys, 0)
        }

        // Assistive technology finds the shown sheet as a dialog named by its title.
        function test_dialog() {
            const sheet = make(ThemeKind.Minimal, { title: "Convert 2 videos" })
            compare(sheet.sheetItem.Accessible.role, Accessible.Dialog)
            compare(sheet.sheetItem.Accessible.name, "Convert 2 videos")
            verify(!sheet.sheetItem.Accessible.ignored)
            sheet.isPresented = false
            verify(sheet.sheetItem.Accessible.ignored)
        }

        // Closed, the sheet draws nothing and takes nothing.
        function test_closed() {
            const sheet = make(ThemeKind.Funky, { isPresented: false })
            verify(!sheet.visible)
            mouseClick(stage, stage.width / 2, stage.height - 20)
            mouseClick(stage, 20, 20)
            compare(below.clicks, 2)
        }
    }
}
