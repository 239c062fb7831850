import QtQuick
import QtTest
import Kobalin.UI

// What a person clicks on the screens plays its haptic through the haptics service, once.
Item {
    id: stage
    width: 652
    height: 900

    Component {
        id: pickScreen
        PickScreen {
            width: stage.width
            height: 760
        }
    }
    Component {
        id: themeSwitch
        ThemeSwitch {}
    }
    Component {
        id: settings
        SettingsContent {
            width: 432
        }
    }

    SignalSpy { id: haptics; target: Haptics; signalName: "performed" }

    TestCase {
        name: "Haptics"
        when: windowShown

        function initTestCase() {
            AppModel.requestScan()
            tryVerify(() => AppModel.scanState === AppModelEnums.ScanState.Done, 30000, "the demonstration scan ends")
        }

        function init() {
            AppModel.filter = ""
            AppModel.setRunKeys(AppModel.selection, false)
            AppModel.theme = ThemeKind.Minimal // assigned: no haptic
        }

        function cleanup() {
            AppModel.theme = ThemeKind.Minimal
        }

        function titled(item, title) {
            if (item.title === title)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = titled(item.children[i], title)
                if (found)
                    return found
            }
            return null
        }

        function test_once_data() {
            return [
                { tag: "a pick mark", component: pickScreen, click: s => findChild(s.list.view.itemAtIndex(1).row,
                                                                                   "pickButton"),
                  done: () => AppModel.selection.length === 1 },
                { tag: "select all", component: pickScreen, click: s => findChild(s, "selectAll"),
                  done: () => AppModel.allVisibleSelected },
                { tag: "the theme switch", component: themeSwitch, click: s => findChild(s, "segmentFunky"),
                  done: () => AppModel.theme === ThemeKind.Funky },
                { tag: "the settings look", component: settings,
                  click: s => titled(findChild(s, "themeChoices"), "Funky"),
                  done: () => AppModel.theme === ThemeKind.Funky },
            ]
        }
        function test_once(data) {
            const view = createTemporaryObject(data.component, stage, { theme: Theme.make(ThemeKind.Minimal, false) })
            waitForRendering(view)
            const target = data.click(view)
            verify(target)
            haptics.clear()
            mouseClick(target)
            verify(data.done())
            compare(haptics.count, 1)
            compare(haptics.signalArguments[0][0], Haptics.Alignment)
        }
    }
}
