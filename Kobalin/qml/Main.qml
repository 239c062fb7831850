import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Kobalin.UI

// The window: the root view of the desktop layout (or the phone layout with -KBLPhone) under the
// menus.
ApplicationWindow {
    id: window

    required property QtObject setup
    required property QtObject shell

    title: "Kobalin"
    width: 1080
    height: 760 + menuBar.implicitHeight
    minimumWidth: 940
    minimumHeight: 680 + menuBar.implicitHeight
    visible: true
    color: Theme.current.bg(Tint.Home)

    onClosing: close => close.accepted = shell.windowClosing()

    menuBar: MenuBar {
        Menu {
            title: "&File"
            Action {
                text: "Add Folder…"
                shortcut: "Ctrl+O"
                onTriggered: setup.addFolderWithPanel("")
            }
            Action {
                text: "Scan Again"
                shortcut: "Ctrl+R"
                enabled: !AppModel.isActive
                onTriggered: AppModel.requestScan()
            }
            MenuSeparator {}
            Action {
                text: "Settings…"
                shortcut: "Ctrl+,"
                onTriggered: AppModel.showSettings = true
            }
            MenuSeparator {}
            Action {
                text: "Quit"
                shortcut: StandardKey.Quit
                onTriggered: shell.quit()
            }
        }
        Menu {
            title: "&Help"
            Action {
                text: "Kobalin Help"
                onTriggered: SystemLinks.openWebPage(SystemLinks.Website)
            }
            Action {
                text: "Privacy Policy"
                onTriggered: SystemLinks.openWebPage(SystemLinks.PrivacyPolicy)
            }
            Action {
                text: "Contact Support"
                onTriggered: SystemLinks.openWebPage(SystemLinks.Support)
            }
        }
    }

    Loader {
        anchors.fill: parent
        sourceComponent: window.setup.phonePreview ? phone : desktop
    }

    Component {
        id: desktop
        DesktopRootView {
            sources: Slots.component("SourcesSection")
            onRequestAccess: window.setup.requestContinueFromPermission()
        }
    }

    // The phone layout, in its preview when there is one, else at the phone's width.
    Component {
        id: phone
        Item {
            ScreenLoader {
                id: preview
                anchors.fill: parent
                type: "PhonePreview"
            }
            PhoneRootView {
                visible: preview.item === null
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(440, parent.width)
                height: parent.height
            }
        }
    }

    // The photo store's own question, and the place to change the answer later.
    Dialog {
        id: photosDialog
        property bool asking: false // answering the store's question, rather than changing the setting
        anchors.centerIn: parent
        modal: true
        title: "Allow Kobalin to see your photo library?"
        standardButtons: Dialog.Yes | Dialog.No
        Label {
            width: 360
            wrapMode: Text.WordWrap
            text: "Kobalin looks at the videos in the photo library to find the big ones. Nothing leaves your computer."
        }
        Component.onCompleted: {
            standardButton(Dialog.Yes).text = "Allow"
            standardButton(Dialog.No).text = "Don't Allow"
        }
        onAccepted: asking ? window.setup.answerPhotosPrompt(true) : window.setup.setPhotosAllowed(true)
        onRejected: asking ? window.setup.answerPhotosPrompt(false) : window.setup.setPhotosAllowed(false)
    }
    Connections {
        target: window.setup
        function onPhotosPromptRequested() {
            photosDialog.asking = true
            photosDialog.open()
        }
        function onPhotosSettingsRequested() {
            photosDialog.asking = false
            photosDialog.open()
        }
    }

    // The folder chooser of the toolkit, when the desktop has none to offer.
    FolderDialog {
        id: folderDialog
        onAccepted: window.setup.addChosenFolders([selectedFolder])
    }
    Connections {
        target: window.setup
        function onFolderDialogRequested(title, acceptLabel, start) {
            folderDialog.title = title
            folderDialog.acceptLabel = acceptLabel
            if (start.toString() !== "")
                folderDialog.currentFolder = start
            folderDialog.open()
        }
    }
}
