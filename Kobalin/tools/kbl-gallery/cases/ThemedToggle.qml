import QtQuick
import QtQuick.Layouts
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "ThemedToggle"

    GalleryCase {
        name: "off-on"; width: 340; height: 190
        ColumnLayout {
            x: 20; y: 16; width: 300
            spacing: 10
            ThemedToggle { text: "Keep originals"; Layout.fillWidth: true }
            ThemedToggle { text: "Photos library"; checked: true; Layout.fillWidth: true }
            ThemedToggle {
                text: "Shrink 4K videos to 1080p when they are bigger than they need to be"
                Layout.fillWidth: true
            }
        }
    }
}
