import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "CurrentBar"
    looks: [ThemeKind.Funky]

    GalleryCase {
        name: "progress"
        width: 340; height: 90
        Column {
            x: 20; y: 10
            spacing: 10
            CurrentBar { width: 300; progress: 0 }
            CurrentBar { width: 300; progress: 0.4 }
            CurrentBar { width: 300; progress: 1 }
        }
    }
}
