import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// The short note at the foot of a screen. Minimal: muted 15-point text, each line centred,
// across the width and at least 44 high. Funky: the lavender felt banner.
Item {
    id: root

    property appTheme theme: Theme.current
    property string text
    readonly property Item label: theme.isFunky ? banner.label : minimal

    Layout.fillWidth: true
    implicitWidth: theme.isFunky ? banner.implicitWidth : minimal.implicitWidth
    implicitHeight: theme.isFunky ? banner.implicitHeight : Math.max(44, minimal.implicitHeight)

    TT {
        id: minimal
        visible: !root.theme.isFunky
        anchors.verticalCenter: parent.verticalCenter
        width: root.width
        theme: root.theme
        text: root.text
        size: 15
        muted: true
        horizontalAlignment: RunText.AlignHCenter
    }

    Banner {
        id: banner
        visible: root.theme.isFunky
        width: root.width
        height: root.height
        theme: root.theme
        text: root.text
        color: root.theme.felt.lavender
    }
}
