import QtQuick
import Kobalin.UI
import Kobalin.Gallery

// The custom chip's face, off ("Custom") and on (a size from the menu).
GalleryComponent {
    name: "ChoiceLabel"

    GalleryCase {
        name: "off-on"
        width: 240
        height: 80
        settle: 600
        Row {
            x: 16; y: 16
            spacing: 16
            ChoiceLabel { title: "Custom"; on: false }
            ChoiceLabel { title: "300 MB"; on: true }
        }
    }
}
