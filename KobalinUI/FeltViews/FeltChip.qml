import QtQuick
import QtQuick.Templates as T
import Kobalin.UI

// A small felt tag, on or off: cream with faint ink end stitches when off, rose with cream ones
// when on (or an explicit colour either way), turning over on the felt spring. Pressed it
// squashes to 0.96 with the press spring. 36 high at least, 14 of felt beside the label, and 4
// of empty space above and below. Not a button (ChipStyle is the chip as a button).
//
//   FeltChip { on: true; text: "4K" }
//   FeltChip { color: theme.felt.butter; contentItem: Row { … } }
T.Control {
    id: chip

    property appTheme theme: Theme.current
    property bool on: false
    // The felt's colour whether on or off; transparent (the default) means rose on, cream off.
    property color color: "transparent"
    property bool pressed: false
    property string text

    readonly property color labelColor: theme.felt.ink
    // 0 off … 1 on, following `on` on the felt spring.
    property real onness: on ? 1 : 0
    Behavior on onness {
        enabled: chip.ready
        NumberAnimation { duration: Motion.felt.milliseconds; easing: Motion.felt.easing }
    }
    property bool ready: false
    Component.onCompleted: ready = true

    // a blended into b by t (clamped to 0…1), both taken opaque.
    function blend(a, b, t) {
        const f = Math.min(1, Math.max(0, t))
        return Qt.tint(a, Qt.rgba(b.r, b.g, b.b, f))
    }

    font: Theme.textRole(TextRole.Chip)
    leftPadding: 14
    rightPadding: 14
    topPadding: 4
    bottomPadding: 4
    topInset: 4
    bottomInset: 4
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(36, implicitContentHeight) + topPadding + bottomPadding

    scale: pressed ? 0.96 : 1
    Behavior on scale {
        NumberAnimation { duration: Motion.press.milliseconds; easing: Motion.press.easing }
    }

    contentItem: Text {
        text: chip.text
        font: chip.font
        color: chip.labelColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.NoWrap
        maximumLineCount: 1
        textFormat: Text.PlainText
        // A tag's text is read as text; a chip button's name says it instead (it ignores its chip).
        Accessible.ignored: chip.Accessible.ignored
    }

    background: Item {
        FeltSurface {
            objectName: "chipFelt"
            anchors.fill: parent
            theme: chip.theme
            color: chip.color.a > 0 ? chip.color : chip.blend(chip.theme.felt.cream, chip.theme.felt.rose, chip.onness)
            shape: FeltShape.RoundedRect
            radius: 4
            pressed: chip.pressed
        }
        LabelEnds {
            objectName: "chipEnds"
            anchors.fill: parent
            theme: chip.theme
            color: chip.blend(chip.theme.felt.ink2, chip.theme.felt.threadCream, chip.onness)
            opacity: 0.55 + 0.45 * Math.min(1, Math.max(0, chip.onness))
            vertical: 6
            horizontal: 5
        }
    }
}
