import QtQuick
import QtQuick.Layouts
import Kobalin.UI
import Kobalin.Gallery

// Always felt.
GalleryComponent {
    name: "Banner"
    looks: [ThemeKind.Funky]

    GalleryCase {
        name: "short"; width: 340; height: 86
        ColumnLayout { x: 20; y: 18; width: 300; Banner { text: "Kept"; color: Theme.current.felt.butter } }
    }
    GalleryCase {
        name: "long"; width: 340; height: 120
        ColumnLayout {
            x: 20; y: 18; width: 300
            Banner {
                text: "Your 12 originals (48.3 GB) stay where they are until you clear them from the done screen."
                color: Theme.current.felt.sky
            }
        }
    }
}
