import QtQuick
import QtQuick.Layouts
import Kobalin.UI
import Kobalin.Gallery

// Settled amounts (reduce motion shows the end of the count at once) at the sizes the screens
// use, with and without the underline; a fresh one before it has counted; one squeezed into a
// narrow column.
GalleryComponent {
    name: "HeroAmount"

    GalleryCase {
        name: "sizes"
        width: 360
        height: 330
        ColumnLayout {
            x: 24; y: 16; width: 312
            spacing: 14
            HeroAmount { bytes: 12400000000; underline: true; size: 72; reduceMotion: true }
            HeroAmount { bytes: 350000000; underline: true; size: 48; reduceMotion: true }
            HeroAmount { bytes: 999500000; size: 34; reduceMotion: true }
            HeroAmount { bytes: 0; size: 28; reduceMotion: true }
        }
    }
    GalleryCase {
        name: "fresh"
        width: 360
        height: 130
        ColumnLayout {
            x: 24; y: 16; width: 312
            HeroAmount { bytes: 1234000000; underline: true; size: 72 }
        }
    }
    GalleryCase {
        name: "narrow"
        width: 220
        height: 200
        Item {
            Rectangle { x: 19; y: 0; width: 1; height: 200; color: "#c04040"; opacity: 0.5 }
            Rectangle { x: 200; y: 0; width: 1; height: 200; color: "#c04040"; opacity: 0.5 }
            ColumnLayout {
                x: 20; y: 16; width: 180
                spacing: 12
                HeroAmount { bytes: 987000000; underline: true; size: 72; reduceMotion: true }
                HeroAmount { bytes: 123400000000; size: 72; reduceMotion: true }
            }
        }
    }
}
