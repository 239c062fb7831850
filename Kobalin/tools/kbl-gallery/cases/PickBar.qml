import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "PickBar"

    GalleryCase { name: "none"; width: 620; height: 96; Item { PickBar { y: 10; width: 620; count: 0; freeable: 0 } } }
    GalleryCase { name: "some"; width: 620; height: 96; Item { PickBar { y: 10; width: 620; count: 3; freeable: 2480000000 } } }
    GalleryCase { name: "narrow"; width: 340; height: 110; Item { PickBar { y: 10; width: 340; count: 1; freeable: 125400000000 } } }
}
