import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// The first screen: what the application looks at, and the way on. When access to the videos was
// refused it says so and offers the place where access is granted instead. It asks for nothing
// itself: "Continue" emits continueRequested() for its owner, once per press.
Item {
    id: root

    property appTheme theme: Theme.current
    readonly property bool refused: AppModel.access === AppModelEnums.Access.Denied
    readonly property bool opened: AppModel.access === AppModelEnums.Access.Full
                                   || AppModel.access === AppModelEnums.Access.Limited

    signal continueRequested()
    // Emitted as the refused screen's button opens the access settings.
    signal settingsRequested()

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    function activate() {
        if (root.refused) {
            root.settingsRequested()
            SystemLinks.openSettings()
        } else {
            root.continueRequested()
        }
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 0

        Item {
            objectName: "topSpace"
            Layout.fillHeight: true
            Layout.minimumHeight: 24
        }

        PermissionPouch {
            objectName: "pouch"
            visible: root.theme.isFunky
            Layout.alignment: Qt.AlignHCenter
            theme: root.theme
            open: root.opened
        }
        Item {
            visible: root.theme.isFunky
            Layout.fillHeight: true
            Layout.minimumHeight: 24
        }

        HeroBlock {
            objectName: "hero"
            Layout.fillWidth: true
            theme: root.theme
            tint: Tint.Home

            SettleIn {
                order: 1
                TT {
                    objectName: "title"
                    Layout.fillWidth: true
                    theme: root.theme
                    text: root.refused ? AppModel.copy.deniedBody : "Find the videos eating your storage"
                    size: root.refused ? 22 : 30
                    weight: root.theme.isFunky ? ThemeWeight.Heavy : ThemeWeight.Semibold
                    textStyle: TextStyle.LargeTitle
                    wrapMode: Text.WordWrap
                }
            }
            SettleIn {
                order: 2
                visible: !root.refused
                Layout.topMargin: 12
                TT {
                    objectName: "body"
                    Layout.fillWidth: true
                    theme: root.theme
                    text: AppModel.copy.permissionBody
                    size: 15
                    weight: ThemeWeight.Regular
                    textStyle: TextStyle.Body
                    muted: true
                    lineSpacing: 3
                    wrapMode: Text.WordWrap
                }
            }
        }

        Item {
            Layout.fillHeight: true
            Layout.minimumHeight: 24
        }

        SettleIn {
            order: 3
            Layout.bottomMargin: 22
            PrimaryButton {
                objectName: "action"
                theme: root.theme
                title: root.refused ? "Open Settings" : "Continue"
                onClicked: root.activate()
            }
        }
    }
}
