import QtQuick
import QtQuick.Layouts
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "TopBar"

    GalleryCase {
        name: "both-sides"; width: 360; height: 80
        ColumnLayout {
            x: 16; y: 10; width: 328
            TopBar {
                title: "Pick videos"
                leading: IconButton { kind: IconButton.Back }
                trailing: BarAction { title: "Done" }
            }
        }
    }
    GalleryCase {
        name: "small-trailing-only"; width: 360; height: 80
        ColumnLayout {
            x: 16; y: 10; width: 328
            TopBar { title: "Settings"; small: true; trailing: IconButton { kind: IconButton.Settings } }
        }
    }
    GalleryCase {
        name: "long-title"; width: 360; height: 80
        ColumnLayout {
            x: 16; y: 10; width: 328
            TopBar {
                title: "Every video on this computer that could be smaller, newest first"
                leading: IconButton { kind: IconButton.Back }
                trailing: BarAction { title: "Pause"; icon: BarAction.Pause }
            }
        }
    }
}
