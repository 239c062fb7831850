import QtQuick
import QtQuick.Layouts
import QtTest
import Kobalin.UI

Rectangle {
    id: stage
    width: 400
    height: 560
    color: "white"

    readonly property appTheme funky: Theme.make(ThemeKind.Funky, false)

    ColumnLayout {
        id: column
        x: 20
        y: 60
        width: 300
        spacing: 10

        FeltButtonStyle { id: primary; theme: stage.funky; text: "Convert" }
        FeltButtonStyle { id: secondary; theme: stage.funky; kind: FeltButtonStyle.Secondary; text: "Not now" }
        FeltButtonStyle { id: butter; theme: stage.funky; kind: FeltButtonStyle.Butter; text: "Pause" }
        FeltButtonStyle { id: compact; theme: stage.funky; kind: FeltButtonStyle.Compact; text: "Go" }
        FeltButtonStyle {
            id: longButter
            theme: stage.funky
            kind: FeltButtonStyle.Butter
            text: "Resume converting every video"
        }
        FeltButtonStyle { id: tinted; theme: stage.funky; color: stage.funky.felt.sky; text: "Sky" }
    }

    FeltButtonStyle {
        id: disabled
        x: 20
        y: 440
        width: 300
        theme: stage.funky
        text: "Convert"
        enabled: false
    }

    Row {
        x: 20
        y: 10
        spacing: 10
        RoundFeltButton { id: round; theme: stage.funky; text: "Settings" }
        ChipStyle { id: chipButton; theme: stage.funky; text: "200 MB" }
        FeltChip { id: chip; theme: stage.funky; text: "4K" }
        FeltChip { id: butterChip; theme: stage.funky; text: "Kept"; color: stage.funky.felt.butter }
    }

    Row {
        id: custom
        x: 20
        y: 500
        spacing: 10
        FeltButtonStyle {
            id: iconButton
            theme: stage.funky
            kind: FeltButtonStyle.Compact
            text: "Convert"
            contentItem: Row {
                spacing: 10
                SewnButton { size: 26; anchors.verticalCenter: parent.verticalCenter }
                Text { text: "Convert"; font: iconButton.font; color: iconButton.labelColor }
            }
        }
        ChipStyle {
            id: iconChip
            theme: stage.funky
            text: "Close"
            label: Row {
                spacing: 8
                Rectangle { width: 12; height: 12; anchors.verticalCenter: parent.verticalCenter }
                Text { text: "Close"; font: iconChip.font; color: iconChip.labelColor }
            }
        }
    }

    SignalSpy { id: clicks; signalName: "clicked" }

    TestCase {
        name: "FeltButtons"
        when: windowShown

        function init() {
            clicks.clear()
            chip.on = false
        }

        function labelWidth(button) {
            return button.contentItem.implicitWidth
        }

        function test_kindsSizeThemselves_data() {
            return [
                { tag: "primary", button: primary, height: 54, width: 300, radius: 16, inset: 18 },
                { tag: "secondary", button: secondary, height: 48, width: 300, radius: 14, inset: 18 },
                { tag: "butter", button: butter, height: 44, width: -1, radius: 12, inset: 14 },
                { tag: "compact", button: compact, height: 52, width: -1, radius: 14, inset: 18 },
                { tag: "long butter", button: longButter, height: 44, width: -1, radius: 12, inset: 14 },
            ]
        }

        function test_kindsSizeThemselves(data) {
            const b = data.button
            compare(b.height, data.height)
            if (data.width > 0) {
                compare(b.width, data.width)
            } else {
                compare(b.implicitWidth, labelWidth(b) + 2 * data.inset)
                verify(Math.abs(b.width - b.implicitWidth) < 1) // the layout rounds to whole points
            }
            verify(labelWidth(b) > 10)
            compare(b.metrics.radius, data.radius)
        }

        function test_longButterGrowsWithItsLabel() {
            verify(longButter.width > butter.width + 100)
            compare(longButter.implicitWidth, labelWidth(longButter) + 28)
            verify(longButter.width < column.width)
        }

        function test_coloursAndStitches_data() {
            const f = stage.funky.felt
            return [
                { tag: "primary", button: primary, felt: f.roseD, flat: false, stitch: f.threadCream, width: 2 },
                { tag: "secondary", button: secondary, felt: f.cream, flat: true, stitch: f.ink2, width: 1.8 },
                { tag: "butter", button: butter, felt: f.butter, flat: false, stitch: f.threadCoral, width: 2 },
                { tag: "compact", button: compact, felt: f.roseD, flat: false, stitch: f.threadCream, width: 2 },
                { tag: "explicit colour", button: tinted, felt: f.sky, flat: false, stitch: f.threadCream, width: 2 },
            ]
        }

        function test_coloursAndStitches(data) {
            const b = data.button
            compare(b.background.color, data.felt)
            compare(b.background.flat, data.flat)
            compare(b.background.radius, b.metrics.radius)
            compare(b.background.stitchColor, data.stitch)
            compare(b.background.stitchWidth, data.width)
            compare(b.background.stitchInset, 5)
            compare(b.background.stitchRadius, b.metrics.radius - 4)
            compare(b.contentItem.color, stage.funky.felt.ink)
        }

        function test_clicksKeysAndAccessibility() {
            clicks.target = primary
            mouseClick(primary, 150, 27)
            compare(clicks.count, 1)
            primary.forceActiveFocus()
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Enter)
            compare(clicks.count, 4)
            compare(primary.Accessible.role, Accessible.Button)
            compare(primary.Accessible.name, "Convert")
            compare(round.Accessible.role, Accessible.Button)
            compare(round.Accessible.name, "Settings")
            compare(chipButton.Accessible.name, "200 MB")
            // The labels add nothing to the buttons' names; a tag's text is read.
            verify(primary.contentItem.Accessible.ignored)
            verify(chipButton.contentItem.contentItem.Accessible.ignored)
            verify(!chip.contentItem.Accessible.ignored)
        }

        function test_disabledDoesNotActAndDimsAsOne() {
            clicks.target = disabled
            mouseClick(disabled, 150, 27)
            disabled.forceActiveFocus()
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return)
            compare(clicks.count, 0)
            // On a stitch the cream thread is half over the white stage, with no rose of the felt
            // beneath it showing through (felt and stitch dim as one).
            const image = grabImage(stage)
            const stitchTop = disabled.y + 5
            let best = 0
            for (let x = disabled.x + 24; x < disabled.x + 60; ++x)
                best = Math.max(best, image.pixel(x, stitchTop).g)
            const thread = stage.funky.felt.threadCream
            fuzzyCompare(best, 0.5 * thread.g + 0.5, 0.03)
            compare(disabled.opacity, 0.5)
            compare(primary.opacity, 1)
        }

        function test_pressSquashesAndPressesTheFelt_data() {
            return [
                { tag: "felt button", button: primary, scale: 0.96, surface: () => primary.background },
                { tag: "round button", button: round, scale: 0.94, surface: () => round.background },
                { tag: "chip", button: chipButton, scale: 0.96, surface: () => findChild(chipButton, "chipFelt") },
            ]
        }

        function test_pressSquashesAndPressesTheFelt(data) {
            const b = data.button
            mousePress(b, b.width / 2, b.height / 2)
            verify(data.surface().pressed)
            const scaled = b === chipButton ? b.contentItem : b
            tryCompare(scaled, "scale", data.scale)
            mouseRelease(b, b.width / 2, b.height / 2)
            verify(!data.surface().pressed)
            tryCompare(scaled, "scale", 1)
        }

        function test_hitAreaIsTheFelt() {
            clicks.target = round
            mouseClick(round, 3, 3)       // the square's corner, off the disc
            compare(clicks.count, 0)
            mouseClick(round, 22, 40)     // on the disc
            compare(clicks.count, 1)
            clicks.clear()
            clicks.target = chipButton
            mouseClick(chipButton, chipButton.width / 2, 2)   // the empty space above the chip
            compare(clicks.count, 0)
            mouseClick(chipButton, 2, 6)                       // the chip's own corner
            compare(clicks.count, 1)
            clicks.clear()
            clicks.target = primary
            mouseClick(primary, 1, 1)                          // outside the 16-point corner
            compare(clicks.count, 0)
            mouseClick(primary, 8, 27)
            compare(clicks.count, 1)
        }

        function test_replacedLabelsKeepTheKindsFrame() {
            compare(iconButton.implicitWidth, iconButton.contentItem.implicitWidth + 36)
            compare(iconButton.height, 52)
            compare(iconButton.contentItem.x, 18)
            compare(iconChip.label.parent, iconChip.contentItem)
            compare(iconChip.implicitWidth, iconChip.label.implicitWidth + 28)
            compare(iconChip.height, 44)
            compare(iconChip.Accessible.name, "Close")
            clicks.target = iconChip
            mouseClick(iconChip, iconChip.width / 2, iconChip.height / 2)
            compare(clicks.count, 1)
            clicks.clear()
            clicks.target = iconButton
            mouseClick(iconButton, iconButton.width / 2, iconButton.height / 2)
            compare(clicks.count, 1)
        }

        function test_chipGeometry() {
            compare(chip.height, 44)                 // 36 of felt and 4 above and below
            compare(chip.width, chip.contentItem.implicitWidth + 28)
            compare(chip.background.y, 4)
            compare(chip.background.height, 36)
            compare(findChild(chip, "chipEnds").vertical, 6)
            compare(findChild(chip, "chipEnds").horizontal, 5)
            compare(chip.contentItem.color, stage.funky.felt.ink)
        }

        function test_chipTurnsOverOnTheFeltSpring() {
            const felt = findChild(chip, "chipFelt")
            const ends = findChild(chip, "chipEnds")
            const f = stage.funky.felt
            compare(felt.color, f.cream)
            compare(ends.color, f.ink2)
            fuzzyCompare(ends.opacity, 0.55, 1e-6)
            chip.on = true
            tryVerify(() => chip.onness > 0 && chip.onness < 1)
            tryCompare(chip, "onness", 1, 2000)
            compare(felt.color, f.rose)
            compare(ends.color, f.threadCream)
            compare(ends.opacity, 1)
            // An explicit colour holds whether on or off.
            const butterFelt = findChild(butterChip, "chipFelt")
            compare(butterFelt.color, f.butter)
            butterChip.on = true
            tryCompare(butterChip, "onness", 1, 2000)
            compare(butterFelt.color, f.butter)
            compare(findChild(butterChip, "chipEnds").color, f.threadCream)
        }
    }
}
