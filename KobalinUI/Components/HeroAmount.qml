import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// The big amount of disk space: the number with its unit beside it, on one baseline. When it
// first comes on screen the number counts up from 0 (0.7 s, ease-out); later changes of `bytes`
// spring to the new value while the unit and the decimals switch at once. In the funky look,
// with `underline`, a coral stitch line is sewn in under the number 0.6 s after the count
// starts. With reduce motion everything jumps. The row shrinks to 0.6 of its size to fit the
// width it is given, then is cut. A screen reader hears the amount ("1.2 GB"), never a value
// on the way to it.
Item {
    id: root

    property appTheme theme: Theme.current
    property bool reduceMotion: Theme.reduceMotion
    property double bytes: 0
    property bool underline: false
    property real size: 72

    readonly property heroAmountLayout figures: Amounts.hero(bytes, size, theme.isFunky)
    readonly property bool showsUnderline: theme.isFunky && underline
    readonly property Item numberItem: number
    readonly property Item unitItem: unit
    readonly property Item underlineItem: line

    // The number on screen, and how far the underline is sewn.
    property real shown: 0
    property real sewn: 0
    property bool appeared: false

    // The row at full size, and the factor it is drawn at to fit the width.
    readonly property real naturalRowWidth: measure.implicitWidth + figures.spacing + unitMetrics.advanceWidth
    readonly property real fit: width > 0 && naturalRowWidth > width
                                ? Math.max(0.6, width / naturalRowWidth) : 1
    readonly property real ascent: Math.max(number.baselineOffset, unit.baselineOffset)
    readonly property real rowHeight: ascent + Math.max(number.height - number.baselineOffset,
                                                        unit.height - unit.baselineOffset)

    Layout.fillWidth: true
    Layout.maximumWidth: implicitWidth
    implicitWidth: Math.max(naturalRowWidth, showsUnderline ? figures.underlineWidth : 0)
    implicitHeight: rowHeight + (showsUnderline ? figures.underlineGap + line.height : 0)

    Accessible.role: Accessible.StaticText
    Accessible.name: figures.text

    RollingNumber {
        id: measure
        visible: false
        value: root.shown
        decimals: root.figures.decimals
        font: root.theme.heroFont(root.figures.size)
        tracking: root.figures.tracking
    }

    TextMetrics {
        id: unitMetrics
        font: root.theme.font(root.figures.unitSize, root.figures.unitWeight, TextStyle.Title)
        text: root.figures.unit
    }

    Item {
        id: row
        width: root.width > 0 ? root.width : root.naturalRowWidth
        height: root.rowHeight
        clip: root.fit * root.naturalRowWidth > width + 0.5

        RollingNumber {
            id: number
            objectName: "number"
            y: root.ascent - baselineOffset
            theme: root.theme
            value: root.shown
            decimals: root.figures.decimals
            font: root.theme.heroFont(root.figures.size * root.fit)
            tracking: root.figures.tracking * root.fit
            color: root.theme.ink
        }

        Text {
            id: unit
            objectName: "unit"
            x: number.implicitWidth + root.figures.spacing * root.fit
            y: root.ascent - baselineOffset
            text: root.figures.unit
            textFormat: Text.PlainText
            font: root.theme.font(root.figures.unitSize * root.fit, root.figures.unitWeight, TextStyle.Title)
            color: root.theme.isFunky ? root.theme.felt.ink : root.theme.mini.accent
            Accessible.ignored: true
        }
    }

    StitchLine {
        id: line
        objectName: "underline"
        // A stitch of no length would still show its round cap.
        visible: root.showsUnderline && root.sewn > 0
        y: root.rowHeight + root.figures.underlineGap
        width: root.figures.underlineWidth
        height: 4
        theme: root.theme
        color: root.theme.felt.threadCoral
        progress: root.sewn
    }

    NumberAnimation {
        id: counting
        target: root
        property: "shown"
        duration: Motion.countUp.milliseconds
        easing: Motion.countUp.easing
    }

    SequentialAnimation {
        id: sewing
        ClockWait { duration: 600 }
        NumberAnimation {
            target: root
            property: "sewn"
            to: 1
            duration: Motion.stitch.milliseconds
            easing: Motion.stitch.easing
        }
    }

    NumberAnimation {
        id: rolling
        readonly property motionAnimation motion: Motion.spring(0.32, 0.6)
        target: root
        property: "shown"
        duration: motion.milliseconds
        easing: motion.easing
    }

    readonly property bool onScreen: visible && Window.window !== null
    function appear() {
        if (appeared || !onScreen)
            return
        appeared = true
        const target = figures.target
        if (reduceMotion) {
            shown = target
            sewn = 1
            return
        }
        counting.from = 0
        counting.to = target
        counting.start()
        sewing.start()
    }
    onOnScreenChanged: appear()
    Component.onCompleted: appear()

    onBytesChanged: {
        if (!appeared)
            return
        counting.stop()
        rolling.stop()
        const target = Amounts.hero(bytes, size, theme.isFunky).target
        if (reduceMotion) {
            shown = target
            return
        }
        rolling.from = shown
        rolling.to = target
        rolling.start()
    }
}
