import QtQuick
import QtTest
import Kobalin.UI

Item {
    id: stage
    width: 500
    height: 200

    Component { id: stripComponent; ProgressStrip { width: 420 } }
    Component { id: batchComponent; MiniBatchBar { width: 300 } }

    TestCase {
        name: "ProgressStrip"
        when: windowShown

        function strip(properties) {
            return createTemporaryObject(stripComponent, stage, properties)
        }
        function needle(item) {
            return findChild(item, "needle")
        }

        function test_label_data() {
            return [
                { tag: "some", total: 7, done: 3, label: "3 of 7 done" },
                { tag: "empty", total: 0, done: 0, label: "0 of 0 done" },
                { tag: "past the end", total: 7, done: 9, label: "7 of 7 done" },
            ]
        }
        function test_label(data) {
            const item = strip({ total: data.total, done: data.done })
            compare(item.Accessible.name, data.label)
            compare(item.Accessible.role, Accessible.ProgressBar)
            compare(item.height, 44)
        }

        // The needle stands at the sewing point; a finished batch ends in the knot instead.
        function test_needle() {
            const item = strip({ total: 7, done: 3, showNeedle: true })
            const n = needle(item)
            verify(n.visible)
            compare(n.y, 4)
            fuzzyCompare(n.x, 10 + 12 * 400 / 28 + 12, 1e-6)
            item.finished = true
            verify(!n.visible)
            const empty = strip({ total: 0, done: 0, showNeedle: true })
            verify(needle(empty).visible)
            fuzzyCompare(needle(empty).x, 22, 1e-6)
        }

        // The needle bobs while running, not with reduce motion, and settles when it stops.
        function test_bob() {
            const item = strip({ total: 7, done: 3, showNeedle: true, running: true, reduceMotion: false })
            verify(item.bobbing)
            tryVerify(function() { return item.needleLift < -1 }, 2000)
            item.running = false
            tryCompare(item, "needleLift", 0, 1000)
            const still = strip({ total: 7, done: 3, showNeedle: true, running: true, reduceMotion: true })
            verify(!still.bobbing)
            wait(300)
            compare(still.needleLift, 0)
        }
    }

    TestCase {
        name: "MiniBatchBar"
        when: windowShown

        function test_partsAndLabel() {
            const bar = createTemporaryObject(batchComponent, stage, { total: 12, done: 3, kept: 1 })
            compare(bar.Accessible.name, "3 of 12 done")
            compare(bar.height, 26)
            compare(findChild(bar, "converted").width, 47)
            compare(findChild(bar, "kept").width, 22)
            compare(findChild(bar, "rest").width, 300 - 47 - 22 - 6)
            // A change of done springs there; a change of width does not.
            bar.done = 6
            verify(findChild(bar, "converted").width < 122)
            tryCompare(findChild(bar, "converted"), "width", 122, 2000)
            bar.width = 600
            compare(findChild(bar, "converted").width, 247)
        }

        // A batch of none shows only the rest, across the whole bar, drawn.
        function test_emptyBatchShowsTheRestWhole() {
            const bar = createTemporaryObject(batchComponent, stage, { total: 0, done: 0, kept: 0 })
            compare(bar.Accessible.name, "0 of 0 done")
            verify(!findChild(bar, "converted").visible)
            verify(!findChild(bar, "kept").visible)
            const rest = findChild(bar, "rest")
            compare(rest.width, 300)
            compare(rest.opacity, 1)
            waitForRendering(bar)
            const image = grabImage(bar)
            for (const x of [20, 150, 280])
                verify(Qt.colorEqual(image.pixel(x, 13), bar.theme.mini.segFree), "the rest is drawn at " + x)
        }
    }
}
