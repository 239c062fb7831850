import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "QueueThumb"

    component Thumbs: Row {
        id: row
        property bool withPicture: true
        property real size: 40
        spacing: 10
        Repeater {
            model: [["camera", 0], ["camera", 1], ["whatsapp", 2], ["screenRecording", 3], ["downloads", 4]]
            QueueThumb {
                required property var modelData
                item: GalleryVideos.queueItem(modelData[0], row.withPicture)
                index: modelData[1]
                size: row.size
                thumbnails: GalleryVideos.thumbnails
            }
        }
    }

    GalleryCase { name: "picture"; width: 280; height: 68; Thumbs { x: 14; y: 14 } }
    GalleryCase { name: "missing"; width: 280; height: 68; Thumbs { x: 14; y: 14; withPicture: false } }
    GalleryCase { name: "large"; width: 460; height: 116; Thumbs { x: 14; y: 14; size: 80; withPicture: true } }
}
