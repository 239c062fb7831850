import QtQuick
import QtQuick.Templates as T
import Kobalin.UI

// Stands in for the round felt button style until it exists: a 44-point disc of `color` with a
// ring of `threadColor`, no felt, around its label; the disc is its hit area.
T.AbstractButton {
    id: control

    Accessible.name: text

    property appTheme theme: Theme.current
    property color color: theme.felt.cream
    property color threadColor: theme.felt.ink2

    padding: 0
    implicitWidth: 44
    implicitHeight: 44
    scale: pressed ? 0.94 : 1

    background: Rectangle {
        radius: width / 2
        color: control.color
        Rectangle {
            anchors.fill: parent
            anchors.margins: 5
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: control.threadColor
        }
    }
}
