import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "ThemedDivider"

    GalleryCase { name: "rule"; width: 260; height: 24; Item { ThemedDivider { x: 10; y: 10; width: 240 } } }
}
