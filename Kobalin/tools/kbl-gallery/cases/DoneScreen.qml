import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "DoneScreen"

    GalleryCase {
        name: "wide-to-clear"
        width: 1016
        height: 720
        settle: 1200
        DoneScreen { width: 1016; height: 720; model: GalleryBatches.model("done"); wide: true }
    }
    GalleryCase {
        name: "wide-cleared"
        width: 1016
        height: 720
        settle: 1200
        DoneScreen { width: 1016; height: 720; model: GalleryBatches.model("cleared"); wide: true }
    }
    GalleryCase {
        name: "narrow-to-clear"
        width: 400
        height: 800
        settle: 1200
        DoneScreen { width: 400; height: 800; model: GalleryBatches.model("done"); wide: false }
    }
}
