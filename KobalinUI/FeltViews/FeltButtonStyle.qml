import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Kobalin.UI

// The felt button: a piece of felt with a running stitch 5 inside its edge. Held down it squashes
// to 0.96 on the press spring and its felt lies flatter; disabled, felt, label and stitch are
// drawn at half opacity (felt and stitch as one picture: the felt does not show through the stitch).
//
//   FeltButtonStyle { kind: FeltButtonStyle.Primary; text: "Convert"; onClicked: model.start() }
//   FeltButtonStyle {
//       kind: FeltButtonStyle.Butter; text: "Pause"
//       contentItem: RowLayout { FeltIcon { … } Text { text: "Pause"; font: parent.parent.font … } }
//   }
//
// Primary and secondary stretch across a layout (Layout.fillWidth); butter and compact take their
// label's width and the kind's inset on both sides. The default label is the text in the kind's
// text role with fixed-width digits in labelColor; a replaced contentItem can use font and
// labelColor. The whole felt takes clicks; Space, Return and Enter activate the focused button.
T.AbstractButton {
    id: control

    enum Kind { Primary, Secondary, Butter, Compact }

    property appTheme theme: Theme.current
    property int kind: FeltButtonStyle.Primary
    // The felt's colour; transparent (the default) means the kind's own.
    property color color: "transparent"

    readonly property var metrics: {
        const felt = control.theme.felt
        switch (control.kind) {
        case FeltButtonStyle.Secondary:
            return { height: 48, radius: 14, color: felt.cream, inset: 18, flat: true, role: TextRole.Button2,
                     stitch: felt.ink2, stitchWidth: 1.8 }
        case FeltButtonStyle.Butter:
            return { height: 44, radius: 12, color: felt.butter, inset: 14, flat: false, role: TextRole.Button,
                     stitch: felt.threadCoral, stitchWidth: 2 }
        case FeltButtonStyle.Compact:
            return { height: 52, radius: 14, color: felt.roseD, inset: 18, flat: false, role: TextRole.Button,
                     stitch: felt.threadCream, stitchWidth: 2 }
        default:
            return { height: 54, radius: 16, color: felt.roseD, inset: 18, flat: false, role: TextRole.Button,
                     stitch: felt.threadCream, stitchWidth: 2 }
        }
    }
    readonly property bool fillsWidth: kind === FeltButtonStyle.Primary || kind === FeltButtonStyle.Secondary
    readonly property color feltColor: color.a > 0 ? color : metrics.color
    readonly property color labelColor: theme.felt.ink

    Layout.fillWidth: fillsWidth
    padding: 0
    leftPadding: metrics.inset
    rightPadding: metrics.inset
    font: Theme.textRole(metrics.role)
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(metrics.height, implicitContentHeight + topPadding + bottomPadding)

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (control.enabled) control.clicked()
    // Announced disabled while disabled (ControlAccessible).
    readonly property bool accessibleControl: true
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    opacity: enabled ? 1 : 0.5
    scale: down ? 0.96 : 1
    Behavior on scale {
        NumberAnimation { duration: Motion.press.milliseconds; easing: Motion.press.easing }
    }

    containmentMask: HitShape {
        shape: FeltShape.RoundedRect
        radius: control.metrics.radius
        rect: Qt.rect(0, 0, control.width, control.height)
    }

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.labelColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
        Accessible.ignored: true // the button's name says it
    }

    // Felt and stitch are one picture, so at half opacity the felt does not show through the stitch.
    background: StitchedFelt {
        theme: control.theme
        color: control.feltColor
        radius: control.metrics.radius
        flat: control.metrics.flat
        pressed: control.down
        stitchColor: control.metrics.stitch
        stitchWidth: control.metrics.stitchWidth
        stitchInset: 5
        stitchRadius: control.metrics.radius - 4
    }
}
