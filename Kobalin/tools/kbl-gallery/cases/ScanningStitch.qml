import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "ScanningStitch"
    looks: [ThemeKind.Funky]

    // Reduce motion holds the needle at 60 %, so the picture does not depend on the time.
    GalleryCase { name: "still"; width: 340; height: 56; Item { ScanningStitch { x: 20; y: 10; width: 300; reduceMotion: true } } }
}
