import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "FeltBackground"
    looks: [ThemeKind.Funky]

    GalleryCase {
        name: "window"
        width: 360
        height: 240
        FeltBackground { anchors.fill: parent }
    }
}
