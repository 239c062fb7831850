import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "SplitKnob"

    GalleryCase {
        name: "on-the-split-line"; width: 200; height: 100
        Item {
            width: 200
            height: 100
            Rectangle { width: 100; height: 100; color: "#F2D43A" }
            Rectangle { x: 100; width: 100; height: 100; color: "#2F5BD8" }
            Rectangle { x: 99; width: 2; height: 100; color: "white" }
            SplitKnob { x: 80; y: 30; width: 40; height: 40 }
        }
    }
}
