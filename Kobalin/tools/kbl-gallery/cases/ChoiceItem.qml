import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "ChoiceItem"

    GalleryCase {
        name: "off-on"; width: 320; height: 76
        Row {
            x: 16; y: 16
            spacing: 8
            ChoiceItem { title: "Fast" }
            ChoiceItem { title: "Up to 200 MB"; on: true }
            ChoiceItem { title: "Smaller"; on: true; fullBar: true }
        }
    }
}
