import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "SectionLabel"

    GalleryCase { name: "short"; width: 260; height: 36; Item { SectionLabel { x: 12; y: 10; text: "On this computer" } } }
    GalleryCase { name: "numbers"; width: 260; height: 36; Item { SectionLabel { x: 12; y: 10; text: "12 videos, 48.3 GB" } } }
}
