import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Kobalin.UI

// The felt button: a piece of felt with a running stitch 5 inside its edge. Held down it squashes
// to 0.96 on the press spring and its felt lies flatter; disabled, felt, label and stitch are
// drawn at half opacity as one picture (the felt does not show through the stitch).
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
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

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
    }

    background: FeltSurface {
        theme: control.theme
        color: control.feltColor
        shape: FeltShape.RoundedRect
        radius: control.metrics.radius
        flat: control.metrics.flat
        pressed: control.down
    }

    // Felt, label and stitch dim as one: they are drawn inside a group that reaches past the
    // button as far as the felt's shadows do, flattened into one layer while it is translucent.
    Item {
        id: group
        objectName: "dimGroup"
        readonly property real reach: 48
        x: -reach
        y: -reach
        width: control.width + 2 * reach
        height: control.height + 2 * reach
        opacity: control.enabled ? 1 : 0.5
        layer.enabled: opacity < 1

        Item {
            id: face
            x: group.reach
            y: group.reach
            width: control.width
            height: control.height

            StitchOutline {
                anchors.fill: parent
                z: 2
                theme: control.theme
                radius: control.metrics.radius - 4
                inset: 5
                color: control.metrics.stitch
                lineWidth: control.metrics.stitchWidth
            }
        }
    }

    // The control places its background and label in its own coordinates; the face lies exactly
    // over the control, so they keep their places there.
    function adopt() {
        if (background) {
            background.parent = face
            background.z = 0
        }
        if (contentItem) {
            contentItem.parent = face
            contentItem.z = 1
        }
    }
    onBackgroundChanged: adopt()
    onContentItemChanged: adopt()
    Component.onCompleted: adopt()
}
