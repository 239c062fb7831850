import QtQuick
import QtQuick.Layouts
import Kobalin.UI
import Kobalin.Gallery

// The icons are stand-ins until the icons exist.
GalleryComponent {
    name: "BarAction"

    GalleryCase {
        name: "kinds"; width: 440; height: 76
        RowLayout {
            x: 16; y: 16
            spacing: 10
            BarAction { title: "Pause"; icon: BarAction.Pause }
            BarAction { title: "Resume"; icon: BarAction.Play }
            BarAction { title: "Close"; icon: BarAction.Close }
            BarAction { title: "Done" }
        }
    }
    GalleryCase {
        name: "one-letter"; width: 120; height: 76
        Item {
            Rectangle { x: 15; y: 15; width: 46; height: 46; color: "transparent"; border.color: "#80c04040" }
            BarAction { x: 16; y: 16; title: "X" }
        }
    }
}
