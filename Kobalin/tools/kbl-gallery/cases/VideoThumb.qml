import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "VideoThumb"

    // A row of thumbs at the pick list's size, for the origins and rows given.
    component Thumbs: Row {
        id: row
        property bool withPicture: true
        property bool showDuration: true
        property bool cloudOnly: false
        property real size: 56
        spacing: 12
        Repeater {
            model: [["camera", 0], ["camera", 1], ["whatsapp", 2], ["screenRecording", 3], ["downloads", 4]]
            VideoThumb {
                required property var modelData
                item: GalleryVideos.video(modelData[0], 65 + modelData[1] * 600, row.cloudOnly, row.withPicture)
                index: modelData[1]
                size: row.size
                showDuration: row.showDuration
                thumbnails: GalleryVideos.thumbnails
            }
        }
    }

    GalleryCase { name: "picture"; width: 360; height: 84; Thumbs { x: 14; y: 14 } }
    GalleryCase { name: "missing"; width: 360; height: 84; Thumbs { x: 14; y: 14; withPicture: false } }
    GalleryCase { name: "plain"; width: 360; height: 84; Thumbs { x: 14; y: 14; showDuration: false; withPicture: false } }
    GalleryCase { name: "cloud"; width: 360; height: 84; Thumbs { x: 14; y: 14; cloudOnly: true } }
    GalleryCase {
        name: "large"
        width: 300
        height: 150
        Row {
            x: 14; y: 14
            spacing: 16
            VideoThumb { item: GalleryVideos.video("camera", 3725, true, true); size: 120; showDuration: true; thumbnails: GalleryVideos.thumbnails }
            VideoThumb { item: GalleryVideos.video("camera", 42, true, false); size: 120; showDuration: true; thumbnails: GalleryVideos.thumbnails }
        }
    }
}
