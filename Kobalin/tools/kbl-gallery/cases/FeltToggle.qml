import QtQuick
import QtQuick.Layouts
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "FeltToggle"
    looks: [ThemeKind.Funky]

    GalleryCase {
        name: "off-on"
        width: 340
        height: 190
        ColumnLayout {
            x: 20; y: 16; width: 300
            spacing: 10
            FeltToggle { text: "Keep originals"; Layout.fillWidth: true }
            FeltToggle { text: "Photos library"; checked: true; Layout.fillWidth: true }
            FeltToggle {
                text: "Convert videos from the photo library as well as from every chosen folder"
                Layout.fillWidth: true
            }
        }
    }
    GalleryCase {
        name: "track"
        width: 180
        height: 70
        Row {
            x: 20; y: 19
            spacing: 16
            FeltToggleTrack { isOn: false }
            FeltToggleTrack { isOn: true }
        }
    }
}
