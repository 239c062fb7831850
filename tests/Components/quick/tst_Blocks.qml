import QtQuick
import QtQuick.Layouts
import QtTest
import Kobalin.UI
import Kobalin.Testing

Item {
    id: stage
    width: 400
    height: 600

    ColumnLayout {
        id: column
        x: 50
        y: 40
        width: 300
        spacing: 0
    }

    readonly property appTheme minimalLight: Theme.make(ThemeKind.Minimal, false)
    readonly property appTheme minimalDark: Theme.make(ThemeKind.Minimal, true)
    readonly property appTheme funkyLight: Theme.make(ThemeKind.Funky, false)

    Component { id: background; ThemedBackground {} }
    Component { id: divider; ThemedDivider {} }
    Component { id: sectionLabel; SectionLabel {} }
    Component { id: banner; Banner { color: stage.funkyLight.felt.butter } }
    Component {
        id: hero
        HeroBlock {
            Rectangle { objectName: "content"; implicitWidth: 120; implicitHeight: 40; color: "red" }
        }
    }
    Component {
        id: patch
        Patch {
            id: p
            property real contentWidth: 100
            property real contentHeight: 30
            color: stage.funkyLight.felt.sage
            Item { implicitWidth: p.contentWidth; implicitHeight: p.contentHeight }
        }
    }
    Component {
        id: room
        HeroRoom {
            Rectangle { objectName: "content"; Layout.fillWidth: true; implicitHeight: 10 }
        }
    }
    Component { id: topBar; TopBar {} }
    Component { id: sideView; Rectangle { implicitWidth: 64; implicitHeight: 44; color: "grey" } }

    TestCase {
        name: "Blocks"
        when: windowShown

        function make(component, props, parent) {
            const item = createTemporaryObject(component, parent ?? column, props)
            verify(item)
            waitForRendering(stage)
            return item
        }
        function pixel(item, x, y) {
            return grabImage(item).pixel(x, y)
        }

        function test_minimalBackgroundPerTint_data() {
            const light = ["#E7EFE4", "#F4EEE3", "#F8F0D3", "#E4EDF4", "#F6E8E7", "#F1EEE8"]
            const tints = [Tint.Home, Tint.Pick, Tint.Sheet, Tint.Converting, Tint.Done, Tint.Plain]
            const rows = []
            for (let i = 0; i < tints.length; ++i) {
                rows.push({ tag: "light " + i, theme: stage.minimalLight, tint: tints[i], colour: light[i] })
                rows.push({ tag: "dark " + i, theme: stage.minimalDark, tint: tints[i], colour: "#151C17" })
            }
            return rows
        }
        function test_minimalBackgroundPerTint(data) {
            const b = make(background, { theme: data.theme, tint: data.tint }, stage)
            compare(b.width, stage.width)
            compare(b.height, stage.height)
            verify(Qt.colorEqual(pixel(b, 1, 1), data.colour))
            verify(Qt.colorEqual(pixel(b, b.width - 1, b.height - 1), data.colour))
        }

        // The funky look ignores the tint: every tint gives the same felt background.
        function test_funkyBackgroundIgnoresTheTint() {
            const home = grabImage(make(background, { theme: stage.funkyLight, tint: Tint.Home }, stage))
            const sheet = grabImage(make(background, { theme: stage.funkyLight, tint: Tint.Sheet }, stage))
            verify(home.equals(sheet))
            verify(!Qt.colorEqual(home.pixel(100, 100), stage.minimalLight.bg(Tint.Home)))
        }

        // The card's ground reaches 16 past the column on each side; the content stays in the
        // column, at its leading edge, even when it is narrower.
        function test_minimalHeroReachesPastTheColumn() {
            const h = make(hero, { theme: stage.minimalLight, tint: Tint.Done })
            compare(h.width, 300)
            const ground = h.ground.mapToItem(column, 0, 0)
            compare(ground.x, -16)
            compare(h.ground.width, 332)
            compare(h.ground.height, 40 + 22 + 20)
            compare(h.ground.radius, 28)
            verify(Qt.colorEqual(h.ground.color, stage.minimalLight.hero(Tint.Done)))
            const content = findChild(h, "content")
            const at = content.mapToItem(column, 0, 0)
            compare(at.x, 0)
            compare(at.y, 22)
            compare(content.width, 120)
            compare(h.height, 82)
        }

        function test_funkyHeroAddsNothing() {
            const h = make(hero, { theme: stage.funkyLight }, stage)
            compare(h.width, 120)
            compare(h.height, 40)
            verify(!h.ground.visible)
            compare(findChild(h, "content").mapToItem(h, 0, 0).x, 0)
            compare(findChild(h, "content").mapToItem(h, 0, 0).y, 0)
        }

        // Switching the look while shown leaves nothing of the previous look.
        function test_lookSwitchRedraws() {
            const h = make(hero, { theme: stage.minimalLight })
            const d = make(divider, { theme: stage.minimalLight })
            const b = make(background, { theme: stage.minimalLight, tint: Tint.Done }, stage)
            verify(Qt.colorEqual(pixel(b, 5, 5), stage.minimalLight.bg(Tint.Done)))
            h.theme = stage.funkyLight
            d.theme = stage.funkyLight
            b.theme = stage.funkyLight
            waitForRendering(stage)
            verify(!h.ground.visible)
            compare(h.height, 40)
            compare(d.height, 4)
            verify(!Qt.colorEqual(pixel(b, 5, 5), stage.minimalLight.bg(Tint.Done)))
            h.theme = stage.minimalLight
            waitForRendering(stage)
            verify(h.ground.visible)
            compare(h.height, 82)
        }

        function test_heroRoom_data() {
            return [
                { tag: "inside", outside: false, x: 16, width: 268 },
                { tag: "outside", outside: true, x: -16, width: 332 },
            ]
        }
        function test_heroRoom(data) {
            const r = make(room, { outside: data.outside })
            compare(r.width, 300)
            const content = findChild(r, "content")
            compare(content.mapToItem(column, 0, 0).x, data.x)
            compare(content.width, data.width)
        }

        function test_dividers_data() {
            return [
                { tag: "minimal", theme: stage.minimalLight, height: 1 },
                { tag: "funky", theme: stage.funkyLight, height: 4 },
            ]
        }
        function test_dividers(data) {
            const d = make(divider, { theme: data.theme })
            compare(d.width, 300)
            compare(d.height, data.height)
            compare(A11y.announced(d).length, 0)
        }

        function test_minimalDividerIsTheHairline() {
            const d = make(divider, { theme: stage.minimalLight })
            // Ink at 13 % over the white window, on the one row of the divider only.
            const at = d.mapToItem(stage, 150, 0)
            const c = pixel(stage, at.x, at.y)
            fuzzyCompare(c.r, 1 - 0.13 * (1 - 0x26 / 255), 0.01)
            verify(Qt.colorEqual(pixel(stage, at.x, at.y + 1), "white"))
        }

        // Fully sewn: coral stitches from 2 inside the left edge to 2 inside the right one.
        function test_funkyDividerIsSewnEdgeToEdge() {
            const d = make(divider, { theme: stage.funkyLight })
            const left = d.mapToItem(stage, 0, 2)
            const image = grabImage(stage)
            const first = image.pixel(left.x + 4, left.y)
            verify(first.g < 0.8 && first.r > first.g, "a coral stitch near the left end: " + first)
            verify(Qt.colorEqual(image.pixel(left.x, left.y), "white"))
            verify(Qt.colorEqual(image.pixel(left.x + 299, left.y), "white"))
            let inked = 0
            for (let x = 250; x < 298; ++x)
                inked += image.pixel(left.x + x, left.y).g < 0.9 ? 1 : 0
            verify(inked > 10, "stitches reach the right end")
        }

        function test_sectionLabels_data() {
            return [
                { tag: "minimal", theme: stage.minimalLight, face: "Rubik-Regular", size: 13 },
                { tag: "funky", theme: stage.funkyLight, face: "Figtree-SemiBold", size: 14 },
            ]
        }
        function test_sectionLabels(data) {
            const l = make(sectionLabel, { theme: data.theme, text: "On this computer 12 GB" }, stage)
            const runs = l.runs()
            compare(runs.length, 1)
            compare(runs[0].face, data.face)
            compare(runs[0].size, data.size)
            verify(Qt.colorEqual(l.resolvedColor, data.theme.muted))
            const told = A11y.describe(l)
            compare(told.role, Accessible.Heading)
            compare(told.name, "On this computer 12 GB")
        }

        function test_topBarTitleSizes_data() {
            return [
                { tag: "minimal normal", theme: stage.minimalLight, small: false, size: 22, face: "Rubik-SemiBold", height: 56 },
                { tag: "minimal small", theme: stage.minimalLight, small: true, size: 18, face: "Rubik-SemiBold", height: 56 },
                { tag: "funky normal", theme: stage.funkyLight, small: false, size: 22, face: "Figtree-Bold", height: 52 },
                { tag: "funky small", theme: stage.funkyLight, small: true, size: 20, face: "Figtree-Bold", height: 52 },
            ]
        }
        function test_topBarTitleSizes(data) {
            const bar = make(topBar, { theme: data.theme, small: data.small, title: "Pick videos" })
            const runs = bar.titleItem.runs()
            compare(runs[0].face, data.face)
            compare(runs[0].size, data.size)
            compare(bar.height, data.height)
            const told = A11y.describe(bar.titleItem)
            compare(told.role, Accessible.Heading)
            compare(told.name, "Pick videos")
        }

        function test_topBarLongTitleGivesWayFirst() {
            const bar = make(topBar, { theme: stage.minimalLight, leading: sideView, trailing: sideView,
                                       title: "Every video on this computer that could be smaller, newest first" })
            compare(bar.leadingItem.width, 64)
            compare(bar.trailingItem.width, 64)
            compare(bar.trailingItem.mapToItem(bar, 0, 0).x, 300 - 64)
            const title = bar.titleItem
            fuzzyCompare(title.fontScale, 0.75, 0.01)
            verify(title.truncated)
            compare(title.lineCount, 1)
            verify(title.x + title.width <= 300 - 64 - 6 - 6 * 2 + 0.5)
        }

        function test_topBarWithoutLeadingStartsAtTheEdge() {
            const bar = make(topBar, { theme: stage.funkyLight, trailing: sideView, title: "Done" })
            compare(bar.titleItem.x, 0)
            verify(!bar.leadingItem)
            compare(bar.trailingItem.mapToItem(bar, 0, 0).x, 300 - 64)
        }

        // The four crosses sit 6 inside the corners, whatever the content's size.
        function test_patchCrosses_data() {
            return [
                { tag: "small", contentWidth: 40, contentHeight: 10 },
                { tag: "tall", contentWidth: 100, contentHeight: 200 },
            ]
        }
        function test_patchCrosses(data) {
            const p = make(patch, { theme: stage.funkyLight, contentWidth: data.contentWidth,
                                    contentHeight: data.contentHeight })
            compare(p.width, 300)
            compare(p.height, data.contentHeight + 34)
            const corners = []
            for (let i = 0; i < p.children.length; ++i) {
                const c = p.children[i]
                if (c.objectName === "cross")
                    corners.push([c.x, c.y, p.width - c.x - c.width, p.height - c.y - c.height])
            }
            compare(corners.length, 4)
            const expected = [[6, 6, 282, data.contentHeight + 16], [282, 6, 6, data.contentHeight + 16],
                              [6, data.contentHeight + 16, 282, 6], [282, data.contentHeight + 16, 6, 6]]
            compare(corners, expected)
        }

        function test_bannerWithShortTextFillsTheWidth() {
            const b = make(banner, { theme: stage.funkyLight, text: "Kept" })
            compare(b.width, 300)
            compare(b.height, 50)
            const runs = b.label.runs()
            compare(runs[0].face, "Figtree-Medium")
            compare(runs[0].size, 14)
            compare(runs[0].tabularDigits, true)
            verify(Qt.colorEqual(b.label.resolvedColor, stage.funkyLight.felt.ink))
        }

        function test_bannerWrapsLongTextCentred() {
            const b = make(banner, { theme: stage.funkyLight,
                                     text: "Your originals stay where they are until you clear them from the done screen, "
                                           + "and nothing is deleted without asking you first." })
            verify(b.label.lineCount > 1)
            verify(b.label.implicitHeight > 50)
            compare(b.height, b.label.implicitHeight)
            compare(b.label.x, 20)
            compare(b.label.width, 260)
        }
    }
}
