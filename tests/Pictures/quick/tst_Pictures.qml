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
    }
}
