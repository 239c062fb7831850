import QtQuick
import QtQuick.Layouts
import Kobalin.UI
import Kobalin.Gallery

// Nothing over the limit: with a smaller size to try, during a rescan, and at the smallest size
// (no suggestion).
GalleryComponent {
    name: "NothingBlock"

    GalleryCase {
        name: "suggestion"
        width: 412
        height: 300
        settle: 1000
        ColumnLayout {
            x: 16; y: 16; width: 380
            NothingBlock { summary: ({ worthCount: 0, freeableBytes: 0 }); limitBytes: 200000000; scanning: false }
        }
    }
    GalleryCase {
        name: "rescanning"
        width: 412
        height: 340
        settle: 1000
        ColumnLayout {
            x: 16; y: 16; width: 380
            NothingBlock { summary: ({ worthCount: 0, freeableBytes: 0 }); limitBytes: 50000000; scanning: true }
        }
    }
    GalleryCase {
        name: "smallest"
        width: 412
        height: 260
        settle: 1000
        ColumnLayout {
            x: 16; y: 16; width: 380
            NothingBlock { summary: ({ worthCount: 0, freeableBytes: 0 }); limitBytes: 10000000; scanning: false }
        }
    }
}
