import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "StitchLine"
    looks: [ThemeKind.Funky]

    GalleryCase {
        name: "whole"
        width: 240
        height: 24
        StitchLine { x: 10; y: 10; width: 220; color: Theme.current.felt.ink2 }
    }
    GalleryCase {
        name: "half"
        width: 124
        height: 24
        StitchLine { x: 10; y: 10; width: 104; color: Theme.current.felt.ink2; progress: 0.5 }
    }
    GalleryCase {
        name: "zero"
        width: 124
        height: 24
        StitchLine { x: 10; y: 10; width: 104; color: Theme.current.felt.ink2; progress: 0 }
    }
}
