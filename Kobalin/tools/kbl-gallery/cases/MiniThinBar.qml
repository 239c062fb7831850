import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "MiniThinBar"
    looks: [ThemeKind.Minimal]

    GalleryCase {
        name: "progress"
        width: 340; height: 70
        Column {
            x: 20; y: 10
            spacing: 10
            MiniThinBar { width: 300; progress: NaN; tint: Tint.Converting }
            MiniThinBar { width: 300; progress: 0.5; tint: Tint.Converting }
            MiniThinBar { width: 300; progress: 1.5; tint: Tint.Converting }
        }
    }
}
