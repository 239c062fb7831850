import QtQuick
import QtTest
import Kobalin.UI
import Kobalin.Testing

// Drag-to-pick over the demonstration library's videos, with the mouse and with touch.
Item {
    id: stage
    width: 600
    height: 800

    Component {
        id: listComponent
        PickList {
            width: stage.width
            height: stage.height
        }
    }

    SignalSpy { id: haptics; target: Haptics; signalName: "performed" }

    TestCase {
        name: "PickList"
        when: windowShown

        readonly property int hold: 450 // past the 0.35 s hold
        property var list
        property var touches

        function initTestCase() {
            AppModel.requestScan()
            tryVerify(() => AppModel.scanState === AppModelEnums.ScanState.Done, 30000, "the demonstration scan ends")
            verify(AppModel.pickList.rowCount() > 12)
        }

        function init() {
            AppModel.filter = ""
            if (AppModel.limitBytes !== 200000000)
                AppModel.limitBytes = 200000000
            AppModel.sort = AppModel.sortOrders[0]
            AppModel.setRunKeys(AppModel.selection, false)
            list = createTemporaryObject(listComponent, stage, { theme: Theme.make(ThemeKind.Minimal, false) })
            waitForRendering(list)
            haptics.clear()
        }

        function key(row) {
            return AppModel.visibleItems[row].key
        }
        function keys(first, last) {
            const out = []
            for (let row = first; row <= last; ++row)
                out.push(key(row))
            return out
        }
        function picked() {
            return AppModel.selection.slice().sort()
        }
        // The middle of a row, in the list's coordinates.
        function at(row, dy) {
            const item = list.view.itemAtIndex(row)
            verify(item, "row " + row + " is laid out")
            return item.mapToItem(list, item.width / 2, item.height / 2 + (dy || 0))
        }

        function press(input, p) {
            if (input === "touch") {
                touches = touchEvent(list)
                touches.press(0, list, p.x, p.y).commit()
            } else {
                mousePress(list, p.x, p.y)
            }
        }
        function move(input, p) {
            if (input === "touch")
                touches.move(0, list, p.x, p.y).commit()
            else
                mouseMove(list, p.x, p.y, -1, Qt.LeftButton)
        }
        function release(input, p) {
            if (input === "touch")
                touches.release(0, list, p.x, p.y).commit()
            else
                mouseRelease(list, p.x, p.y)
        }
        // Press on `rows[0]`, hold, then move over every other row in turn.
        function run(input, rows) {
            press(input, at(rows[0]))
            wait(hold)
            move(input, at(rows[0], 3))
            for (let i = 1; i < rows.length; ++i)
                move(input, at(rows[i]))
        }

        function test_run_data() {
            return [
                { tag: "mouse, down", input: "mouse", rows: [2, 3, 5], picked: [2, 5] },
                { tag: "touch, down", input: "touch", rows: [2, 3, 5], picked: [2, 5] },
                { tag: "mouse, up", input: "mouse", rows: [6, 4, 3], picked: [3, 6] },
                { tag: "one row", input: "mouse", rows: [4, 4, 4], picked: [4, 4] },
                // Rows covered and left again keep what the run gave them.
                { tag: "reversing", input: "mouse", rows: [4, 6, 5, 2], picked: [2, 6] },
                { tag: "touch, reversing", input: "touch", rows: [4, 7, 1], picked: [1, 7] },
            ]
        }

        // A hold then a drag picks every row from the first one to the row under the pointer, with
        // one haptic at the first row, and the list does not scroll meanwhile.
        function test_run(data) {
            const contentY = list.view.contentY
            run(data.input, data.rows)
            verify(list.runArea.running)
            compare(list.runArea.startKey, key(data.rows[0]))
            compare(picked(), keys(data.picked[0], data.picked[1]).sort())
            compare(haptics.count, 1)
            compare(list.view.contentY, contentY)
            release(data.input, at(data.rows[data.rows.length - 1]))
            verify(!list.runArea.running)
            compare(list.runArea.startKey, "")
            verify(list.view.interactive)
        }

        // A run that begins on a picked row unpicks what it covers, whatever those rows were.
        function test_runFromPickedRowUnpicks() {
            AppModel.setRunKeys([key(3), key(5)], true)
            run("mouse", [3, 6])
            compare(list.runArea.picks, false)
            release("mouse", at(6))
            compare(picked(), [])
            AppModel.setRunKeys([key(5)], true)
            run("mouse", [4, 6])
            release("mouse", at(6))
            compare(picked(), keys(4, 6).sort())
        }

        function test_earlyMovement_data() {
            return [
                { tag: "still", dx: 0, dy: 0, runs: true },
                { tag: "7, 7 is within 10", dx: 7, dy: 7, runs: true },
                { tag: "8, 8 is beyond 10", dx: 8, dy: 8, runs: false },
                { tag: "11 down", dx: 0, dy: 11, runs: false },
            ]
        }

        // Moving more than 10 (as a straight distance) before the hold is over scrolls instead.
        function test_earlyMovement(data) {
            const start = at(3)
            mousePress(list, start.x, start.y)
            mouseMove(list, start.x + data.dx, start.y + data.dy, -1, Qt.LeftButton)
            wait(hold)
            const end = at(1)
            mouseMove(list, end.x, end.y, -1, Qt.LeftButton)
            mouseMove(list, end.x, end.y - 20, -1, Qt.LeftButton)
            compare(list.runArea.running, data.runs)
            compare(picked().length > 0, data.runs)
            compare(haptics.count, data.runs ? 1 : 0)
            mouseRelease(list, end.x, end.y - 20)
        }

        // Without a hold, dragging scrolls the list and picks nothing.
        function test_ordinaryDragScrolls() {
            const contentY = list.view.contentY
            const start = at(6)
            mousePress(list, start.x, start.y)
            for (let dy = 10; dy <= 200; dy += 10)
                mouseMove(list, start.x, start.y - dy, -1, Qt.LeftButton)
            mouseRelease(list, start.x, start.y - 200)
            verify(list.view.contentY > contentY)
            compare(picked(), [])
        }

        // A row's rectangle holds its top edge and not its bottom one: a point on the line between
        // two rows belongs to the lower one.
        function test_rowEdges() {
            const lower = list.view.itemAtIndex(4)
            const line = lower.mapToItem(list.runArea, 10, 0).y
            compare(list.runArea.keyAt(10, line), key(4))
            compare(list.runArea.keyAt(10, line - 0.01), key(3))
            compare(list.runArea.keyAt(-1, line), "")
            compare(list.runArea.keyAt(list.runArea.width, line), "")
        }

        // A hold below the last row does nothing until the pointer reaches a row.
        function test_holdBelowTheRows() {
            AppModel.filter = "whatsapp"
            waitForRendering(list)
            const rows = AppModel.visibleItems.length
            const last = list.view.itemAtIndex(rows - 1)
            const below = last.mapToItem(list, last.width / 2, last.height + 40)
            verify(below.y < list.height)
            mousePress(list, below.x, below.y)
            wait(hold)
            mouseMove(list, below.x, below.y - 10, -1, Qt.LeftButton)
            verify(list.runArea.running)
            compare(list.runArea.startKey, "")
            compare(haptics.count, 0)
            const top = at(0)
            mouseMove(list, top.x, top.y, -1, Qt.LeftButton)
            compare(list.runArea.startKey, key(0))
            compare(picked(), [key(0)])
            mouseRelease(list, top.x, top.y)
        }

        // The run keeps its first row by key: after a new order it runs from that row's new place.
        function test_reorderedMidRun() {
            run("mouse", [2, 3])
            const first = key(2)
            const before = picked()
            AppModel.sort = AppModel.sortOrders[1]
            const moved = AppModel.visibleItems.findIndex(v => v.key === first)
            verify(moved !== 2, "the new order moves the first row")
            waitForRendering(list)
            list.view.positionViewAtIndex(moved, ListView.Center)
            const target = moved > 3 ? moved - 3 : moved + 3
            move("mouse", at(target))
            compare(list.runArea.startKey, first)
            const span = keys(Math.min(moved, target), Math.max(moved, target))
            compare(picked(), Array.from(new Set(before.concat(span))).sort())
            release("mouse", at(target))
        }

        // When the first row leaves the list (its index now past the end), the run starts again
        // at the next row the pointer reaches.
        function test_firstRowGoneMidRun() {
            const far = AppModel.visibleItems.length - 2
            list.view.positionViewAtIndex(far, ListView.End)
            waitForRendering(list)
            const gone = key(far)
            verify(AppModel.visibleItems[far].origin !== "whatsapp")
            run("mouse", [far, far - 1])
            compare(picked(), [key(far - 1), gone].sort())
            AppModel.filter = "whatsapp"
            verify(AppModel.visibleItems.length < far)
            compare(list.runArea.startKey, "")
            list.view.positionViewAtBeginning()
            waitForRendering(list)
            move("mouse", at(1))
            compare(list.runArea.startKey, key(1))
            compare(haptics.count, 2)
            move("mouse", at(0))
            verify(AppModel.isSelected(key(0)) && AppModel.isSelected(key(1)))
            release("mouse", at(0))
        }

        // Applies each change to the videos under the list and lets the list lay itself out again.
        function change(steps) {
            for (const step of steps) {
                if (step.limit !== undefined)
                    AppModel.limitBytes = step.limit
                if (step.filter !== undefined)
                    AppModel.filter = step.filter
                tryVerify(() => AppModel.scanState === AppModelEnums.ScanState.Done, 30000, "the scan ends")
                waitForRendering(list)
            }
        }
        // Every row the list parked in its reuse pool is hidden and its pick mark announced as not
        // shown; every row it lays out shows.
        function verifyOnlyLaidOutRowsShow() {
            const rows = list.view.contentItem.children
            let parked = 0
            for (let i = 0; i < rows.length; ++i) {
                const row = rows[i]
                if (row.rowKey === undefined)
                    continue
                const laidOut = list.view.itemAtIndex(row.index) === row
                compare(row.visible, laidOut, row.rowKey + " at " + row.y)
                compare(A11y.describe(findChild(row, "pickButton")).invisible, !laidOut, row.rowKey + " announced")
                if (!laidOut)
                    ++parked
            }
            return parked
        }

        function test_runAfterTheListChanged_data() {
            return [
                { tag: "limit raised and lowered", steps: [{ limit: 1500000000 }, { limit: 200000000 }] },
                { tag: "filtered, limit raised and lowered",
                  steps: [{ filter: "whatsapp" }, { limit: 1500000000 }, { limit: 200000000 }, { filter: "" }] },
                { tag: "filtered to nothing and back", steps: [{ filter: "camera" }, { limit: 1500000000 },
                                                               { limit: 200000000 }, { filter: "" }] },
            ]
        }
        // After the videos under the list changed, rows left in the reuse pool keep their old places
        // and videos: they are hidden (neither drawn nor announced), and a run from the second row
        // to the fifth picks exactly those four. The list is shorter than the rows over 1.5 GB, so
        // rows leave it and come back.
        function test_runAfterTheListChanged(data) {
            list.height = 560
            waitForRendering(list)
            change(data.steps)
            AppModel.setRunKeys(AppModel.selection, false)
            waitForRendering(list)
            run("mouse", [1, 2, 3, 4])
            release("mouse", at(4))
            compare(picked(), keys(1, 4).sort())
            compare(haptics.count, 1)
            verify(verifyOnlyLaidOutRowsShow() > 0, "the change parked rows in the pool")
        }

        // A filter that leaves no video parks every row: none shows.
        function test_noRowShowsOverAnEmptyList() {
            AppModel.filter = "camera"
            AppModel.limitBytes = 100000000000
            waitForRendering(list)
            compare(AppModel.visibleItems.length, 0)
            verify(verifyOnlyLaidOutRowsShow() > 0)
            AppModel.limitBytes = 200000000
            tryVerify(() => AppModel.scanState === AppModelEnums.ScanState.Done, 30000, "the scan ends")
        }

        function test_holdWithoutAMove_data() {
            return [{ tag: "mouse", input: "mouse" }, { tag: "touch", input: "touch" }]
        }
        // A hold released where it began arms a run that never moves: nothing is picked, and the
        // row under it does not open its comparison; a click without the hold still opens it.
        function test_holdWithoutAMove(data) {
            AppModel.showCompare = false
            press(data.input, at(2))
            wait(hold)
            release(data.input, at(2))
            verify(!list.runArea.running)
            compare(picked(), [])
            verify(!AppModel.showCompare, "the held row did not open")
            compare(haptics.count, 0)
            if (data.input === "touch") {
                press(data.input, at(2))
                release(data.input, at(2))
            } else {
                mouseClick(list, at(2).x, at(2).y)
            }
            verify(AppModel.showCompare, "a click opens the row")
            AppModel.showCompare = false
        }

        // Rows scrolled into view reuse the ones that left it; each shows its own video's pick state
        // at once rather than animating from the state of the video it showed before.
        function test_reusedRowsShowTheirState() {
            const rows = AppModel.visibleItems.length
            AppModel.setRunKeys(keys(rows - 12, rows - 1), true)
            const view = list.view
            for (let y = view.contentY; y < view.contentHeight - view.height; y += 40)
                view.contentY = y
            for (let row = rows - 8; row < rows; ++row) {
                const item = list.view.itemAtIndex(row)
                if (!item)
                    continue
                const disc = findChild(item, "disc")
                compare(disc.mix, 1, "row " + row)
            }
            for (let y = view.contentY; y > view.originY; y -= 40)
                view.contentY = y
            view.contentY = view.originY
            compare(findChild(view.itemAtIndex(0), "disc").mix, 0)
        }

        // Frames drawn while scrolling repaint only what changed: the list scrolled frame by frame,
        // its rows reused on the way, draws what a list made at that position draws at once.
        function test_scrolledFramesMatchAFreshList_data() {
            return [{ tag: "minimal", kind: ThemeKind.Minimal }, { tag: "funky", kind: ThemeKind.Funky }]
        }
        function test_scrolledFramesMatchAFreshList(data) {
            const theme = Theme.make(data.kind, false)
            list.theme = theme
            AppModel.setRunKeys(keys(3, 9), true)
            const view = list.view
            const end = view.originY + view.contentHeight / 2
            for (let y = view.contentY; y < end; y += 37) {
                view.contentY = y
                grabImage(list)
            }
            const target = view.contentY
            const scrolled = grabImage(list)
            list.destroy()
            wait(0)
            const fresh = createTemporaryObject(listComponent, stage, { theme: theme })
            fresh.view.contentY = target
            waitForRendering(fresh)
            verify(scrolled.equals(grabImage(fresh)), "the scrolled list's last frame is as drawn afresh")
        }
    }
}
