import QtQuick
import QtTest
import Kobalin.UI

// What the window does not show at first is not made with it: a screen's place loads its type only
// when it is active, and the flap sheet is made after the first frame, or at once when it is asked
// for before.
Item {
    id: stage
    width: 1080
    height: 760

    Component {
        id: chromeMaker
        RootChrome { anchors.fill: parent }
    }

    Component {
        id: slotMaker
        ScreenLoader {
            active: false
            type: "ConvertingScreen"
        }
    }

    TestCase {
        name: "LazyParts"
        when: windowShown

        function cleanup() {
            AppModel.showSheet = false
        }

        function test_aScreenLoadsWhenActive() {
            const slot = createTemporaryObject(slotMaker, stage)
            compare(slot.sourceComponent, null)
            compare(slot.item, null)
            slot.active = true
            verify(slot.item !== null)
            verify(slot.sourceComponent !== null)
            verify(slot.item.wide !== undefined)
        }

        function test_theFlapSheetIsMadeAfterTheFirstFrame() {
            const chrome = createTemporaryObject(chromeMaker, stage)
            compare(findChild(chrome, "flapSheet"), null)
            tryVerify(() => findChild(chrome, "flapSheet") !== null, 5000)
            const flap = findChild(chrome, "flapSheet")
            compare(flap.isPresented, false)
            compare(flap.visible, false)
        }

        function test_theFlapSheetIsMadeAtOnceWhenAskedFor() {
            const chrome = createTemporaryObject(chromeMaker, stage)
            AppModel.showSheet = true
            const flap = findChild(chrome, "flapSheet")
            verify(flap !== null)
            compare(flap.isPresented, true)
            verify(flap.contentItem !== null)
        }
    }
}
