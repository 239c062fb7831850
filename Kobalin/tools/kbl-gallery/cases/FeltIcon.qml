import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "FeltIcon"
    looks: [ThemeKind.Funky]

    GalleryCase {
        name: "all"
        width: 420
        height: 120
        Item {
            Row {
                x: 14; y: 16
                spacing: 14
                FeltIcon { name: "cross" }
                FeltIcon { name: "stack" }
                FeltIcon { name: "sort" }
                FeltIcon { name: "arrow" }
                FeltIcon { name: "simpleGear"; size: 26 }
                FeltIcon { name: "chevron"; pointsLeft: true; size: 20 }
                FeltIcon { name: "chevron"; size: 20 }
                FeltIcon { name: "pause" }
                FeltIcon { name: "play" }
                FeltIcon { name: "close" }
                FeltIcon { name: "cloud" }
                FeltIcon { name: "plus" }
            }
            Row {
                x: 14; y: 52
                spacing: 16
                FeltIcon { name: "simpleGear"; size: 56 }
                FeltIcon { name: "chevron"; pointsLeft: true; size: 40 }
                FeltIcon { name: "chevron"; size: 40 }
            }
        }
    }
}
