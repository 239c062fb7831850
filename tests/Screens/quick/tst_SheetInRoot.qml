import QtQuick
import QtTest
import Kobalin.UI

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
        PhoneRootView { width: 440; height: 760 }
    }
    Component {
        id: settings
        SettingsContent { width: 432 }
    }

    TestCase {
        name: "SheetInRoot"
        when: windowShown

        function initTestCase() {
            AppModel.requestScan()
            tryCompare(AppModel, "scanState", AppModelEnums.ScanState.Done, 10000)
        }

        function cleanup() {
            AppModel.showSheet = false
            AppModel.route = AppModelEnums.Route.Home
        }

        function test_layouts_data() {
            return [
                { tag: "desktop", component: desktop, width: 480 },
                { tag: "phone", component: phone, width: 440 },
            ]
        }

        // The chrome's flap sheet follows the model's flag both ways, holds the before-starting
        // choices for the sheet's videos, and is as wide as the layout allows.
        function test_layouts(data) {
            const root = createTemporaryObject(data.component, stage)
            // Made after the first frame.
            tryVerify(() => findChild(root, "flapSheet") !== null, 3000)
            const flap = findChild(root, "flapSheet")
            verify(!flap.visible)
            const keys = AppModel.visibleItems.slice(0, 2).map(v => v.key)
            AppModel.openSheetKeys(keys)
            verify(flap.isPresented)
            tryVerify(() => Math.abs(flap.sheetItem.y + flap.sheetItem.height - flap.height) < 0.01, 3000)
            compare(flap.sheetItem.width, data.width)
            const title = findChild(flap.contentItem, "title")
            compare(title.text, "Convert 2 videos")

            // Closed by the sheet itself: a tap on the scrim clears the model's flag.
            mouseClick(flap, 10, 10)
            verify(!AppModel.showSheet)
            tryVerify(() => !flap.visible, 3000)

            AppModel.showSheet = true
            verify(flap.isPresented)
            AppModel.showSheet = false
            verify(!flap.isPresented)
        }

        // A change of the settings' look reaches their speed and originals choices.
        function test_settingsChoicesFollowTheLook() {
            const content = createTemporaryObject(settings, stage, { theme: Theme.make(ThemeKind.Minimal, false) })
            const choices = [findChild(content, "speedChoice"), findChild(content, "originalsRow")]
            for (const choice of choices)
                verify(choice && !choice.theme.isFunky, choice.objectName)
            content.theme = Theme.make(ThemeKind.Funky, true)
            for (const choice of choices) {
                verify(choice.theme.isFunky, choice.objectName)
                verify(choice.theme.dark, choice.objectName)
            }
        }
    }
}
