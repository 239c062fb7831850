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

    readonly property bool phone: setup.phonePreview

    title: "Kobalin"
    // The phone preview's content is exactly the phone.
    width: phone ? 440 : 1080
    height: (phone ? setup.phoneHeight : 760) + menuBar.implicitHeight
    minimumWidth: phone ? 0 : 940
    minimumHeight: phone ? 0 : 680 + menuBar.implicitHeight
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
        sourceComponent: window.phone ? phoneView : desktopView
    }

    Component {
        id: desktopView
        DesktopRootView {
            sources: Component {
                SourcesSection {
                    setup: window.setup
                }
            }
            onRequestAccess: window.setup.requestContinueFromPermission()
        }
    }

    // The phone preview on the home tint's background, which also shows around the phone.
    Component {
        id: phoneView
        Item {
            ThemedBackground {
                tint: Tint.Home
            }
            PhonePreview {
                anchors.fill: parent
                phoneHeight: window.setup.phoneHeight
            }
        }
    }

    // The photo store's own questions, asked through the window one at a time.
    StoreQuestion {
        id: storeQuestion
        objectName: "storeQuestion"
        onAnswered: yes => {
            if (storeQuestion.kind === StoreQuestion.Deletion)
                window.setup.answerPhotosDeletion(yes)
            else
                window.setup.answerPhotosPrompt(yes)
        }
    }
    // The place to change the photo access later: the same question, answered into the setting.
    StoreQuestion {
        id: accessSetting
        objectName: "accessSetting"
        onAnswered: yes => window.setup.setPhotosAllowed(yes)
    }
    Connections {
        target: window.setup
        function onPhotosPromptRequested() {
            storeQuestion.kind = StoreQuestion.Access
            storeQuestion.open()
        }
        function onPhotosDeletionRequested(count) {
            storeQuestion.kind = StoreQuestion.Deletion
            storeQuestion.count = count
            storeQuestion.open()
        }
        function onPhotosQuestionWithdrawn() {
            storeQuestion.withdraw()
        }
        function onPhotosSettingsRequested() {
            accessSetting.open()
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
