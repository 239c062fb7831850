import QtQuick
import QtTest
import Kobalin.UI

// What the window does not show at first is not made with it: a route's screen is made only while
// its route shows, and the flap sheet is made after the first frame, or at once when it is asked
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
        id: desktopScreens
        DesktopScreens { anchors.fill: parent }
    }
    Component {
        id: phoneScreens
        PhoneScreens { width: 440; height: 760 }
    }

    TestCase {
        name: "LazyParts"
        when: windowShown

        function cleanup() {
            AppModel.showSheet = false
            AppModel.route = AppModelEnums.Route.Home
        }

        // The converting screen is made as its route shows, with the layout's values, and dropped
        // once it has faded out.
        function test_aRouteScreenIsMadeOnlyWhileItsRouteShows_data() {
            return [
                { tag: "desktop", component: desktopScreens, wide: true },
                { tag: "phone", component: phoneScreens, wide: false },
            ]
        }
        function test_aRouteScreenIsMadeOnlyWhileItsRouteShows(data) {
            AppModel.route = AppModelEnums.Route.Home
            const screens = createTemporaryObject(data.component, stage)
            verify(findChild(screens, "homeSlot").item !== null)
            for (const name of ["permissionSlot", "convertingSlot", "doneSlot"])
                compare(findChild(screens, name).item, null, name)

            const converting = findChild(screens, "convertingSlot")
            AppModel.route = AppModelEnums.Route.Converting
            tryVerify(() => converting.item !== null, 1000)
            compare(converting.item.wide, data.wide)
            AppModel.route = AppModelEnums.Route.Home
            tryCompare(converting, "item", null, 3000)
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
