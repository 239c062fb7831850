import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "PermissionPouch"
    looks: [ThemeKind.Funky]

    component Dropped: PermissionPouch {
        x: 28
        y: 20
        Component.onCompleted: finishEntrance()
    }

    GalleryCase { name: "closed"; width: 200; height: 220; Dropped {} }
    GalleryCase { name: "open"; width: 200; height: 220; Dropped { open: true } }
}
