import QtQuick
import QtTest
import Kobalin.UI

Rectangle {
    id: stage
    width: 480
    height: 260
    color: "white"

    BagPicture {
        id: bag
        totalBytes: 500e9
        freeBytes: 150e9
        canFreeBytes: 10e9
        otherVideoBytes: 40e9
        theme: Theme.make(ThemeKind.Funky, false)
        Component.onCompleted: finishEntrance()
    }

    FillingPouch {
        id: filling
        x: 340
        y: 10
        theme: Theme.make(ThemeKind.Funky, false)
    }

    TestCase {
        name: "Pictures"
        when: windowShown

        function test_bagIsOneSpokenElement() {
            compare(bag.Accessible.role, Accessible.Graphic)
            compare(bag.Accessible.name, "Can free 10.0 GB. Other videos 40.0 GB. 150.0 GB free.")
            compare(bag.width, 320)
            compare(bag.height, 196)
        }

        function test_bagSettlesSwollenWithThePouchInPlace() {
            compare(bag.lift, 1)
            compare(bag.breath, 1)
            const sack = bag.children[0]
            compare(sack.transform[0].xScale, 1.012)
            compare(sack.transform[0].origin.y, 196)
            const pouch = bag.children[2]
            compare(pouch.opacity, 1)
            compare(pouch.transform[0].xScale, bag.pouchScale)
            compare(pouch.transform[1].y, 0)
        }

        // The darker rose fills the body from its bottom (y 100) up to 100 − 60 × fill.
        function test_fillRisesClampedInsideTheBody() {
            const grabAt = fill => {
                filling.fill = fill
                tryCompare(filling, "shownFill", fill)
                wait(20)
                return grabImage(filling)
            }
            const empty = grabAt(0)
            const rows = [
                { fill: 0.5, filled: [95, 75], clear: [65, 58] },
                { fill: 1.7, filled: [95, 70, 50], clear: [] },
                { fill: -0.3, filled: [], clear: [95, 70, 58] },
            ]
            for (const row of rows) {
                const image = grabAt(row.fill)
                for (const y of row.filled)
                    verify(empty.pixel(30, y).g - image.pixel(30, y).g > 0.04, "filled at " + y + " for " + row.fill)
                for (const y of row.clear)
                    verify(Math.abs(empty.pixel(30, y).g - image.pixel(30, y).g) < 0.01, "clear at " + y + " for " + row.fill)
            }
            compare(filling.neckScale, 0.85)
        }
    }
}
