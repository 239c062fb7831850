import QtQuick
import Kobalin.UI
import Kobalin.Gallery

// Wide: both segments, the current look marked. Narrow: the button naming the other look.
GalleryComponent {
    name: "ThemeSwitch"

    GalleryCase { name: "wide"; width: 200; height: 76; ThemeSwitch { x: 16; y: 16 } }
    GalleryCase { name: "narrow"; width: 100; height: 76; ThemeSwitch { x: 16; y: 16; width: 68 } }
}
