import QtQuick
import QtQuick.Layouts
import Kobalin.UI
import Kobalin.Gallery

// In a 300-wide column.
GalleryComponent {
    name: "PrimaryButton"

    GalleryCase {
        name: "full-width"; width: 340; height: 96
        ColumnLayout { x: 20; y: 20; width: 300; PrimaryButton { title: "Convert" } }
    }
    GalleryCase {
        name: "compact"; width: 340; height: 96
        ColumnLayout { x: 20; y: 20; width: 300; PrimaryButton { title: "Go"; compact: true } }
    }
    GalleryCase {
        name: "amount"; width: 340; height: 96
        ColumnLayout { x: 20; y: 20; width: 300; PrimaryButton { title: "Start \u00b7 frees about 3.1 GB" } }
    }
    GalleryCase {
        name: "long-title"; width: 340; height: 96
        ColumnLayout {
            x: 20; y: 20; width: 300
            PrimaryButton { title: "Start converting every one of the selected videos now and free about 12.4 GB of space on this computer" }
        }
    }
    GalleryCase {
        name: "disabled"; width: 340; height: 96
        ColumnLayout { x: 20; y: 20; width: 300; PrimaryButton { title: "Convert"; enabled: false } }
    }
}
