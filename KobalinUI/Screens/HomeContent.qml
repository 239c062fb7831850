import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// The home column: the title bar with the look switch and the settings button; then, scrolling,
// what the last scan found (or the first scan's progress), the size-limit chips and the notes,
// and the extra content (the sources panel on the desktop); at the foot, where showsButtons
// allows and there is something worth converting, the buttons on to the pick list and the
// before-starting sheet. A rescan keeps the last results on screen; the scanning card shows
// only while there is nothing to show yet.
Item {
    id: root

    property appTheme theme: Theme.current
    property bool showsButtons: false
    // Built once, at the end of the scrolled content.
    property Component extra: null

    readonly property var summary: AppModel.summary
    readonly property bool firstScan: AppModel.scanState === AppModelEnums.ScanState.Scanning
                                      && AppModel.allItems.length === 0
    readonly property bool hasWorth: summary.worthCount > 0
    // The videos "Convert all" hands to the sheet: those worth converting, less the cloud-only.
    readonly property var convertible: HomeRules.convertibleKeys(summary)
    // Which card shows: "scanning", "result" or "nothing".
    readonly property string card: firstScan ? "scanning" : hasWorth ? "result" : "nothing"
    readonly property Item cardItem: cardSlot.item as Item
    readonly property Item buttons: buttonSlot.item as Item

    implicitWidth: 380
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 0

        SettleIn {
            order: 0
            Layout.topMargin: 4
            TopBar {
                objectName: "titleBar"
                theme: root.theme
                title: "Kobalin"
                small: true
                trailing: Component {
                    RowLayout {
                        spacing: 2
                        ThemeSwitch {
                            theme: root.theme
                        }
                        IconButton {
                            objectName: "settings"
                            theme: root.theme
                            kind: IconButton.Settings
                            onClicked: AppModel.showSettings = true
                        }
                    }
                }
            }
        }

        // The scroll area reaches 16 past the column on both sides, so the minimal card is not
        // cut; its content stays in line with the column.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitHeight: content.implicitHeight + 16

            Flickable {
                id: scroller
                objectName: "scroll"
                x: -16
                width: parent.width + 32
                height: parent.height
                clip: true
                contentWidth: width
                contentHeight: content.implicitHeight + 16
                // Bounces only when there is more than fits.
                boundsBehavior: contentHeight > height ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds

                ColumnLayout {
                    id: content
                    objectName: "content"
                    x: 16
                    width: scroller.width - 32
                    spacing: 0

                    Loader {
                        objectName: "limitedAccess"
                        active: AppModel.access === AppModelEnums.Access.Limited
                        visible: active
                        Layout.fillWidth: true
                        Layout.topMargin: 6
                        sourceComponent: LimitedAccessLine { theme: root.theme }
                    }

                    Loader {
                        id: cardSlot
                        objectName: "card"
                        Layout.fillWidth: true
                        Layout.topMargin: root.card === "scanning" ? 18
                                          : root.card === "result" ? (root.theme.isFunky ? 10 : 6) : 10
                        sourceComponent: root.card === "scanning" ? scanningCard
                                         : root.card === "result" ? resultCard : nothingCard
                    }

                    Loader {
                        id: notesSlot
                        objectName: "notes"
                        active: !root.firstScan
                        visible: active
                        Layout.fillWidth: true
                        sourceComponent: notes
                    }

                    Loader {
                        objectName: "extra"
                        active: root.extra !== null
                        visible: active
                        Layout.fillWidth: true
                        sourceComponent: root.extra
                    }
                }
            }
        }

        Loader {
            id: buttonSlot
            objectName: "buttonSlot"
            active: root.showsButtons && root.hasWorth
            visible: active
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.bottomMargin: root.theme.isFunky ? 16 : 14
            sourceComponent: buttonStack
        }
    }

    Component {
        id: scanningCard
        SettleIn {
            order: 1
            ScanningBlock {
                theme: root.theme
                found: AppModel.scanFound
            }
        }
    }

    Component {
        id: resultCard
        ResultBlock {
            theme: root.theme
            summary: root.summary
        }
    }

    Component {
        id: nothingCard
        SettleIn {
            order: 1
            NothingBlock {
                theme: root.theme
                summary: root.summary
            }
        }
    }

    Component {
        id: notes
        ColumnLayout {
            spacing: 0
            SettleIn {
                order: 4
                Layout.topMargin: root.theme.isFunky ? 12 : 18
                LimitChips {
                    objectName: "limitChips"
                    theme: root.theme
                }
            }
            Loader {
                objectName: "compactNote"
                active: root.summary.alreadyCompact >= 1
                visible: active
                Layout.fillWidth: true
                Layout.topMargin: 14
                sourceComponent: SettleIn {
                    order: 5
                    CompactNote {
                        theme: root.theme
                        count: root.summary.alreadyCompact
                        limit: AppModel.limitBytes
                    }
                }
            }
            LowSpaceLine {
                objectName: "lowSpace"
                Layout.topMargin: 10
                theme: root.theme
            }
        }
    }

    Component {
        id: buttonStack
        SettleIn {
            order: 6
            ColumnLayout {
                spacing: root.theme.isFunky ? 6 : 4
                PrimaryButton {
                    objectName: "review"
                    theme: root.theme
                    title: HomeRules.reviewTitle(root.summary.worthCount)
                    onClicked: {
                        AppModel.filter = ""
                        AppModel.route = AppModelEnums.Route.Pick
                    }
                }
                QuietButton {
                    objectName: "convertAll"
                    visible: root.convertible.length > 0
                    theme: root.theme
                    title: HomeRules.convertAllTitle(root.convertible.length)
                    onClicked: AppModel.openSheetKeys(root.convertible)
                }
            }
        }
    }
}
