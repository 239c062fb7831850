import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "FeltTexture"
    looks: [ThemeKind.Funky]
    hasDarkAppearance: false // its variant is its own `dark`, not the appearance

    GalleryCase {
        name: "light"
        width: 200
        height: 120
        Rectangle {
            anchors.fill: parent
            color: Theme.make(ThemeKind.Funky, false).felt.sage
            FeltTexture { anchors.fill: parent; dark: false }
        }
    }
    GalleryCase {
        name: "dark"
        width: 200
        height: 120
        Rectangle {
            anchors.fill: parent
            color: Theme.make(ThemeKind.Funky, true).felt.sage
            FeltTexture { anchors.fill: parent; dark: true }
        }
    }
}
