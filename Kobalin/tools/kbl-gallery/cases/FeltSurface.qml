import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "FeltSurface"
    looks: [ThemeKind.Funky]

    GalleryCase {
        name: "raised"
        width: 260
        height: 120
        FeltSurface { x: 30; y: 24; width: 200; height: 54; radius: 16; color: Theme.current.felt.roseD }
    }
    GalleryCase {
        name: "flat"
        width: 260
        height: 120
        FeltSurface { x: 30; y: 24; width: 200; height: 48; radius: 14; color: Theme.current.felt.cream; flat: true }
    }
    GalleryCase {
        name: "pressed"
        width: 260
        height: 120
        FeltSurface { x: 30; y: 24; width: 200; height: 54; radius: 16; color: Theme.current.felt.roseD; pressed: true }
    }
    GalleryCase {
        name: "capsule-circle"
        width: 200
        height: 100
        Item {
            FeltSurface { x: 24; y: 24; width: 56; height: 32; shape: FeltShape.Capsule; color: Theme.current.felt.sage }
            FeltSurface { x: 110; y: 18; width: 44; height: 44; shape: FeltShape.Circle; color: Theme.current.felt.cream }
        }
    }
    GalleryCase {
        name: "path"
        width: 160
        height: 160
        // A pouch body in a 104-unit box.
        FeltSurface {
            x: 28; y: 20; width: 104; height: 104
            shape: FeltShape.Path
            viewBox: Qt.rect(0, 0, 104, 104)
            path: "M22 44 C10 58 10 82 18 92 C26 100 78 100 86 92 C94 82 94 58 82 44 Z"
            color: Theme.current.felt.rose
        }
    }
    GalleryCase {
        name: "rows"
        width: 320
        height: 200
        Column {
            x: 20; y: 16
            spacing: 12
            Repeater {
                model: 3
                FeltSurface { width: 280; height: 44; radius: 12; color: Theme.current.felt.cream }
            }
        }
    }
}
