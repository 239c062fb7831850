import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// How the device's storage divides: the device's label and its free space, a 26-high bar of
// four capsules (can free, other videos, everything else, free) in proportion to the amounts,
// 3 apart, and a legend of the first three. A segment with anything in it is at least 6 wide,
// taken from the wider ones, so the row keeps the bar's width.
// When an amount changes each segment springs to its new width, the largest first and each
// next one 0.05 s later; with reduce motion the widths jump. The segment colours are the
// minimal palette's in both looks. One element for a screen reader, with one sentence.
Item {
    id: root

    property appTheme theme: Theme.current
    property bool reduceMotion: Theme.reduceMotion
    property double total: 0
    property double free: 0
    property double canFree: 0
    property double otherVideos: 0
    property string deviceLabel

    readonly property storageBarLayout figures: Amounts.storageBar(total, free, canFree, otherVideos)
    readonly property Item bar: bar
    readonly property var segments: [segment0, segment1, segment2, segment3]
    readonly property var legendRows: legend.count === 3 ? [legend.itemAt(0), legend.itemAt(1), legend.itemAt(2)] : []
    readonly property Item headerLabel: label
    readonly property Item headerFree: freeLabel
    readonly property var colours: [theme.mini.segCanFree, theme.mini.segOther, theme.mini.segElse, theme.mini.segFree]
    // The segments' widths as drawn, from the fractions and minimums they show at this moment.
    readonly property var drawnWidths: figures.widthsAt(
        [segment0.shownFraction, segment1.shownFraction, segment2.shownFraction, segment3.shownFraction],
        [segment0.shownMinimum, segment1.shownMinimum, segment2.shownMinimum, segment3.shownMinimum], bar.width)

    Layout.fillWidth: true
    implicitWidth: 300
    implicitHeight: column.implicitHeight

    Accessible.role: Accessible.StaticText
    Accessible.name: figures.spokenLabel(deviceLabel)

    // A segment of 0 bytes has no width but keeps its place, so the three gaps are always there.
    component Segment: StorageSegment {
        id: segment
        required property int index
        readonly property real fraction: root.figures.fractions[index]
        readonly property real minimum: root.figures.minimums[index]
        readonly property real delay: root.figures.delays[index]
        // What is drawn: it follows fraction and minimum, on a spring after a change.
        property real shownFraction: 0
        property real shownMinimum: 0
        property bool ready: false

        objectName: "segment" + index
        theme: root.theme
        width: root.drawnWidths[index]
        height: 26
        color: root.colours[index]
        outlineColor: index === 3 ? Qt.alpha(root.theme.ink, 0.22) : "transparent"
        outlineWidth: 1.5

        readonly property motionAnimation motion: Motion.spring(0.32, 0.6)
        SequentialAnimation {
            id: follow
            ClockWait { duration: segment.delay * 1000 }
            ParallelAnimation {
                NumberAnimation {
                    id: toFraction
                    target: segment
                    property: "shownFraction"
                    duration: segment.motion.milliseconds
                    easing: segment.motion.easing
                }
                NumberAnimation {
                    id: toMinimum
                    target: segment
                    property: "shownMinimum"
                    duration: segment.motion.milliseconds
                    easing: segment.motion.easing
                }
            }
        }
        function settle() {
            follow.stop()
            shownFraction = fraction
            shownMinimum = minimum
        }
        function change() {
            if (!ready)
                return
            if (root.reduceMotion) {
                settle()
                return
            }
            follow.stop()
            toFraction.to = fraction
            toMinimum.to = minimum
            follow.start()
        }
        Component.onCompleted: {
            settle()
            ready = true
        }
        onFractionChanged: change()
        onMinimumChanged: change()
    }

    ColumnLayout {
        id: column
        width: root.width
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            TT {
                id: label
                objectName: "deviceLabel"
                theme: root.theme
                text: root.deviceLabel
                size: 13
                muted: true
                wrapMode: RunText.NoWrap
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                Accessible.ignored: true
            }
            Item { Layout.fillWidth: true }
            TT {
                id: freeLabel
                objectName: "freeText"
                theme: root.theme
                text: root.figures.freeText
                size: 13
                muted: true
                wrapMode: RunText.NoWrap
                Accessible.ignored: true
            }
        }

        Item {
            id: bar
            objectName: "bar"
            Layout.fillWidth: true
            implicitHeight: 26

            Segment { id: segment0; index: 0 }
            Segment { id: segment1; index: 1; x: segment0.x + segment0.width + 3 }
            Segment { id: segment2; index: 2; x: segment1.x + segment1.width + 3 }
            Segment { id: segment3; index: 3; x: segment2.x + segment2.width + 3 }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 4
            spacing: 0
            Repeater {
                id: legend
                model: [
                    { label: "Can free", colour: 0 },
                    { label: "Other videos", colour: 1, amount: "other" },
                    { label: "Everything else", colour: 2, amount: "else" },
                ]
                RowLayout {
                    id: entry
                    required property var modelData
                    readonly property Item amountItem: amount
                    Layout.fillWidth: true
                    Layout.minimumHeight: 30
                    spacing: 10
                    Rectangle {
                        objectName: "dot"
                        implicitWidth: 10
                        implicitHeight: 10
                        radius: 5
                        color: root.colours[entry.modelData.colour]
                    }
                    TT {
                        objectName: "legendLabel"
                        theme: root.theme
                        text: entry.modelData.label
                        size: 15
                        wrapMode: RunText.NoWrap
                        Accessible.ignored: true
                    }
                    Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                    Text {
                        id: amount
                        objectName: "legendAmount"
                        visible: entry.modelData.amount !== undefined
                        text: entry.modelData.amount === "other" ? root.figures.otherText
                              : entry.modelData.amount === "else" ? root.figures.elseText : ""
                        textFormat: Text.PlainText
                        font: root.theme.mono(15, ThemeWeight.Medium, TextStyle.Body)
                        color: root.theme.ink
                        Accessible.ignored: true
                    }
                }
            }
        }
    }
}
