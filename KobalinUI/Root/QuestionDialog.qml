pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Kobalin.UI

// A question over the window, drawn in the current look: a title (also its accessible name), a
// message, the button that says no and the one that goes ahead. Each opening ends in one
// answered(yes): the second button is yes, the first button or Escape is no. Tab moves between
// the buttons; the one that does nothing harmful has the focus first. withdraw() closes it
// without an answer.
T.Dialog {
    id: dialog

    property appTheme theme: Theme.current
    property string message
    property string cancelText
    property string confirmText
    // The yes is destructive: drawn as such, and the no has the focus first.
    property bool destructive: false

    signal answered(bool yes)

    property bool asking: false // opened and not answered yet
    property bool saidYes: false

    function answer(yes) {
        saidYes = yes
        close()
    }
    function withdraw() {
        asking = false
        close()
    }

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: 340
    implicitHeight: contentHeight + topPadding + bottomPadding
    modal: true
    focus: true
    padding: 20
    closePolicy: T.Popup.NoAutoClose

    onAboutToShow: {
        saidYes = false
        asking = true
    }
    onOpened: (destructive ? cancelButton : confirmButton).forceActiveFocus()
    onClosed: {
        if (!asking)
            return
        asking = false
        answered(saidYes)
    }

    T.Overlay.modal: Rectangle { color: dialog.theme.mini.scrim }

    background: Rectangle {
        color: dialog.theme.isFunky ? dialog.theme.felt.cream : dialog.theme.bg(Tint.Plain)
        radius: 14
        border.color: dialog.theme.hairline
    }

    contentItem: Column {
        spacing: 10
        Keys.onEscapePressed: dialog.answer(false)
        TT {
            objectName: "questionTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            theme: dialog.theme
            text: dialog.title
            size: 15
            weight: ThemeWeight.Semibold
            plain: true
            Accessible.role: Accessible.Heading
        }
        TT {
            objectName: "questionMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            theme: dialog.theme
            text: dialog.message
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
                id: cancelButton
                objectName: "questionCancel"
                theme: dialog.theme
                text: dialog.cancelText
                KeyNavigation.tab: confirmButton
                onClicked: dialog.answer(false)
            }
            DialogButton {
                id: confirmButton
                objectName: "questionConfirm"
                theme: dialog.theme
                text: dialog.confirmText
                destructive: dialog.destructive
                KeyNavigation.tab: cancelButton
                onClicked: dialog.answer(true)
            }
        }
    }
}
