import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "StitchOutline"
    looks: [ThemeKind.Funky]

    component Button: Item {
        property real progress: 1
        x: 30; y: 24; width: 200; height: 54
        FeltSurface { anchors.fill: parent; radius: 16; color: Theme.current.felt.roseD }
        StitchOutline {
            anchors.fill: parent
            radius: 12
            inset: 5
            color: Theme.current.felt.threadCream
            lineWidth: 2
            progress: parent.progress
        }
    }

    GalleryCase { name: "whole"; width: 260; height: 110; Button {} }
    GalleryCase { name: "half"; width: 260; height: 110; Button { progress: 0.5 } }
    GalleryCase { name: "none"; width: 260; height: 110; Button { progress: 0 } }
    GalleryCase {
        name: "secondary"
        width: 260
        height: 110
        Item {
            x: 30; y: 24; width: 200; height: 48
            FeltSurface { anchors.fill: parent; radius: 14; color: Theme.current.felt.cream; flat: true }
            StitchOutline { anchors.fill: parent; radius: 10; inset: 5; color: Theme.current.felt.ink2; lineWidth: 1.8 }
        }
    }
}
