import QtQuick
import QtQuick.Templates as T
import Kobalin.UI

// Stands in for the felt button and chip styles until they exist: the same kinds, heights, corner
// radii, colours, insets and widths, drawn as a plain rounded rectangle with no felt or stitch.
// kind: "primary", "secondary", "butter", "compact" (felt buttons) or "chip".
T.AbstractButton {
    id: control

    Accessible.name: text

    property appTheme theme: Theme.current
    property string kind: "primary"
    // The felt colour; unset means the kind's own.
    property color color: "transparent"
    // Chips only: whether the chip is on.
    property bool on: false
    // The fill the kind would have; wide kinds stretch across their container.
    readonly property bool fillsWidth: kind === "primary" || kind === "secondary"
    readonly property color labelColor: theme.felt.ink
    readonly property var metrics: ({
        primary: { height: 54, radius: 16, inset: 18, fill: theme.felt.roseD },
        secondary: { height: 48, radius: 14, inset: 18, fill: theme.felt.cream },
        butter: { height: 44, radius: 12, inset: 14, fill: theme.felt.butter },
        compact: { height: 52, radius: 14, inset: 18, fill: theme.felt.roseD },
        chip: { height: 36, radius: 4, inset: 14, fill: on ? theme.felt.rose : theme.felt.cream }
    })[kind]

    leftPadding: metrics.inset
    rightPadding: metrics.inset
    topPadding: kind === "chip" ? 4 : 0
    bottomPadding: topPadding
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(implicitContentHeight, metrics.height) + topPadding + bottomPadding
    scale: pressed ? 0.96 : 1
    opacity: enabled ? 1 : 0.5

    background: Rectangle {
        y: control.topPadding
        height: parent.height - control.topPadding - control.bottomPadding
        radius: control.metrics.radius
        color: control.color.a > 0 ? control.color : control.metrics.fill
        border.width: 1
        border.color: control.theme.felt.ink2
    }
}
