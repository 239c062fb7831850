import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "TiedPouch"
    looks: [ThemeKind.Funky]

    component Tied: TiedPouch {
        x: 27
        y: 20
        Component.onCompleted: finishEntrance()
    }

    GalleryCase { name: "short"; width: 150; height: 156; Tied { label: "2.4" } }
    GalleryCase { name: "long"; width: 150; height: 156; Tied { label: "124.8" } }
    GalleryCase { name: "untied"; width: 150; height: 156; TiedPouch { x: 27; y: 20; label: "2.4" } }
}
