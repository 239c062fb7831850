import QtQuick
import QtQuick.Templates as T
import Kobalin.UI

// The minimal look's main button around any label: an accent rounded rectangle with 20 of room
// at the sides and 8 above and below, full width (56 high at least) or, compact, its own width
// (at least 132 by 52). Pressing dims it to 0.86 and shrinks it to 0.98 with a 0.12 s ease-out;
// disabled, it shows at 0.45 whatever the press. Labels take `labelColor`.
T.AbstractButton {
    id: control

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (control.enabled) control.clicked()
    // Announced disabled while disabled (ControlAccessible).
    readonly property bool accessibleControl: true

    property appTheme theme: Theme.current
    property bool compact: false
    readonly property color labelColor: theme.mini.onAccent

    // 0 at rest, 1 pressed; only the press animates, enabling and disabling do not.
    property real pressAmount: pressed ? 1 : 0
    Behavior on pressAmount {
        NumberAnimation {
            readonly property motionAnimation motion: Motion.easeOut(0.12)
            duration: motion.milliseconds
            easing: motion.easing
        }
    }

    // At least 20 of room at the sides and 8 above and below; more centres the label in the frame.
    leftPadding: Math.max(20, (width - implicitContentWidth) / 2)
    rightPadding: leftPadding
    topPadding: Math.max(8, (height - implicitContentHeight) / 2)
    bottomPadding: topPadding
    implicitWidth: Math.max(implicitContentWidth + 40, compact ? 132 : 0)
    implicitHeight: Math.max(implicitContentHeight + 16, compact ? 52 : 56)

    opacity: enabled ? 1 - 0.14 * pressAmount : 0.45
    scale: 1 - 0.02 * pressAmount

    // The rounded rectangle is also the hit area.
    containmentMask: background
    background: RoundedFill {
        theme: control.theme
        radius: 24
        color: control.theme.mini.accent
    }
}
