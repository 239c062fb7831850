import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "StitchRing"
    looks: [ThemeKind.Funky]

    GalleryCase { name: "30"; width: 50; height: 50; StitchRing { x: 10; y: 10; size: 30 } }
    GalleryCase { name: "60"; width: 80; height: 80; StitchRing { x: 10; y: 10; size: 60 } }
}
