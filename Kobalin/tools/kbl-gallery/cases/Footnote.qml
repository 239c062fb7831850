import QtQuick
import QtQuick.Layouts
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "Footnote"

    GalleryCase {
        name: "short"
        width: 360
        height: 90
        ColumnLayout { x: 20; y: 16; width: 320; Footnote { text: "You can leave Kobalin open." } }
    }
    GalleryCase {
        name: "two-lines"
        width: 360
        height: 110
        ColumnLayout {
            x: 20; y: 16; width: 320
            Footnote { text: "Keep Kobalin open while it works. 3 videos left, about 12 min." }
        }
    }
}
