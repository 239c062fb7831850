import QtQuick
import QtTest
import Kobalin.UI

// The converting screen, the done screen with its list and the why content, over batches of the
// demonstration library (its fifth video is kept as failed).
Item {
    id: stage
    width: 1016
    height: 720

    Component {
        id: converting
        ConvertingScreen {
            width: stage.width
            height: stage.height
            leaveText: "You can close the window. It keeps going."
        }
    }
    Component {
        id: done
        DoneScreen {
            width: stage.width
            height: stage.height
        }
    }
    Component {
        id: row
        FinishedRow { width: 400 }
    }
    Component {
        id: why
        WhyContent { width: 372 }
    }

    TestCase {
        name: "ProgressScreens"
        when: windowShown

        function initTestCase() {
            AppModel.requestScan()
            tryCompare(AppModel, "scanState", AppModelEnums.ScanState.Done, 10000)
            verify(AppModel.summary.worthCount >= 6)
        }

        function cleanup() {
            AppModel.whyItem = null
            AppModel.confirmClear = false
            if (AppModel.hasBatch) {
                if (AppModel.isActive) {
                    tryCompare(AppModel, "isActive", false, 20000)
                }
                AppModel.requestCloseDone()
                tryCompare(AppModel, "scanState", AppModelEnums.ScanState.Done, 10000)
            }
        }

        // Starts a batch of the first `count` videos worth converting, the failed demo video among them.
        function startBatch(count) {
            const keys = AppModel.summary.worth.map(v => v.key)
            const failing = keys.filter(k => k.endsWith("/4.mov"))
            const others = keys.filter(k => !k.endsWith("/4.mov")).slice(0, count - failing.length)
            AppModel.openSheetKeys(failing.concat(others))
            AppModel.start()
            verify(AppModel.hasBatch)
        }

        function make(component, kind, values) {
            const properties = Object.assign({ theme: Theme.make(kind, false) }, values || {})
            const screen = createTemporaryObject(component, stage, properties)
            verify(screen)
            return screen
        }

        function test_pauseAndResume_data() {
            return [{ tag: "minimal", kind: ThemeKind.Minimal }, { tag: "funky", kind: ThemeKind.Funky }]
        }

        // The bar pauses and resumes; a user pause shows its status, no button and no finishing time.
        function test_pauseAndResume(data) {
            startBatch(6)
            const screen = make(converting, data.kind, { wide: true })
            const action = findChild(screen, "topBar").trailingItem
            compare(action.title, "Pause")
            compare(action.icon, BarAction.Pause)
            // The press lands in the same turn the batch is seen running, before it can end.
            let pressed = false
            tryVerify(() => {
                if (!pressed && AppModel.phase === AppModelEnums.Phase.Running) {
                    compare(findChild(screen, "finishText").text, "working out the time")
                    mouseClick(action)
                    pressed = true
                }
                return pressed
            }, 5000)
            compare(AppModel.phase, AppModelEnums.Phase.Paused)
            compare(AppModel.pauseReason, AppModelEnums.Pause.User)
            compare(action.title, "Resume")
            compare(action.icon, BarAction.Play)
            const status = findChild(screen, "status")
            tryVerify(() => status.visible && status.opacity === 1, 2000)
            compare(findChild(screen, "statusTitle").text, "Paused")
            verify(!findChild(screen, "clearButton").visible)
            compare(findChild(screen, "finishText").text, "")
            mouseClick(action)
            verify(AppModel.phase !== AppModelEnums.Phase.Paused)
            compare(action.title, "Pause")
            tryVerify(() => !status.visible, 2000)
        }

        // A batch that finished under the screen offers "Pause", which does nothing.
        function test_finishedBatchIgnoresPause() {
            startBatch(2)
            const screen = make(converting, ThemeKind.Minimal, { wide: true })
            tryCompare(AppModel, "phase", AppModelEnums.Phase.Finished, 20000)
            const action = findChild(screen, "topBar").trailingItem
            compare(action.title, "Pause")
            mouseClick(action)
            compare(AppModel.phase, AppModelEnums.Phase.Finished)
            verify(!findChild(screen, "status").visible)
            verify(!findChild(screen, "now").visible)
        }

        function test_finishedRows_data() {
            return [
                { tag: "one column", wide: false, rows: 2, more: "+ 4 more done" },
                { tag: "two columns", wide: true, rows: 6, more: "" },
            ]
        }

        // One column shows the two latest finished videos, two columns up to eight; the line counts the rest.
        function test_finishedRows(data) {
            startBatch(6)
            const screen = make(converting, ThemeKind.Minimal, { wide: data.wide })
            tryCompare(AppModel, "phase", AppModelEnums.Phase.Finished, 20000)
            const rows = findChild(screen, "finishedRows")
            const shown = () => Array.prototype.filter.call(rows.children, c => c.objectName === "finishedRow").length
            tryVerify(() => shown() === data.rows, 2000)
            const more = findChild(screen, "moreLine")
            compare(more.text, data.more)
            compare(more.visible, data.more !== "")
            verify(findChild(screen, "scroller").visible !== data.wide)
        }

        // A video finishing under the screen slides in at the top; the rows shown before keep
        // their place in the stack's order and move down to make room, on the felt spring.
        function test_finishedRowsMoveDown() {
            startBatch(6)
            const screen = make(converting, ThemeKind.Minimal, { wide: true })
            const rows = findChild(screen, "finishedRows")
            const shown = () => Array.prototype.filter.call(rows.children, c => c.objectName === "finishedRow")
                                     .sort((a, b) => a.y - b.y)
            tryVerify(() => shown().length > 0 && shown().length < 6, 20000)
            const first = shown()[shown().length - 1] // the oldest
            const firstId = first.item.id
            // Each later video lands above it: it ends last, below all the others, and it got
            // there through places between the rows' slots.
            let between = false
            tryVerify(() => {
                const now = shown()
                const slot = Math.round(first.y / first.height) * first.height
                if (Math.abs(first.y - slot) > 1)
                    between = true
                const above = now.slice(0, -1).reduce((sum, r) => sum + r.height, 0)
                return AppModel.phase === AppModelEnums.Phase.Finished && now.length === 6
                       && now[5] === first && first.y === above
            }, 30000)
            verify(between, "the first row moved down gradually")
            compare(first.item.id, firstId)
            verify(shown()[0].item.id !== firstId)
        }

        // The done screen: the failed video's notice opens its explanation; clearing asks first for
        // folder files and then says where the originals went.
        function test_doneScreen_data() {
            return [{ tag: "minimal", kind: ThemeKind.Minimal }, { tag: "funky", kind: ThemeKind.Funky }]
        }
        function test_doneScreen(data) {
            startBatch(3)
            tryCompare(AppModel, "phase", AppModelEnums.Phase.Finished, 20000)
            const screen = make(done, data.kind, { wide: true })
            compare(findChild(screen, "summaryLine").text, "2 videos converted in 1 min")
            const notice = findChild(screen, "keptNotice")
            verify(notice.visible)
            compare(notice.title, "1 kept as it was.")
            verify(notice.message.endsWith(" didn't pass the check. The original is untouched."))
            mouseClick(notice.whyButton)
            verify(AppModel.whyItem)
            compare(AppModel.whyItem.id, AppModel.failedItems[0].id)
            AppModel.whyItem = null

            compare(findChild(screen, "clearGuidance").text,
                    "2 new videos passed the check. Clear the originals to get the space back.")
            const clear = findChild(screen, "clearButton")
            verify(clear.visible && clear.enabled)
            verify(clear.title.startsWith("Clear 2 originals \u00B7 "))
            mouseClick(clear)
            tryCompare(AppModel, "confirmClear", true, 2000) // folder files: the in-app question
            compare(AppModel.unclearedCount, 2)
            AppModel.requestClearOriginals()
            tryCompare(AppModel, "unclearedCount", 0, 5000)
            verify(!clear.visible)
            const trash = findChild(screen, "trashGuidance")
            tryVerify(() => trash.visible, 2000)
            compare(trash.text, "The originals are in the Trash.")
            verify(findChild(screen, "emptyTrash").visible)

            mouseClick(findChild(screen, "doneButton"))
            tryCompare(AppModel, "hasBatch", false, 5000)
            compare(AppModel.route, AppModelEnums.Route.Home)
        }

        // The list leads with the failed video; only its row opens the explanation.
        function test_videoList() {
            startBatch(3)
            tryCompare(AppModel, "phase", AppModelEnums.Phase.Finished, 20000)
            const screen = make(done, ThemeKind.Minimal, { wide: true })
            waitForRendering(screen)
            const list = findChild(screen, "videoList")
            const rows = []
            for (let i = 0; i < list.contentItem.children[0].children.length; ++i) {
                const child = list.contentItem.children[0].children[i]
                if (child.objectName === "videoRow")
                    rows.push(child)
            }
            compare(rows.length, 3)
            compare(rows[0].item.id, AppModel.failedItems[0].id)
            verify(rows[1].item.savedBytes >= rows[2].item.savedBytes)
            mouseClick(rows[1])
            verify(!AppModel.whyItem)
            mouseClick(rows[0])
            verify(AppModel.whyItem)
            compare(AppModel.whyItem.id, rows[0].item.id)
        }

        // The narrow done screen has no list.
        function test_narrowDoneScreenHasNoList() {
            startBatch(2)
            tryCompare(AppModel, "phase", AppModelEnums.Phase.Finished, 20000)
            const screen = make(done, ThemeKind.Funky, { wide: false })
            verify(!findChild(screen, "columns").visible)
            verify(findChild(screen, "scroller").visible)
            verify(!findChild(screen, "videoList"))
            verify(findChild(screen, "doneButton").visible)
        }

        function test_rowLooks_data() {
            return [
                { tag: "minimal converted", kind: ThemeKind.Minimal, state: "done", status: "savedStatus" },
                { tag: "minimal kept", kind: ThemeKind.Minimal, state: "kept", status: "keptStatus" },
                { tag: "funky converted", kind: ThemeKind.Funky, state: "done", status: "savedStatus" },
                { tag: "funky kept", kind: ThemeKind.Funky, state: "kept", status: "keptStatus" },
            ]
        }

        // Minimal rows: a check or an empty ring, no thumbnail, a hairline; funky rows: a sewn button or a
        // stitched ring and a 38-point thumbnail.
        function test_rowLooks(data) {
            startBatch(3)
            tryCompare(AppModel, "phase", AppModelEnums.Phase.Finished, 20000)
            const item = AppModel.batchItems.find(i => i.state === data.state)
            const r = make(row, data.kind, { item: item, index: 2 })
            const funky = data.kind === ThemeKind.Funky
            compare(findChild(r, "check").visible, !funky)
            if (!funky)
                compare(findChild(r, "check").picked, data.state !== "kept")
            compare(findChild(r, "sewn").visible, funky && data.state !== "kept")
            compare(findChild(r, "ring").visible, funky && data.state === "kept")
            compare(findChild(r, "thumb").active, funky)
            compare(findChild(r, "rule").visible, !funky)
            verify(findChild(r, data.status).visible)
            verify(r.height >= (funky ? 50 : 56))
            if (data.state === "kept")
                compare(findChild(r, "keptStatus").text, "kept as it was")
            else
                verify(findChild(r, "amount").text.match(/^\d+(\.\d)? (KB|MB|GB)$/))
        }

        // A long title keeps to one line and leaves the status its place behind 8 points of room.
        function test_longTitleStaysOnOneLine() {
            startBatch(2)
            tryCompare(AppModel, "phase", AppModelEnums.Phase.Finished, 20000)
            const item = AppModel.batchItems.find(i => i.state === "done")
            const r = make(row, ThemeKind.Minimal, { item: item, width: 160 })
            const title = findChild(r, "title")
            compare(title.lineCount, 1)
            const status = findChild(r, "savedStatus")
            verify(status.mapToItem(r, 0, 0).x >= title.mapToItem(r, 0, 0).x + title.width + 8)
            compare(status.mapToItem(r, status.width, 0).x, r.width)
        }

        function test_whyContent_data() {
            return [
                { tag: "with reason", reason: "its sound went missing", ending: "This one didn't pass (its sound went missing), so we kept the original exactly as it was." },
                { tag: "without reason", reason: "", ending: "This one didn't pass (the check), so we kept the original exactly as it was." },
            ]
        }
        function test_whyContent(data) {
            const w = make(why, ThemeKind.Minimal, { item: { title: "Beach", reason: data.reason } })
            waitForRendering(w)
            compare(findChild(w, "heading").text, "Why?")
            compare(findChild(w, "title").text, "Beach")
            const explanation = findChild(w, "explanation")
            verify(explanation.text.startsWith("We check every new video before touching the original"))
            verify(explanation.text.endsWith(data.ending))
            compare(explanation.lineSpacing, 3)
            verify(explanation.lineCount > 1)
            verify(w.implicitHeight >= explanation.y + explanation.implicitHeight)
        }
    }
}
