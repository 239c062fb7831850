import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "PickMark"
    looks: [ThemeKind.Funky]

    GalleryCase { name: "picked"; width: 90; height: 90; PickMark { x: 15; y: 15; size: 60; picked: true } }
    GalleryCase { name: "unpicked"; width: 90; height: 90; PickMark { x: 15; y: 15; size: 60; picked: false } }
    GalleryCase {
        name: "rows"
        width: 120
        height: 150
        Column {
            x: 30; y: 15
            spacing: 10
            PickMark { size: 30; picked: true }
            PickMark { size: 30; picked: false }
            PickMark { size: 30; picked: true }
        }
    }
}
