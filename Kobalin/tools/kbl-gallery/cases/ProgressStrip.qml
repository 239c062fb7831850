import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "ProgressStrip"
    looks: [ThemeKind.Funky]

    GalleryCase {
        name: "none"
        width: 460; height: 64
        ProgressStrip { x: 20; y: 10; width: 420; total: 7; done: 0; showNeedle: true }
    }
    GalleryCase {
        name: "some"
        width: 460; height: 64
        ProgressStrip { x: 20; y: 10; width: 420; total: 7; done: 3; gaps: [1]; showNeedle: true; running: true }
    }
    GalleryCase {
        name: "all"
        width: 460; height: 64
        ProgressStrip { x: 20; y: 10; width: 420; total: 7; done: 7; gaps: [4]; finished: true }
    }
    GalleryCase {
        name: "large"
        width: 460; height: 64
        ProgressStrip { x: 20; y: 10; width: 420; total: 2000; done: 1000; gaps: [10, 400, 401]; showNeedle: true }
    }
}
