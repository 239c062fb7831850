import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "BagPicture"
    looks: [ThemeKind.Funky]

    component Bag: BagPicture {
        x: 20
        y: 16
        Component.onCompleted: finishEntrance()
    }

    GalleryCase {
        name: "empty"
        width: 360
        height: 240
        Bag {}
    }
    GalleryCase {
        name: "typical"
        width: 360
        height: 240
        Bag { totalBytes: 500e9; freeBytes: 150e9; canFreeBytes: 40e9; otherVideoBytes: 60e9 }
    }
    GalleryCase {
        name: "full"
        width: 360
        height: 240
        Bag { totalBytes: 500e9; freeBytes: 8e9; canFreeBytes: 120e9; otherVideoBytes: 90e9 }
    }
    GalleryCase {
        name: "entering"
        width: 360
        height: 240
        BagPicture { x: 20; y: 16; totalBytes: 500e9; freeBytes: 150e9; canFreeBytes: 10e9; otherVideoBytes: 40e9 }
    }
}
