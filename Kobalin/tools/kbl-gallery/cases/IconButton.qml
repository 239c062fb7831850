import QtQuick
import QtQuick.Layouts
import Kobalin.UI
import Kobalin.Gallery

// The icons are stand-ins until the icons exist.
GalleryComponent {
    name: "IconButton"

    GalleryCase {
        name: "settings-and-back"; width: 140; height: 76
        RowLayout {
            x: 16; y: 16
            spacing: 12
            IconButton { kind: IconButton.Settings }
            IconButton { kind: IconButton.Back }
        }
    }
}
