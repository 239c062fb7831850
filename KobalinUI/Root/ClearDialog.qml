import QtQuick
import QtQuick.Templates as T
import Kobalin.UI

// The confirmation before clearing originals: the app model's title and message, the destructive
// button and "Not now".
T.Popup {
    id: dialog

    signal confirmed()

    property appTheme theme: Theme.current

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: 340
    implicitHeight: contentHeight + topPadding + bottomPadding
    modal: true
    focus: true
    padding: 20
    closePolicy: T.Popup.CloseOnEscape

    T.Overlay.modal: Rectangle { color: dialog.theme.mini.scrim }

    background: Rectangle {
        color: dialog.theme.isFunky ? dialog.theme.felt.cream : dialog.theme.bg(Tint.Plain)
        radius: 14
        border.color: dialog.theme.hairline
    }

    contentItem: Column {
        spacing: 10
        TT {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            theme: dialog.theme
            text: AppModel.clearConfirmTitle
            size: 15
            weight: ThemeWeight.Semibold
            plain: true
            Accessible.role: Accessible.Heading
        }
        TT {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            theme: dialog.theme
            text: AppModel.clearConfirmMessage
            size: 13
            weight: ThemeWeight.Regular
            muted: true
            plain: true
        }
        Item { width: 1; height: 6 }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            DialogButton {
                objectName: "clearCancel"
                theme: dialog.theme
                text: "Not now"
                onClicked: dialog.close()
            }
            DialogButton {
                objectName: "clearConfirm"
                theme: dialog.theme
                text: AppModel.clearConfirmButton
                destructive: true
                onClicked: {
                    dialog.close()
                    dialog.confirmed()
                }
            }
        }
    }
}
