import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "ConvertingScreen"

    GalleryCase {
        name: "wide-running"
        width: 1016
        height: 700
        settle: 1200
        ConvertingScreen {
            width: 1016; height: 700
            model: GalleryBatches.model("converting")
            wide: true
            leaveText: "You can close the window. It keeps going."
        }
    }
    GalleryCase {
        name: "wide-paused"
        width: 1016
        height: 700
        settle: 1200
        ConvertingScreen {
            width: 1016; height: 700
            model: GalleryBatches.model("paused")
            wide: true
            leaveText: "You can close the window. It keeps going."
        }
    }
    GalleryCase {
        name: "narrow-running"
        width: 400
        height: 800
        settle: 1200
        ConvertingScreen {
            width: 400; height: 800
            model: GalleryBatches.model("converting")
            wide: false
            leaveText: "You can leave the app. It keeps going."
        }
    }
}
