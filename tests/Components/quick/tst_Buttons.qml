import QtQuick
import QtQuick.Layouts
import QtTest
import Kobalin.UI
import Kobalin.Testing

Item {
    id: stage
    width: 400
    height: 600

    // A 300-wide column, as a screen's content column.
    ColumnLayout {
        id: column
        x: 50
        y: 20
        width: 300
    }

    readonly property appTheme minimalLight: Theme.make(ThemeKind.Minimal, false)
    readonly property appTheme funkyLight: Theme.make(ThemeKind.Funky, false)
    readonly property string longTitle:
        "Start converting every one of the selected videos now and free about 12.4 GB of space on this computer"

    Component { id: primary; PrimaryButton {} }
    Component { id: quiet; QuietButton {} }
    Component { id: barAction; BarAction {} }
    Component { id: iconButton; IconButton {} }
    Component { id: box; Item { width: 300; height: 300 } }
    Component { id: closeAction; CloseAction {} }
    Component {
        id: styledLabel
        MinimalPrimaryStyle {
            Layout.fillWidth: !compact
            contentItem: Item { implicitWidth: 40; implicitHeight: 20 }
        }
    }
    Component {
        id: counter
        SignalSpy { signalName: "clicked" }
    }

    TestCase {
        name: "Buttons"
        when: windowShown

        function make(component, props, parent) {
            const item = createTemporaryObject(component, parent ?? column, props)
            verify(item)
            waitForRendering(stage)
            return item
        }
        function spyOn(item) {
            return createTemporaryObject(counter, stage, { target: item })
        }
        // A chip button is drawn on a felt chip; the felt buttons are not.
        function isChip(button) {
            return findChild(button, "chipFelt") !== null
        }
        function centreOf(item) {
            return item.mapToItem(stage, item.width / 2, item.height / 2)
        }

        function test_minimalPrimarySize_data() {
            return [
                { tag: "compact, short", compact: true, title: "Go", width: 132, height: 52 },
                { tag: "compact, longer", compact: true, title: "Convert these twelve videos", grows: true, height: 52 },
                { tag: "full width", compact: false, title: "Go", width: 300, height: 56 },
            ]
        }
        function test_minimalPrimarySize(data) {
            const b = make(primary, { theme: stage.minimalLight, title: data.title, compact: data.compact })
            if (data.grows)
                verify(b.width > 132, "a compact button grows with its title: " + b.width)
            else
                compare(b.width, data.width)
            compare(b.height, data.height)
            compare(b.button.width, b.width)
        }

        // Every button, in both looks: one click runs the action once, Space and Return run it
        // from the keyboard, a screen reader's press runs it, and a screen reader hears one button
        // named by its title.
        function test_clickKeysAndName_data() {
            const rows = []
            for (const look of [["minimal", stage.minimalLight], ["funky", stage.funkyLight]]) {
                rows.push({ tag: "primary " + look[0], component: primary, theme: look[1], props: {}, name: "Convert" })
                rows.push({ tag: "compact primary " + look[0], component: primary, theme: look[1],
                            props: { compact: true }, name: "Convert" })
                rows.push({ tag: "quiet " + look[0], component: quiet, theme: look[1], props: {}, name: "Convert" })
                rows.push({ tag: "bordered quiet " + look[0], component: quiet, theme: look[1],
                            props: { bordered: true }, name: "Convert" })
                for (const icon of [BarAction.None, BarAction.Pause, BarAction.Play, BarAction.Close])
                    rows.push({ tag: "bar action " + icon + " " + look[0], component: barAction, theme: look[1],
                                props: { icon: icon }, name: "Convert" })
                rows.push({ tag: "settings " + look[0], component: iconButton, theme: look[1],
                            props: { kind: IconButton.Settings }, name: "Settings", untitled: true })
                rows.push({ tag: "back " + look[0], component: iconButton, theme: look[1],
                            props: { kind: IconButton.Back }, name: "Back", untitled: true })
            }
            return rows
        }
        function test_clickKeysAndName(data) {
            const props = Object.assign({ theme: data.theme }, data.props)
            if (!data.untitled)
                props.title = "Convert"
            const b = make(data.component, props)
            const spy = spyOn(b)
            b.forceActiveFocus()
            verify(b.button.activeFocus)
            mouseClick(b)
            compare(spy.count, 1)
            keyClick(Qt.Key_Space)
            compare(spy.count, 2)
            keyClick(Qt.Key_Return)
            compare(spy.count, 3)
            verify(A11y.press(b.button), "a screen reader can press it")
            compare(spy.count, 4)

            const told = A11y.describe(b.button)
            compare(told.role, Accessible.Button)
            compare(told.name, data.name)
            compare(told.children.length, 0, "icons and labels are not announced")
        }

        // Tab walks through the buttons, whatever the look.
        function test_tabReachesEveryButton_data() {
            return [{ tag: "minimal", theme: stage.minimalLight }, { tag: "funky", theme: stage.funkyLight }]
        }
        function test_tabReachesEveryButton(data) {
            const items = [make(primary, { theme: data.theme, title: "Convert" }),
                           make(quiet, { theme: data.theme, title: "Not now" }),
                           make(barAction, { theme: data.theme, title: "Pause", icon: BarAction.Pause }),
                           make(iconButton, { theme: data.theme, kind: IconButton.Back })]
            items[0].forceActiveFocus()
            verify(items[0].button.activeFocus)
            for (let i = 1; i < items.length; ++i) {
                keyClick(Qt.Key_Tab)
                verify(items[i].button.activeFocus, "focus on button " + i)
            }
        }

        function test_disabledDoesNothing_data() {
            return [
                { tag: "primary itself", component: primary, onItself: true },
                { tag: "primary in a disabled container", component: primary, onItself: false },
                { tag: "quiet", component: quiet, onItself: true },
                { tag: "bar action", component: barAction, onItself: true },
                { tag: "icon button in a disabled container", component: iconButton, onItself: false },
            ]
        }
        function test_disabledDoesNothing(data) {
            const container = make(box, {}, stage)
            const b = make(data.component, { theme: stage.minimalLight, title: "Convert" }, container)
            if (data.onItself)
                b.enabled = false
            else
                container.enabled = false
            const spy = spyOn(b)
            mouseClick(b)
            b.forceActiveFocus()
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return)
            A11y.press(b.button)
            compare(spy.count, 0)
            if (data.component === primary) {
                compare(b.button.opacity, 0.45)
                mousePress(b)
                compare(b.button.opacity, 0.45, "pressing a disabled button does not change it")
                mouseRelease(b)
            }
        }

        function test_primaryAnnouncedDisabled_data() {
            const rows = []
            for (const look of [["minimal", stage.minimalLight], ["funky", stage.funkyLight]]) {
                rows.push({ tag: look[0] + ", itself", theme: look[1], onItself: true })
                rows.push({ tag: look[0] + ", its container", theme: look[1], onItself: false })
            }
            return rows
        }
        // Disabled, itself or through its container, the main button is announced disabled and not
        // focusable, under its own name and role; enabled again, it is announced enabled.
        function test_primaryAnnouncedDisabled(data) {
            const container = make(box, {}, stage)
            const b = make(primary, { theme: data.theme, title: "Convert", compact: true }, container)
            const switched = data.onItself ? b : container
            let told = A11y.describe(b.button)
            verify(!told.disabled)
            verify(told.focusable)
            switched.enabled = false
            told = A11y.describe(b.button)
            verify(told.disabled)
            verify(!told.focusable)
            compare(told.name, "Convert")
            compare(told.role, Accessible.Button)
            switched.enabled = true
            verify(!A11y.describe(b.button).disabled)
        }

        // Only the rounded rectangle takes clicks: not the corners outside its curve.
        function test_minimalPrimaryHitsItsRoundedRectangle() {
            const b = make(primary, { theme: stage.minimalLight, title: "Go", compact: true }, stage)
            const spy = spyOn(b)
            mouseClick(b, 2, 2)
            mouseClick(b, b.width - 2, b.height - 2)
            compare(spy.count, 0)
            mouseClick(b, 24, 2)
            mouseClick(b, 2, b.height / 2)
            compare(spy.count, 2)
        }

        // The style centres any label in its frame.
        function test_minimalStyleCentresItsLabel_data() {
            return [
                { tag: "full width", compact: false, x: 130, y: 18, width: 300 },
                { tag: "compact", compact: true, x: 46, y: 16, width: 132 },
            ]
        }
        function test_minimalStyleCentresItsLabel(data) {
            const b = make(styledLabel, { theme: stage.minimalLight, compact: data.compact })
            compare(b.width, data.width)
            compare(b.contentItem.x, data.x)
            compare(b.contentItem.y, data.y)
        }

        function test_minimalPrimaryPress() {
            const b = make(primary, { theme: stage.minimalLight, title: "Convert" })
            mousePress(b)
            tryCompare(b.button, "opacity", 0.86)
            fuzzyCompare(b.button.scale, 0.98, 1e-9)
            mouseRelease(b)
            tryCompare(b.button, "opacity", 1)
            compare(b.button.scale, 1)
        }

        // A title too long for its lines shrinks to the button's limit, then is cut.
        function test_longTitlesShrinkThenCut_data() {
            return [
                { tag: "primary minimal", component: primary, theme: stage.minimalLight, props: {}, scale: 0.8 },
                { tag: "primary funky", component: primary, theme: stage.funkyLight, props: {}, scale: 0.8 },
                { tag: "quiet minimal", component: quiet, theme: stage.minimalLight, props: {}, scale: 0.85 },
                { tag: "quiet funky bordered", component: quiet, theme: stage.funkyLight,
                  props: { bordered: true }, scale: 0.85 },
            ]
        }
        function test_longTitlesShrinkThenCut(data) {
            const b = make(data.component, Object.assign({ theme: data.theme, title: stage.longTitle }, data.props))
            const title = findChild(b.button, "title")
            fuzzyCompare(title.fontScale, data.scale, 0.01)
            compare(title.lineCount, 2)
            verify(title.truncated)
            verify(title.width <= b.width)
        }

        function test_shortTitleIsNotShrunk() {
            const b = make(primary, { theme: stage.minimalLight, title: "Convert" })
            const title = findChild(b.button, "title")
            compare(title.fontScale, 1)
            compare(title.lineCount, 1)
            verify(!title.truncated)
        }

        function test_minimalNumberRunsInTitles() {
            const b = make(primary, { theme: stage.minimalLight, title: "Start \u00b7 frees about 3.1 GB" })
            const runs = findChild(b.button, "title").runs()
            compare(runs.length, 2)
            compare(runs[0].face, "Rubik-SemiBold")
            compare(runs[1].text, "3.1 GB")
            compare(runs[1].family, "JetBrains Mono")
        }

        function test_minimalQuietBorderedMakesNoDifference() {
            const a = make(quiet, { theme: stage.minimalLight, title: "Not now", bordered: false })
            const b = make(quiet, { theme: stage.minimalLight, title: "Not now", bordered: true })
            compare(a.height, 46)
            compare(a.width, 300)
            compare(b.width, a.width)
            compare(b.height, a.height)
            verify(grabImage(a).equals(grabImage(b)))
        }

        // The unbordered funky quiet button: a 72-wide underline centred under its title, 3 below it.
        function test_funkyUnderline_data() {
            return [
                { tag: "short", title: "OK" },
                { tag: "long", title: "Keep the originals where they are" },
            ]
        }
        function test_funkyUnderline(data) {
            const b = make(quiet, { theme: stage.funkyLight, title: data.title, bordered: false })
            compare(b.width, 300)
            verify(b.height >= 46)
            const line = findChild(b.button, "underline")
            const title = findChild(b.button, "title")
            compare(line.width, 72)
            const lineCentre = line.mapToItem(b, line.width / 2, line.height / 2)
            const titleBottom = title.mapToItem(b, title.width / 2, title.height)
            fuzzyCompare(lineCentre.x, titleBottom.x, 0.5)
            fuzzyCompare(lineCentre.y, titleBottom.y + 3, 0.01)
            fuzzyCompare(titleBottom.x, b.width / 2, 0.5)
        }

        function test_funkyPrimaryKinds_data() {
            return [
                { tag: "compact", compact: true, kind: FeltButtonStyle.Compact },
                { tag: "normal", compact: false, kind: FeltButtonStyle.Primary },
            ]
        }
        function test_funkyPrimaryKinds(data) {
            const b = make(primary, { theme: stage.funkyLight, title: "Convert", compact: data.compact })
            compare(b.button.kind, data.kind)
            const title = findChild(b.button, "title")
            const sewn = title.parent.children[0]
            compare(sewn.width, 26)
            compare(sewn.height, 26)
            compare(title.x - (sewn.x + sewn.width), 10)
            if (!data.compact)
                compare(b.width, 300)
        }

        function test_barActionParts_data() {
            return [
                { tag: "minimal none", theme: stage.minimalLight, icon: BarAction.None, showsIcon: false },
                { tag: "minimal pause", theme: stage.minimalLight, icon: BarAction.Pause, showsIcon: true },
                { tag: "minimal play", theme: stage.minimalLight, icon: BarAction.Play, showsIcon: true },
                { tag: "minimal close", theme: stage.minimalLight, icon: BarAction.Close, showsIcon: false },
                { tag: "funky none", theme: stage.funkyLight, icon: BarAction.None, showsIcon: false,
                  chip: true, butter: true },
                { tag: "funky pause", theme: stage.funkyLight, icon: BarAction.Pause, showsIcon: true,
                  kind: FeltButtonStyle.Butter },
                { tag: "funky play", theme: stage.funkyLight, icon: BarAction.Play, showsIcon: true,
                  kind: FeltButtonStyle.Butter },
                { tag: "funky close", theme: stage.funkyLight, icon: BarAction.Close, showsIcon: true,
                  chip: true, butter: false },
            ]
        }
        function test_barActionParts(data) {
            const b = make(barAction, { theme: data.theme, title: "Pause", icon: data.icon }, stage)
            const icon = findChild(b.button, "icon")
            const title = findChild(b.button, "title")
            compare(icon.visible, data.showsIcon)
            if (data.showsIcon)
                compare(title.x - (icon.x + icon.width), data.theme.isFunky ? 8 : 7)
            if (data.kind !== undefined)
                compare(b.button.kind, data.kind)
            if (data.chip !== undefined) {
                verify(isChip(b.button))
                verify(!b.button.on)
                compare(Qt.colorEqual(b.button.color, data.theme.felt.butter), data.butter)
            }
        }

        function test_primaryTitleRolls_data() {
            return [
                { tag: "minimal, rolls", theme: stage.minimalLight, rolls: true },
                { tag: "funky, rolls", theme: stage.funkyLight, rolls: true },
                { tag: "minimal, still", theme: stage.minimalLight, rolls: false },
                { tag: "funky, still", theme: stage.funkyLight, rolls: false },
            ]
        }
        // A changed title rises into place on the roll spring where the button rolls its title;
        // elsewhere, and for the first title, it just stands.
        function test_primaryTitleRolls(data) {
            const b = make(primary, { theme: data.theme, title: "Start \u00b7 frees about 1.2 GB",
                                      rollsTitle: data.rolls })
            const title = findChild(b.button, "title")
            compare(title.rise, 0)
            b.title = "Start \u00b7 frees about 2.4 GB"
            compare(title.text, b.title)
            if (!data.rolls) {
                wait(50)
                compare(title.rise, 0)
                return
            }
            verify(title.rise > 5, "the new title starts below its place: " + title.rise)
            tryVerify(() => title.rise > 0 && title.rise < 5, 2000)
            tryCompare(title, "rise", 0, 3000)
        }

        function test_oneLetterBarActionIsAFullTarget() {
            const b = make(barAction, { theme: stage.minimalLight, title: "X" }, stage)
            verify(b.width >= 44)
            verify(b.height >= 44)
            const spy = spyOn(b)
            mouseClick(b, 1, 1)
            mouseClick(b, b.width - 1, b.height - 1)
            compare(spy.count, 2)
        }

        function test_minimalIconButtons_data() {
            return [
                { tag: "settings", kind: IconButton.Settings, icon: 24 },
                { tag: "back", kind: IconButton.Back, icon: 22 },
            ]
        }
        function test_minimalIconButtons(data) {
            const b = make(iconButton, { theme: stage.minimalLight, kind: data.kind }, stage)
            compare(b.width, 44)
            compare(b.height, 44)
            const icon = findChild(b.button, "icon")
            compare(icon.width, data.icon)
            compare(Qt.colorEqual(icon.color, stage.minimalLight.accent), true)
            const spy = spyOn(b)
            mouseClick(b, 1, 1)
            compare(spy.count, 1)
        }

        function test_funkyIconButtons_data() {
            return [
                { tag: "settings", kind: IconButton.Settings, disc: "butter", thread: "threadCream", icon: 26 },
                { tag: "back", kind: IconButton.Back, disc: "cream", thread: "ink2", icon: 20 },
            ]
        }
        function test_funkyIconButtons(data) {
            const b = make(iconButton, { theme: stage.funkyLight, kind: data.kind }, stage)
            compare(b.width, 44)
            verify(Qt.colorEqual(b.button.color, stage.funkyLight.felt[data.disc]))
            verify(Qt.colorEqual(b.button.threadColor, stage.funkyLight.felt[data.thread]))
            compare(findChild(b.button, "icon").width, data.icon)
        }

        // The chrome's "Close" is the close bar action: a cream chip with the close icon when funky.
        function test_chromeCloseIsTheCloseBarAction() {
            Theme.kind = ThemeKind.Funky
            const close = make(closeAction, {}, stage)
            const spy = createTemporaryObject(counter, stage, { target: close, signalName: "activated" })
            compare(close.title, "Close")
            compare(close.icon, BarAction.Close)
            verify(isChip(close.button))
            verify(findChild(close.button, "icon").visible)
            mouseClick(close)
            compare(spy.count, 1)
            Theme.kind = ThemeKind.Minimal
        }

        // Switching the look builds the other look's button, with the same title and action.
        function test_lookSwitchKeepsTitleAndAction() {
            const b = make(primary, { theme: stage.minimalLight, title: "Convert", compact: true })
            const spy = spyOn(b)
            const before = b.button
            b.theme = stage.funkyLight
            waitForRendering(stage)
            verify(b.button !== before)
            compare(b.button.kind, FeltButtonStyle.Compact)
            compare(A11y.describe(b.button).name, "Convert")
            mouseClick(b)
            b.theme = stage.minimalLight
            waitForRendering(stage)
            compare(b.button.compact, true)
            mouseClick(b)
            compare(spy.count, 2)
        }
    }
}
