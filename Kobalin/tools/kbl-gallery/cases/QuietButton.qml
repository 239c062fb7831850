import QtQuick
import QtQuick.Layouts
import Kobalin.UI
import Kobalin.Gallery

// In a 300-wide column.
GalleryComponent {
    name: "QuietButton"

    GalleryCase {
        name: "unbordered"; width: 340; height: 86
        ColumnLayout { x: 20; y: 20; width: 300; QuietButton { title: "Not now" } }
    }
    GalleryCase {
        name: "bordered"; width: 340; height: 86
        ColumnLayout { x: 20; y: 20; width: 300; QuietButton { title: "Keep the originals"; bordered: true } }
    }
    GalleryCase {
        name: "long-unbordered"; width: 340; height: 110
        ColumnLayout {
            x: 20; y: 20; width: 300
            QuietButton { title: "Keep every original where it is until I clear them from the done screen myself, thank you" }
        }
    }
    GalleryCase {
        name: "long-bordered"; width: 340; height: 96
        ColumnLayout {
            x: 20; y: 20; width: 300
            QuietButton { bordered: true; title: "Keep every original where it is until I clear them from the done screen myself, thank you" }
        }
    }
}
