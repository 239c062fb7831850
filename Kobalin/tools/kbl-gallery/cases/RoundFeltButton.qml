import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "RoundFeltButton"
    looks: [ThemeKind.Funky]

    GalleryCase {
        name: "normal-pressed"
        width: 260
        height: 90
        Row {
            x: 20; y: 23
            spacing: 14
            RoundFeltButton { text: "Settings"; color: Theme.current.felt.butter; threadColor: Theme.current.felt.threadCream }
            RoundFeltButton {
                text: "Settings"; color: Theme.current.felt.butter; threadColor: Theme.current.felt.threadCream
                down: true
            }
            RoundFeltButton { text: "Back" }
            RoundFeltButton { text: "Back"; down: true }
        }
    }
}
