import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "FeltChip"
    looks: [ThemeKind.Funky]

    GalleryCase {
        name: "off-on"
        width: 300
        height: 80
        Row {
            x: 20; y: 18
            spacing: 12
            FeltChip { text: "200 MB" }
            FeltChip { text: "500 MB"; on: true }
            FeltChip { text: "Kept"; color: Theme.current.felt.butter }
        }
    }
    GalleryCase {
        name: "chip-buttons"
        width: 300
        height: 80
        // ChipStyle: normal, on, pressed.
        Row {
            x: 20; y: 18
            spacing: 12
            ChipStyle { text: "1 GB" }
            ChipStyle { text: "4K"; on: true }
            ChipStyle { text: "Done"; down: true }
        }
    }
}
