import QtQuick
import Kobalin.UI

// A found video's square picture, with its duration in the lower left corner and, for a video
// only in the cloud, the cloud in the upper right corner.
//
//   VideoThumb { item: model.video; index: index; size: 56; showDuration: true }
Item {
    id: root

    property appTheme theme: Theme.current
    property var item // VideoValue
    property int index: 0
    property real size: 56
    property bool showDuration: false
    property alias thumbnails: picture.thumbnails

    implicitWidth: size
    implicitHeight: size

    ThumbPicture {
        id: picture
        objectName: "picture"
        width: root.size
        height: root.size
        theme: root.theme
        kind: ThumbPicture.Video
        item: root.item
        index: root.index
    }

    Item {
        id: duration
        objectName: "duration"
        visible: root.showDuration
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        width: label.width + 8
        height: label.height + 8

        readonly property bool funky: root.theme.isFunky

        // Minimal: kept light in dark mode too.
        RoundedFill {
            visible: !duration.funky
            anchors.fill: label
            radius: 4
            color: Qt.rgba(1, 1, 1, 0.78)
        }
        FeltSurface {
            visible: duration.funky
            anchors.fill: label
            theme: root.theme
            color: root.theme.felt.cream
            shape: FeltShape.RoundedRect
            radius: 3
            flat: true
        }
        Text {
            id: label
            objectName: "durationText"
            x: 4
            y: 4
            leftPadding: duration.funky ? 5 : 4
            rightPadding: leftPadding
            topPadding: duration.funky ? 3 : 2
            bottomPadding: topPadding
            textFormat: Text.PlainText
            text: root.item ? root.item.durationClock : ""
            color: duration.funky ? root.theme.felt.ink : Theme.make(ThemeKind.Minimal, false).mini.ink
            font: duration.funky ? Theme.figtreeFixed(12, FigtreeWeight.Semibold, true)
                                 : Qt.font({ family: "JetBrains Mono", weight: Font.Medium, pixelSize: 11 })
        }
    }

    FeltIcon {
        objectName: "cloud"
        visible: !!root.item && root.item.isCloudOnly
        name: "cloud"
        scale: 0.8
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 2
    }
}
