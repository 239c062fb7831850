import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "Needle"
    looks: [ThemeKind.Funky]

    GalleryCase { name: "tilted"; width: 40; height: 44; Item { Needle { x: 8; y: 6 } } }
}
