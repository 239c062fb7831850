import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "SpeedChoice"

    GalleryCase { name: "fast"; width: 420; height: 100; SpeedChoice { x: 20; y: 12; width: 380 } }
    GalleryCase { name: "gentle"; width: 420; height: 100; SpeedChoice { x: 20; y: 12; width: 380; speed: "gentle" } }
    GalleryCase { name: "narrow"; width: 220; height: 150; SpeedChoice { x: 10; y: 12; width: 200; speed: "balanced" } }
}
