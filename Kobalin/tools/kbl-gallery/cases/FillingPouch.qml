import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "FillingPouch"
    looks: [ThemeKind.Funky]

    GalleryCase { name: "empty"; width: 150; height: 150; FillingPouch { x: 23; y: 20; fill: 0 } }
    GalleryCase { name: "half"; width: 150; height: 150; FillingPouch { x: 23; y: 20; fill: 0.5 } }
    GalleryCase { name: "full"; width: 150; height: 150; FillingPouch { x: 23; y: 20; fill: 1 } }
}
