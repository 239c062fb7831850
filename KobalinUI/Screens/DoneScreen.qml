import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// A finished batch: what it saved, which videos were kept and why originals were not cleared,
// the way to clear the originals or, once they are cleared, to get the space back, and "Done".
// `wide` adds the list of every video of the batch in a second column; otherwise the summary
// scrolls above the actions. Everything is read from the model's engine afresh, so the guidance
// follows the clearing by itself.
BatchScreen {
    id: root

    title: "Done"
    trailing: Component {
        BarAction {
            objectName: "closeAction"
            theme: root.theme
            title: "Close"
            icon: BarAction.Close
            onClicked: root.model.requestCloseDone()
        }
    }
    // Wide: the summary with the actions at its foot, and the list of videos. Otherwise the
    // summary scrolls and the actions stay below it.
    fillColumns: true

    ProgressFigures {
        id: batchView
        objectName: "figures"
        model: root.model
    }

    leftColumn: [
        Loader {
            Layout.fillWidth: true
            active: root.wide
            visible: active
            sourceComponent: summary
        },
        Item {
            Layout.fillHeight: true
            Layout.minimumHeight: 12
        },
        Loader {
            Layout.fillWidth: true
            active: root.wide
            visible: active
            sourceComponent: actions
        }
    ]
    rightColumn: Loader {
        Layout.fillWidth: true
        Layout.fillHeight: true
        active: root.wide
        visible: active
        sourceComponent: videoList
    }
    scrolling: Loader {
        Layout.fillWidth: true
        active: !root.wide
        sourceComponent: summary
    }
    below: Loader {
        visible: !root.wide
        Layout.fillWidth: true
        active: !root.wide
        sourceComponent: actions
    }

    // The hero card and the notices under it.
    Component {
        id: summary
        ColumnLayout {
            spacing: 0

            HeroBlock {
                objectName: "hero"
                Layout.fillWidth: true
                theme: root.theme
                tint: Tint.Done

                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: root.funky ? 18 : 0
                    spacing: 8
                    ColumnLayout {
                        Layout.alignment: Qt.AlignTop
                        spacing: 0
                        TT {
                            theme: root.theme
                            text: "Saved"
                            size: root.funky ? 16 : 15
                            muted: !root.funky
                        }
                        HeroAmount {
                            objectName: "saved"
                            Layout.topMargin: root.funky ? 4 : 8
                            theme: root.theme
                            bytes: batchView.savedBytes
                            underline: false
                            size: 72
                        }
                        TT {
                            objectName: "summaryLine"
                            Layout.topMargin: 10
                            theme: root.theme
                            text: batchView.summaryLine
                            size: 15
                            muted: true
                        }
                    }
                    Item {
                        Layout.fillWidth: true
                        Layout.minimumWidth: 8
                    }
                    TiedPouch {
                        objectName: "pouch"
                        visible: root.funky
                        Layout.alignment: Qt.AlignTop
                        theme: root.theme
                        label: batchView.savedNumber
                        transform: Translate { y: -8 }
                    }
                }

                ProgressStrip {
                    objectName: "strip"
                    visible: root.funky
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                    theme: root.theme
                    total: batchView.total
                    done: batchView.total
                    gaps: batchView.batchGaps
                    showNeedle: false
                    running: false
                    finished: true
                }
                MiniBatchBar {
                    objectName: "batchBar"
                    visible: !root.funky
                    Layout.fillWidth: true
                    Layout.topMargin: 18
                    theme: root.theme
                    total: batchView.total
                    done: batchView.total
                    kept: batchView.keptCount
                }
                RowLayout {
                    visible: !root.funky
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    TT {
                        objectName: "convertedCount"
                        theme: root.theme
                        text: batchView.convertedCount + " converted"
                        size: 13
                        muted: true
                    }
                    Item { Layout.fillWidth: true }
                    TT {
                        objectName: "keptCount"
                        visible: batchView.keptCount >= 1
                        theme: root.theme
                        text: batchView.keptCount + " kept"
                        size: 13
                        muted: true
                    }
                }
            }

            KeptNotice {
                objectName: "keptNotice"
                visible: batchView.failedCount >= 1
                Layout.fillWidth: true
                Layout.topMargin: 22
                theme: root.theme
                count: batchView.failedCount
                title: batchView.keptTitle
                message: batchView.keptMessage
                onWhy: batchView.explainFirstFailed()
            }
            TT {
                objectName: "compactLine"
                visible: text !== ""
                Layout.fillWidth: true
                Layout.topMargin: 14
                theme: root.theme
                text: batchView.compactLine
                size: 14
                muted: true
                wrapMode: RunText.WordWrap
            }
            TT {
                objectName: "clearError"
                visible: text !== ""
                Layout.fillWidth: true
                Layout.topMargin: 14
                theme: root.theme
                text: batchView.clearErrorLine
                size: 14
                muted: true
                plain: true
                wrapMode: RunText.WordWrap
            }
        }
    }

    // The guidance about the originals and "Done".
    Component {
        id: actions
        ColumnLayout {
            objectName: "actions"
            spacing: 0

            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 8
            }

            // Originals wait to be cleared.
            ColumnLayout {
                visible: batchView.guidance === ProgressFigures.Clear
                Layout.fillWidth: true
                spacing: 0
                TT {
                    objectName: "clearGuidance"
                    Layout.fillWidth: true
                    Layout.bottomMargin: 14
                    theme: root.theme
                    text: batchView.clearGuidanceText
                    size: 14
                    lineSpacing: 2
                    wrapMode: RunText.WordWrap
                }
                PrimaryButton {
                    objectName: "clearButton"
                    theme: root.theme
                    title: batchView.clearButtonTitle
                    enabled: batchView.canClear
                    onClicked: batchView.clear()
                }
            }

            // Cleared into the photo library's Recently Deleted.
            ColumnLayout {
                visible: batchView.guidance === ProgressFigures.RecentlyDeleted
                Layout.fillWidth: true
                spacing: 0
                TT {
                    objectName: "recentlyDeletedGuidance"
                    Layout.fillWidth: true
                    theme: root.theme
                    text: "The originals are in Recently Deleted. The space comes back when they're gone:"
                    size: 14
                    lineSpacing: 2
                    wrapMode: RunText.WordWrap
                }
                TT {
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    Layout.bottomMargin: 14
                    theme: root.theme
                    text: "Photos \u203A Albums \u203A Recently Deleted \u203A Select \u203A Delete All"
                    size: 14
                    weight: ThemeWeight.Semibold
                    wrapMode: RunText.WordWrap
                }
                PrimaryButton {
                    objectName: "openPhotos"
                    theme: root.theme
                    title: "Open Photos"
                    onClicked: SystemLinks.openPhotos()
                }
            }

            // Folder originals deleted for good.
            TT {
                objectName: "deletedGuidance"
                visible: batchView.guidance === ProgressFigures.Deleted
                Layout.fillWidth: true
                Layout.bottomMargin: 4
                theme: root.theme
                text: "The originals are deleted. The space is free now."
                size: 14
                wrapMode: RunText.WordWrap
            }

            // Folder originals in the Trash.
            ColumnLayout {
                visible: batchView.guidance === ProgressFigures.Trash
                Layout.fillWidth: true
                spacing: 0
                TT {
                    objectName: "trashGuidance"
                    Layout.fillWidth: true
                    Layout.bottomMargin: 14
                    theme: root.theme
                    text: "The originals are in the Trash."
                    size: 14
                    wrapMode: RunText.WordWrap
                }
                PrimaryButton {
                    objectName: "emptyTrash"
                    theme: root.theme
                    title: "Empty Trash"
                    onClicked: SystemLinks.openTrash()
                }
            }

            QuietButton {
                objectName: "doneButton"
                Layout.topMargin: root.funky ? 10 : 4
                Layout.bottomMargin: root.funky ? 16 : 14
                theme: root.theme
                title: "Done"
                bordered: true
                onClicked: root.model.requestCloseDone()
            }
        }
    }

    Component {
        id: videoList
        FinishedList {
            theme: root.theme
            figures: batchView
            thumbnails: root.model ? root.model.thumbnails : null
        }
    }
}
