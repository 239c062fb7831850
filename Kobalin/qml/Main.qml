import QtQuick
import QtQuick.Controls
import Kobalin.UI

// The window: the root view of the desktop layout (or the phone layout with -KBLPhone) under the
// menus.
ApplicationWindow {
    id: window

    required property QtObject setup
    required property SourcesModel sources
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
            objectName: "fileMenu"
            title: "&File"
            ShortcutMenuItem {
                action: Action {
                    text: "Add Folder…"
                    shortcut: "Ctrl+O"
                    onTriggered: window.sources.addFolderWithPanel("")
                }
            }
            ShortcutMenuItem {
                action: Action {
                    text: "Scan Again"
                    shortcut: "Ctrl+R"
                    enabled: !AppModel.isActive
                    onTriggered: AppModel.requestScan()
                }
            }
            MenuSeparator {}
            ShortcutMenuItem {
                action: Action {
                    text: "Settings…"
                    shortcut: "Ctrl+,"
                    onTriggered: AppModel.showSettings = true
                }
            }
            MenuSeparator {}
            ShortcutMenuItem {
                action: Action {
                    text: "Quit"
                    // Every Linux desktop's quit key, also where the platform names none.
                    shortcut: "Ctrl+Q"
                    onTriggered: window.shell.quit()
                }
            }
        }
        Menu {
            objectName: "helpMenu"
            title: "&Help"
            ShortcutMenuItem {
                action: Action {
                    text: "Kobalin Help"
                    onTriggered: SystemLinks.openWebPage(SystemLinks.Website)
                }
            }
            ShortcutMenuItem {
                action: Action {
                    text: "Privacy Policy"
                    onTriggered: SystemLinks.openWebPage(SystemLinks.PrivacyPolicy)
                }
            }
            ShortcutMenuItem {
                action: Action {
                    text: "Contact Support"
                    onTriggered: SystemLinks.openWebPage(SystemLinks.Support)
                }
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
                    sources: window.sources
                    model: AppModel
                }
            }
            makesScreens: window.setup.launched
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
                makesScreens: window.setup.launched
            }
        }
    }

    // The photo store's own questions, asked through the window one at a time, and the place to
    // change the photo access later (the same question, answered into the setting). Each is made
    // when it is first asked.
    Loader {
        id: storeQuestion
        active: false
        sourceComponent: Item {
            readonly property alias question: question
            StoreQuestion {
                id: question
                objectName: "storeQuestion"
                onAnswered: yes => {
                    if (question.kind === StoreQuestion.Deletion)
                        window.setup.answerPhotosDeletion(yes)
                    else
                        window.setup.answerPhotosPrompt(yes)
                }
            }
        }
        function ask(kind, count) {
            active = true
            item.question.kind = kind
            item.question.count = count
            item.question.open()
        }
    }
    Loader {
        id: accessSetting
        active: false
        sourceComponent: Item {
            readonly property alias question: accessQuestion
            StoreQuestion {
                id: accessQuestion
                objectName: "accessSetting"
                onAnswered: yes => window.setup.setPhotosAllowed(yes)
            }
        }
    }
    Connections {
        target: window.setup
        function onPhotosPromptRequested() {
            storeQuestion.ask(StoreQuestion.Access, 1)
        }
        function onPhotosDeletionRequested(count) {
            storeQuestion.ask(StoreQuestion.Deletion, count)
        }
        function onPhotosQuestionWithdrawn() {
            if (storeQuestion.item)
                storeQuestion.item.question.withdraw()
        }
        function onPhotosSettingsRequested() {
            accessSetting.active = true
            accessSetting.item.question.open()
        }
    }

    // The folder chooser of the toolkit, when the desktop has none to offer; made when first needed.
    Loader {
        id: folderDialog
        active: false
        source: "FolderDialogItem.qml"
        onLoaded: item.chosen.connect(folder => window.setup.addChosenFolders([folder]))
    }
    Connections {
        target: window.setup
        function onFolderDialogRequested(title, acceptLabel, start) {
            folderDialog.active = true
            folderDialog.item.open(title, acceptLabel, start)
        }
    }
}
