import QtQuick
import QtQuick.Templates as T

// A button with no look of its own: its content is all there is, and its whole rectangle takes
// clicks. The accessible name is its text.
T.AbstractButton {
    padding: 0
    Accessible.name: text
    // A screen reader's press is a click.
    Accessible.onPressAction: if (enabled) clicked()
    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight, implicitContentHeight + topPadding + bottomPadding)
}
