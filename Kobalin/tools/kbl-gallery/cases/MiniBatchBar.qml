import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "MiniBatchBar"
    looks: [ThemeKind.Minimal]

    GalleryCase {
        name: "parts"
        width: 340; height: 190
        Column {
            x: 20; y: 10
            spacing: 10
            MiniBatchBar { width: 300; total: 0; done: 0; kept: 0 }
            MiniBatchBar { width: 300; total: 100; done: 1; kept: 0 }
            MiniBatchBar { width: 300; total: 12; done: 5; kept: 2 }
            MiniBatchBar { width: 300; total: 12; done: 3; kept: 3 }
            MiniBatchBar { width: 300; total: 12; done: 12; kept: 4 }
        }
    }
}
