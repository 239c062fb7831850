import QtQuick
import QtQuick.Layouts
import Kobalin.UI
import Kobalin.Gallery

// Short of space for the whole job: 1.2 GB free against 9 GB of new files.
GalleryComponent {
    name: "LowSpaceLine"

    GalleryCase {
        name: "short"
        width: 412
        height: 80
        ColumnLayout {
            x: 16; y: 16; width: 380
            LowSpaceLine { need: 9000000000; freeBytes: 1200000000 }
        }
    }
}
