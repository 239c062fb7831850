import QtQuick
import Kobalin.UI

// A batch video's square picture, without badges.
//
//   QueueThumb { item: queueItem; index: index; size: 40 }
Item {
    id: root

    property appTheme theme: Theme.current
    property var item // QueueItemValue
    property int index: 0
    property real size: 40
    property alias thumbnails: picture.thumbnails

    implicitWidth: size
    implicitHeight: size

    ThumbPicture {
        id: picture
        objectName: "picture"
        width: root.size
        height: root.size
        theme: root.theme
        kind: ThumbPicture.Queue
        item: root.item
        index: root.index
    }
}
