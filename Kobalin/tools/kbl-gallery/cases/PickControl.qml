import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "PickControl"

    GalleryCase {
        name: "unpicked-picked"; width: 160; height: 70
        Row {
            x: 20; y: 20
            spacing: 20
            PickControl { size: 26; picked: false }
            PickControl { size: 26; picked: true }
            PickControl { size: 18; picked: true }
        }
    }
}
