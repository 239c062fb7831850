import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "SizeLine"

    GalleryCase {
        name: "one-line-and-two"
        width: 320
        height: 110
        Item {
            SizeLine { x: 20; y: 16; width: 280; from: 1450000000; to: 410000000 }
            SizeLine { x: 20; y: 52; width: 120; from: 1450000000; to: 410000000 }
        }
    }
}
