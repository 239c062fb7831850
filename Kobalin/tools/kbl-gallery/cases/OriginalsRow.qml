import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "OriginalsRow"

    component Copy: QtObject {
        property string originalsTrash: "To the Trash"
        property string originalsDelete: "Delete once the new copy passes the check"
        property bool canChooseOriginals: true
    }

    GalleryCase {
        name: "folded"; width: 420; height: 80
        OriginalsRow {
            x: 20; y: 12; width: 380
            copy: Copy {}
        }
    }
    GalleryCase {
        name: "unfolded"; width: 420; height: 180
        OriginalsRow {
            x: 20; y: 12; width: 380
            open: true
            originals: "deleteAfterCheck"
            copy: Copy {}
        }
    }
    GalleryCase {
        name: "phone"; width: 420; height: 80
        OriginalsRow {
            x: 20; y: 12; width: 380
            copy: Copy { originalsTrash: "To Recently Deleted for 30 days"; canChooseOriginals: false }
        }
    }
    GalleryCase {
        name: "narrow"; width: 260; height: 100
        OriginalsRow {
            x: 10; y: 8; width: 240
            originals: "deleteAfterCheck"
            copy: Copy {}
        }
    }
}
