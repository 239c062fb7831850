import QtQuick
import QtQuick.Layouts
import Kobalin.UI
import Kobalin.Gallery

// The limited photo-library access line with its "Allow all" button.
GalleryComponent {
    name: "LimitedAccessLine"

    GalleryCase {
        name: "twelve"
        width: 412
        height: 80
        ColumnLayout {
            x: 16; y: 16; width: 380
            LimitedAccessLine { count: 12 }
        }
    }
}
