import QtQuick
import QtQuick.Layouts
import Kobalin.UI
import Kobalin.Gallery

// The home card with something to free, settled: a typical disk, and a nearly full one whose
// size is not one of the usual capacities.
GalleryComponent {
    name: "ResultBlock"

    GalleryCase {
        name: "typical"
        width: 412
        height: 470
        settle: 1500
        ColumnLayout {
            x: 16; y: 16; width: 380
            ResultBlock {
                summary: ({ worthCount: 14, freeableBytes: 12400000000, alreadyCompact: 0 })
                limitBytes: 200000000
                totalBytes: 500000000000
                freeBytes: 23400000000
                otherVideoBytes: 41000000000
                device: "computer"
            }
        }
    }
    GalleryCase {
        name: "one-video"
        width: 412
        height: 470
        settle: 1500
        ColumnLayout {
            x: 16; y: 16; width: 380
            ResultBlock {
                summary: ({ worthCount: 1, freeableBytes: 950000000, alreadyCompact: 0 })
                limitBytes: 1500000000
                totalBytes: 700000000000
                freeBytes: 2100000000
                otherVideoBytes: 3000000000
                device: "computer"
            }
        }
    }
}
