import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "FeltSceneView"
    looks: [ThemeKind.Funky]

    component Scenes: Row {
        id: scenes
        property bool flat: false
        spacing: 12
        Repeater {
            model: ["beach", "wedding", "recording", "kids", "download"]
            FeltSceneView { required property string modelData; width: 96; height: 96; scene: modelData; flat: scenes.flat }
        }
    }

    GalleryCase { name: "felt"; width: 560; height: 124; Scenes { x: 14; y: 12 } }
    GalleryCase { name: "flat"; width: 560; height: 124; Scenes { x: 14; y: 12; flat: true } }
    GalleryCase {
        name: "sizes"
        width: 360
        height: 200
        Item {
            FeltSceneView { x: 14; y: 14; width: 160; height: 160; scene: "beach" }
            FeltSceneView { x: 190; y: 14; width: 64; height: 64; scene: "wedding" }
            FeltSceneView { x: 270; y: 14; width: 40; height: 80; scene: "kids" }    // taller: the top square
            FeltSceneView { x: 190; y: 100; width: 120; height: 40; scene: "download" } // wider: the top part
        }
    }
}
