import QtQuick
import QtTest
import Kobalin.UI

Item {
    id: stage
    width: 440
    height: 700

    Component {
        id: screenComponent
        PermissionScreen {
            width: stage.width
            height: stage.height
        }
    }

    SignalSpy { id: continues; signalName: "continueRequested" }
    SignalSpy { id: settings; signalName: "settingsRequested" }

    TestCase {
        name: "PermissionScreen"
        when: windowShown

        function make(access, kind) {
            AppModel.access = access
            const screen = createTemporaryObject(screenComponent, stage, { theme: Theme.make(kind, false) })
            continues.clear()
            settings.clear()
            continues.target = screen
            settings.target = screen
            waitForRendering(screen)
            return screen
        }

        function press(screen) {
            const action = findChild(screen, "action")
            mouseClick(action)
        }

        function cleanup() {
            AppModel.access = AppModelEnums.Access.Full
        }

        function test_access_data() {
            return [
                { tag: "not determined", access: AppModelEnums.Access.NotDetermined, open: false },
                { tag: "full", access: AppModelEnums.Access.Full, open: true },
                { tag: "limited", access: AppModelEnums.Access.Limited, open: true },
            ]
        }

        // Any access but a refusal asks to go on; the funky pouch is open once videos can be seen.
        function test_access(data) {
            const screen = make(data.access, ThemeKind.Funky)
            const title = findChild(screen, "title")
            compare(title.text, "Find the videos eating your storage")
            compare(title.size, 30)
            compare(title.weight, ThemeWeight.Heavy)
            const body = findChild(screen, "body")
            verify(body.visible)
            compare(body.text, AppModel.copy.permissionBody)
            compare(body.lineSpacing, 3)
            compare(findChild(screen, "action").title, "Continue")
            const pouch = findChild(screen, "pouch")
            verify(pouch.visible)
            compare(pouch.open, data.open)
        }

        // Refused: the denied line alone, and the button opens the settings, never continuing.
        function test_refused() {
            const screen = make(AppModelEnums.Access.Denied, ThemeKind.Minimal)
            const title = findChild(screen, "title")
            compare(title.text, AppModel.copy.deniedBody)
            compare(title.size, 22)
            compare(title.weight, ThemeWeight.Semibold)
            verify(!findChild(screen, "body").visible)
            compare(findChild(screen, "action").title, "Open Settings")
            press(screen)
            compare(settings.count, 1)
            compare(continues.count, 0)
        }

        // A refusal arriving while the screen shows changes it in place.
        function test_refusalWhileShown() {
            const screen = make(AppModelEnums.Access.NotDetermined, ThemeKind.Funky)
            AppModel.access = AppModelEnums.Access.Denied
            compare(findChild(screen, "title").text, AppModel.copy.deniedBody)
            verify(!findChild(screen, "body").visible)
            compare(findChild(screen, "action").title, "Open Settings")
            compare(findChild(screen, "pouch").open, false)
        }

        // The minimal look has no pouch: the hero sits right under the first space.
        function test_minimalHasNoPouch() {
            const screen = make(AppModelEnums.Access.Full, ThemeKind.Minimal)
            verify(!findChild(screen, "pouch").visible)
            const top = findChild(screen, "topSpace")
            verify(top.height >= 24)
            compare(findChild(screen, "hero").y, top.y + top.height)
        }

        // Each press continues again; the button does not wait for the last one.
        function test_twoPressesContinueTwice() {
            const screen = make(AppModelEnums.Access.NotDetermined, ThemeKind.Minimal)
            press(screen)
            press(screen)
            compare(continues.count, 2)
            compare(settings.count, 0)
        }
    }
}
