import QtQuick
import QtQuick.Layouts
import Kobalin.UI
import Kobalin.Gallery

// The already-compact note for one video and for several, in a column that makes the long one wrap.
GalleryComponent {
    name: "CompactNote"

    GalleryCase {
        name: "one-and-several"
        width: 412
        height: 150
        ColumnLayout {
            x: 16; y: 16; width: 380
            spacing: 14
            CompactNote { count: 1; limit: 200000000 }
            CompactNote { count: 3; limit: 1500000000 }
        }
    }
}
