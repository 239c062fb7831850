import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// One finished video of a batch: its mark, in the funky look its thumbnail, its title on one line
// and, at the trailing end, what became of it ("saved 1.2 GB", "kept as it was", "already
// compact"). Minimal rows have a hairline along the bottom. Screen readers hear one element.
//
//   FinishedRow { item: queueItem; index: 3 }
Item {
    id: root

    property appTheme theme: Theme.current
    property var item: null // QueueItemValue
    // The item's place in the batch; picks the drawn scene of the thumbnail.
    property int index: 0
    property ThumbnailCache thumbnails: null

    readonly property bool kept: item ? item.state === "kept" : false
    readonly property string statusText: !item ? ""
        : kept ? (item.alreadyCompact ? "already compact" : "kept as it was")
        : "saved " + ProgressTexts.bytes(item.savedBytes)
    readonly property string title: item ? item.title : ""

    Layout.fillWidth: true
    implicitWidth: row.implicitWidth
    implicitHeight: Math.max(theme.isFunky ? 50 : 56, row.implicitHeight)

    Accessible.role: Accessible.StaticText
    Accessible.name: root.title + ", " + root.statusText

    RowLayout {
        id: row
        anchors.fill: parent
        spacing: root.theme.isFunky ? 10 : 12

        Item {
            objectName: "mark"
            implicitWidth: 24
            implicitHeight: 24
            Accessible.ignored: true
            StitchRing {
                objectName: "ring"
                visible: root.theme.isFunky && root.kept
                anchors.centerIn: parent
                width: 24
                height: 24
                size: 24
                theme: root.theme
            }
            SewnButton {
                objectName: "sewn"
                visible: root.theme.isFunky && !root.kept
                anchors.centerIn: parent
                width: 24
                height: 24
                size: 24
                threadProgress: 1
                theme: root.theme
            }
            PickControl {
                objectName: "check"
                visible: !root.theme.isFunky
                anchors.centerIn: parent
                theme: root.theme
                picked: !root.kept
                delay: 0
                size: 24
            }
        }

        Loader {
            objectName: "thumb"
            active: root.theme.isFunky
            visible: active
            Layout.preferredWidth: 38
            Layout.preferredHeight: 38
            sourceComponent: QueueThumb {
                theme: root.theme
                item: root.item
                index: root.index
                size: 38
                thumbnails: root.thumbnails
            }
        }

        TT {
            objectName: "title"
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
            theme: root.theme
            text: root.title
            size: 15
            weight: root.theme.isFunky ? ThemeWeight.Semibold : ThemeWeight.Regular
            maximumLineCount: 1
            wrapMode: RunText.NoWrap
            elide: RunText.ElideRight
            plain: true
            Accessible.ignored: true
        }

        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 8
        }

        TT {
            objectName: "keptStatus"
            visible: root.kept
            theme: root.theme
            text: root.statusText
            size: 14
            muted: true
            plain: true
            wrapMode: RunText.NoWrap
            Accessible.ignored: true
        }

        // "saved " in the text font, muted; the amount in the number font, in ink.
        Row {
            objectName: "savedStatus"
            visible: !root.kept
            Accessible.ignored: true
            Text {
                id: savedWord
                text: "saved "
                textFormat: Text.PlainText
                font: root.theme.font(14, root.theme.isFunky ? ThemeWeight.Medium : ThemeWeight.Regular, TextStyle.Body)
                color: root.theme.muted
            }
            Text {
                objectName: "amount"
                anchors.baseline: savedWord.baseline
                text: root.item ? ProgressTexts.bytes(root.item.savedBytes) : ""
                textFormat: Text.PlainText
                font: root.theme.mono(14, ThemeWeight.Semibold, TextStyle.Body)
                color: root.theme.ink
            }
        }
    }

    Rectangle {
        objectName: "rule"
        visible: !root.theme.isFunky
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: root.theme.hairline
    }
}
