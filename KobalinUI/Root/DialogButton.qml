import QtQuick
import QtQuick.Templates as T
import Kobalin.UI

// A button of a question over the window; Space, Return or Enter presses it when it has the
// focus, which its outline shows.
T.Button {
    id: control

    property appTheme theme: Theme.current
    property bool destructive: false

    implicitWidth: Math.max(130, implicitContentWidth + 32)
    implicitHeight: 44

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: TT {
        theme: control.theme
        text: control.text
        size: 14
        weight: ThemeWeight.Semibold
        plain: true
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: control.destructive ? control.theme.felt.threadCoral : control.theme.accent
    }
    background: Rectangle {
        radius: 10
        color: control.down ? control.theme.hairline : "transparent"
        border.color: control.activeFocus ? control.theme.accent : control.theme.hairline
        border.width: control.activeFocus ? 2 : 1
    }
    Accessible.name: text
    Accessible.onPressAction: if (control.enabled) control.clicked()
}
