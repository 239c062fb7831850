import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// The batch while it runs or is paused: Pause or Resume in the top bar; why it is paused, with a
// button that clears originals when it waits for room; the bytes saved so far, the position in
// the batch, when it should be done and the batch's bar; the video converting now; the latest
// finished videos and a count of the rest. `wide` puts the finished videos in a second column
// beside the rest; otherwise everything scrolls in one column. The footnote says the batch goes
// on without the screen. Everything is read from the model's engine; nothing is kept here.
BatchScreen {
    id: root

    property string leaveText

    title: "Converting"
    trailing: Component {
        BarAction {
            objectName: "barAction"
            theme: root.theme
            title: batchView.actionTitle
            icon: batchView.actionResumes ? BarAction.Play : BarAction.Pause
            onClicked: batchView.act()
        }
    }

    ProgressFigures {
        id: batchView
        objectName: "figures"
        model: root.model
        wide: root.wide
    }

    leftColumn: Loader {
        Layout.fillWidth: true
        active: root.wide
        visible: active
        sourceComponent: leftParts
    }
    rightColumn: Loader {
        Layout.fillWidth: true
        active: root.wide
        visible: active
        sourceComponent: finishedPart
    }
    scrolling: [
        Loader {
            Layout.fillWidth: true
            active: !root.wide
            visible: active
            sourceComponent: leftParts
        },
        Loader {
            Layout.fillWidth: true
            active: !root.wide
            visible: active
            sourceComponent: finishedPart
        }
    ]
    below: Footnote {
        objectName: "footnote"
        Layout.topMargin: 8
        Layout.bottomMargin: root.funky ? 16 : 10
        theme: root.theme
        text: root.leaveText
    }

    // The hero card, the pause status and the video converting now.
    Component {
        id: leftParts
        ColumnLayout {
            spacing: 0

            HeroBlock {
                objectName: "hero"
                Layout.fillWidth: true
                theme: root.theme
                tint: Tint.Converting

                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: root.funky ? 18 : 0
                    spacing: 8
                    ColumnLayout {
                        Layout.alignment: Qt.AlignTop
                        spacing: 0
                        TT {
                            visible: !root.funky
                            Layout.bottomMargin: 8
                            theme: root.theme
                            text: "Saved so far"
                            size: 15
                            muted: true
                        }
                        HeroAmount {
                            objectName: "saved"
                            theme: root.theme
                            bytes: batchView.savedBytes
                            underline: false
                            size: 72
                        }
                        TT {
                            visible: root.funky
                            Layout.topMargin: 6
                            theme: root.theme
                            text: "saved so far"
                            size: 16
                        }
                    }
                    Item {
                        Layout.fillWidth: true
                        Layout.minimumWidth: 8
                    }
                    FillingPouch {
                        objectName: "pouch"
                        visible: root.funky
                        Layout.alignment: Qt.AlignTop
                        theme: root.theme
                        fill: batchView.fillShare
                        transform: Translate { x: 4; y: -10 }
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: root.funky ? 24 : 18
                    spacing: 8

                    RowLayout {
                        objectName: "progressLine"
                        Layout.fillWidth: true
                        spacing: 8
                        // Rolls up a little each time the position moves on.
                        transform: Translate { id: roll }
                        Connections {
                            target: batchView
                            function onPositionChanged() { rolling.restart() }
                        }
                        NumberAnimation {
                            id: rolling
                            readonly property motionAnimation motion: Motion.pick(Motion.roll, Theme.reduceMotion)
                            target: roll
                            property: "y"
                            from: 6
                            to: 0
                            duration: motion.milliseconds
                            easing: motion.easing
                        }
                        TT {
                            objectName: "position"
                            Layout.alignment: Qt.AlignBottom
                            theme: root.theme
                            text: batchView.positionText
                            size: root.funky ? 18 : 15
                            weight: root.funky ? ThemeWeight.Bold : ThemeWeight.Medium
                        }
                        Item {
                            Layout.fillWidth: true
                            Layout.minimumWidth: 8
                        }
                        TT {
                            objectName: "finishText"
                            Layout.alignment: Qt.AlignBottom
                            Layout.maximumWidth: implicitWidth
                            Layout.fillWidth: true
                            theme: root.theme
                            text: batchView.finishText
                            size: root.funky ? 14 : 15
                            weight: root.funky ? ThemeWeight.Medium : ThemeWeight.Regular
                            muted: !root.funky
                            horizontalAlignment: RunText.AlignRight
                            wrapMode: RunText.WordWrap
                        }
                    }

                    ProgressStrip {
                        objectName: "strip"
                        visible: root.funky
                        Layout.fillWidth: true
                        theme: root.theme
                        total: batchView.total
                        done: batchView.finishedCount
                        gaps: batchView.finishingGaps
                        showNeedle: true
                        running: batchView.running
                        finished: false
                    }
                    MiniBatchBar {
                        objectName: "batchBar"
                        visible: !root.funky
                        Layout.fillWidth: true
                        theme: root.theme
                        total: batchView.total
                        done: batchView.finishedCount
                        kept: batchView.keptCount
                    }
                }
            }

            // Why the batch is paused, on a patch; enters and leaves from the top with a fade.
            Item {
                id: status
                objectName: "status"
                readonly property bool shown: batchView.paused
                Layout.fillWidth: true
                Layout.topMargin: visible ? 14 : 0
                implicitHeight: patch.implicitHeight
                visible: opacity > 0
                opacity: shown ? 1 : 0
                Behavior on opacity {
                    NumberAnimation {
                        readonly property motionAnimation motion: Motion.pick(Motion.felt, Theme.reduceMotion)
                        duration: motion.milliseconds
                        easing: motion.easing
                    }
                }
                transform: Translate { y: Theme.reduceMotion ? 0 : (status.opacity - 1) * 16 }

                Item {
                    id: patch
                    width: parent.width
                    implicitHeight: statusStack.implicitHeight + 24
                    height: implicitHeight

                    FeltSurface {
                        visible: root.funky
                        anchors.fill: parent
                        theme: root.theme
                        shape: FeltShape.RoundedRect
                        radius: 8
                        color: root.theme.felt.butter
                    }
                    RoundedFill {
                        readonly property color soft: root.theme.mini.soft(Tint.Converting)
                        visible: !root.funky
                        anchors.fill: parent
                        theme: root.theme
                        radius: 12
                        color: Qt.rgba(soft.r, soft.g, soft.b, 0.6)
                    }
                    ColumnLayout {
                        id: statusStack
                        x: 14
                        y: 12
                        width: parent.width - 28
                        spacing: 10
                        TT {
                            objectName: "statusTitle"
                            Layout.fillWidth: true
                            theme: root.theme
                            text: batchView.statusTitle
                            size: 15
                            weight: ThemeWeight.Semibold
                            wrapMode: RunText.WordWrap
                        }
                        PrimaryButton {
                            objectName: "clearButton"
                            visible: batchView.needsClearing
                            theme: root.theme
                            title: batchView.statusTitle
                            enabled: batchView.canClear
                            onClicked: batchView.clear()
                        }
                    }
                }
            }

            // The video converting now.
            ColumnLayout {
                objectName: "now"
                visible: batchView.nowIndex >= 0
                Layout.fillWidth: true
                spacing: 0
                SectionLabel {
                    Layout.topMargin: 22
                    theme: root.theme
                    text: "Now"
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    spacing: 12
                    Accessible.role: Accessible.StaticText
                    Accessible.name: (batchView.nowItem ? batchView.nowItem.title : "") + ", " + batchView.percentText

                    QueueThumb {
                        objectName: "nowThumb"
                        theme: root.theme
                        item: batchView.nowItem
                        index: Math.max(0, batchView.nowIndex)
                        size: root.funky ? 54 : 56
                        thumbnails: root.model ? root.model.thumbnails : null
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            TT {
                                objectName: "nowTitle"
                                Layout.alignment: Qt.AlignBottom
                                Layout.fillWidth: true
                                Layout.maximumWidth: implicitWidth
                                theme: root.theme
                                text: batchView.nowItem ? batchView.nowItem.title : ""
                                size: root.funky ? 15 : 16
                                weight: root.funky ? ThemeWeight.Semibold : ThemeWeight.Medium
                                plain: true
                                maximumLineCount: 1
                                wrapMode: RunText.NoWrap
                                elide: RunText.ElideRight
                                Accessible.ignored: true
                            }
                            Item {
                                Layout.fillWidth: true
                                Layout.minimumWidth: 8
                            }
                            Text {
                                objectName: "percent"
                                Layout.alignment: Qt.AlignBottom
                                text: batchView.percentText
                                textFormat: Text.PlainText
                                font: root.funky ? Theme.figtree(16, FigtreeWeight.Bold, TextStyle.Body, true)
                                                 : root.theme.mono(15, ThemeWeight.Semibold, TextStyle.Body)
                                color: root.funky ? root.theme.felt.ink : root.theme.mini.accent
                                Accessible.ignored: true
                            }
                        }
                        MiniThinBar {
                            visible: !root.funky
                            Layout.fillWidth: true
                            theme: root.theme
                            progress: batchView.currentProgress
                            tint: Tint.Converting
                        }
                        CurrentBar {
                            visible: root.funky
                            Layout.fillWidth: true
                            Layout.preferredHeight: implicitHeight
                            theme: root.theme
                            progress: batchView.currentProgress
                        }
                    }
                }
            }
        }
    }

    // The latest finished videos and the line about the rest.
    Component {
        id: finishedPart
        ColumnLayout {
            id: finished
            objectName: "finished"
            visible: batchView.finishedIds.length > 0
            spacing: 0

            // A row that finishes while the screen shows slides in from the top; the rows there
            // from the start just stand.
            property bool started: false
            Component.onCompleted: Qt.callLater(() => { if (finished) finished.started = true }) // unless already gone

            ThemedDivider {
                visible: !root.wide
                Layout.topMargin: 16
                Layout.bottomMargin: 4
                theme: root.theme
            }
            SectionLabel {
                Layout.topMargin: root.wide ? 18 : 8
                theme: root.theme
                text: "Finished"
            }
            Column {
                id: stack
                objectName: "finishedRows"
                Layout.fillWidth: true
                Layout.topMargin: 4
                spacing: 0

                // A row that stays keeps its delegate and moves to its new place.
                move: Transition {
                    enabled: !Theme.reduceMotion
                    NumberAnimation { properties: "y"; duration: Motion.felt.milliseconds; easing: Motion.felt.easing }
                }

                Repeater {
                    model: batchView.recentList
                    FinishedRow {
                        id: finishedRow
                        objectName: "finishedRow"
                        required property var queueItem
                        required property int batchIndex
                        width: parent.width
                        theme: root.theme
                        item: queueItem
                        index: batchIndex
                        thumbnails: root.model ? root.model.thumbnails : null
                        transform: Translate { id: slide }
                        Component.onCompleted: {
                            if (!finished.started)
                                return
                            if (!Theme.reduceMotion)
                                entering.start()
                            else
                                fading.start()
                        }
                        ParallelAnimation {
                            id: entering
                            readonly property motionAnimation motion: Motion.felt
                            NumberAnimation { target: slide; property: "y"; from: -finishedRow.height; to: 0; duration: entering.motion.milliseconds; easing: entering.motion.easing }
                            NumberAnimation { target: finishedRow; property: "opacity"; from: 0; to: 1; duration: entering.motion.milliseconds; easing: entering.motion.easing }
                        }
                        NumberAnimation {
                            id: fading
                            target: finishedRow; property: "opacity"; from: 0; to: 1
                            duration: Motion.fade.milliseconds; easing: Motion.fade.easing
                        }
                    }
                }
            }
            TT {
                objectName: "moreLine"
                visible: text !== ""
                Layout.fillWidth: true
                Layout.topMargin: 4
                Layout.leftMargin: root.funky ? 82 : 36
                Layout.minimumHeight: root.funky ? 0 : 44
                theme: root.theme
                text: batchView.moreLine
                size: root.funky ? 14 : 15
                muted: true
                verticalAlignment: RunText.AlignVCenter
            }
        }
    }
}
