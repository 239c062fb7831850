import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "ThemedBackground"

    GalleryCase { name: "home"; width: 120; height: 80; ThemedBackground { tint: Tint.Home } }
    GalleryCase { name: "pick"; width: 120; height: 80; ThemedBackground { tint: Tint.Pick } }
    GalleryCase { name: "sheet"; width: 120; height: 80; ThemedBackground { tint: Tint.Sheet } }
    GalleryCase { name: "converting"; width: 120; height: 80; ThemedBackground { tint: Tint.Converting } }
    GalleryCase { name: "done"; width: 120; height: 80; ThemedBackground { tint: Tint.Done } }
    GalleryCase { name: "plain"; width: 120; height: 80; ThemedBackground { tint: Tint.Plain } }
}
