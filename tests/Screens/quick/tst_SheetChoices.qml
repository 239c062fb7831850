import QtQuick
import QtTest
import Kobalin.UI

Item {
    id: stage
    width: 432
    height: 400

    Component {
        id: speedComponent
        SpeedChoice { width: stage.width }
    }
    Component {
        id: originalsComponent
        OriginalsRow { width: stage.width }
    }

    QtObject {
        id: phoneCopy
        readonly property string originalsTrash: "To Recently Deleted for 30 days"
        readonly property string originalsDelete: "Delete once the new copy passes the check"
        readonly property bool canChooseOriginals: false
    }

    SignalSpy { id: haptics; target: Haptics; signalName: "performed" }

    TestCase {
        name: "SheetChoices"
        when: windowShown

        function make(component, properties) {
            const item = createTemporaryObject(component, stage, properties)
            waitForRendering(item)
            haptics.clear()
            return item
        }

        function choiceItem(speeds, title) {
            const flow = findChild(speeds, "flow")
            for (let i = 0; i < flow.children.length; ++i)
                if (flow.children[i].title === title)
                    return flow.children[i]
            return null
        }

        function test_speed_data() {
            return [
                { tag: "minimal", kind: ThemeKind.Minimal },
                { tag: "funky", kind: ThemeKind.Funky },
            ]
        }

        // Each speed picked by a click is written and explained; picking it again changes
        // nothing but plays the haptic again.
        function test_speed(data) {
            const choice = make(speedComponent, { theme: Theme.make(data.kind, false) })
            const speeds = findChild(choice, "speeds")
            const detail = findChild(choice, "detail")
            const expected = [
                ["Balanced", "balanced", "Steady, with short rests"],
                ["Gentle", "gentle", "Slow and cool, only while charging"],
                ["Gentle", "gentle", "Slow and cool, only while charging"],
                ["Fast", "fast", "Full speed"],
            ]
            expected.forEach((step, n) => {
                const item = choiceItem(speeds, step[0])
                verify(item, step[0])
                mouseClick(item)
                compare(choice.speed, step[1])
                compare(detail.text, step[2])
                compare(haptics.count, n + 1)
                verify(item.on)
            })
        }

        // A speed set from outside shows at once, with its explanation.
        function test_speedFromOutside() {
            const choice = make(speedComponent, { theme: Theme.make(ThemeKind.Minimal, false) })
            compare(findChild(choice, "detail").text, "Full speed")
            choice.speed = "balanced"
            compare(findChild(choice, "detail").text, "Steady, with short rests")
            verify(choiceItem(findChild(choice, "speeds"), "Balanced").on)
            verify(!choiceItem(findChild(choice, "speeds"), "Fast").on)
            compare(haptics.count, 0)
        }

        function test_originals_data() {
            return [
                { tag: "minimal", kind: ThemeKind.Minimal },
                { tag: "funky", kind: ThemeKind.Funky },
            ]
        }

        // Where the person may choose: the header unfolds both choices with the current one
        // picked; picking the other writes it, changes the header at once and folds the list.
        function test_originals(data) {
            const row = make(originalsComponent, { theme: Theme.make(data.kind, false) })
            const header = findChild(row, "header")
            const current = findChild(row, "current")
            compare(current.text, AppModel.copy.originalsTrash)
            verify(findChild(row, "chevron").visible)
            compare(header.Accessible.description, "Shows the choices")
            verify(!findChild(row, "choices").visible)

            mouseClick(header)
            verify(row.open)
            tryVerify(() => findChild(row, "choices").height === findChild(row, "choices").implicitHeight
                            && findChild(row, "choices").height > 80)
            const trash = findChild(row, "choice_trash")
            const remove = findChild(row, "choice_deleteAfterCheck")
            verify(findChild(trash, "mark").picked)
            verify(!findChild(remove, "mark").picked)
            compare(remove.text, AppModel.copy.originalsDelete)

            mouseClick(remove)
            compare(row.originals, "deleteAfterCheck")
            compare(current.text, AppModel.copy.originalsDelete)
            verify(!row.open)
            tryVerify(() => !findChild(row, "choices").visible)
            tryCompare(findChild(row, "chevron"), "rotation", 0)
        }

        // Two header taps fold the list again and change nothing.
        function test_originalsHeaderTwice() {
            const row = make(originalsComponent, { theme: Theme.make(ThemeKind.Minimal, false), originals: "deleteAfterCheck" })
            const header = findChild(row, "header")
            mouseClick(header)
            verify(row.open)
            tryCompare(findChild(row, "chevron"), "rotation", 90)
            mouseClick(header)
            verify(!row.open)
            compare(row.originals, "deleteAfterCheck")
            tryVerify(() => !findChild(row, "choices").visible)
        }

        function test_phone_data() {
            return [
                { tag: "trash", originals: "trash", text: "To Recently Deleted for 30 days" },
                { tag: "delete", originals: "deleteAfterCheck", text: "Delete once the new copy passes the check" },
            ]
        }

        // Without a choice the header only says what happens: no chevron, no hint, never unfolds.
        function test_phone(data) {
            const row = make(originalsComponent, { theme: Theme.make(ThemeKind.Funky, false), copy: phoneCopy,
                                                   originals: data.originals })
            const header = findChild(row, "header")
            compare(findChild(row, "current").text, data.text)
            verify(!findChild(row, "chevron").visible)
            compare(header.Accessible.description, "")
            mouseClick(header)
            mouseClick(header)
            verify(!row.open)
            wait(400)
            verify(!findChild(row, "choices").visible)
            compare(row.originals, data.originals)
        }
    }
}
