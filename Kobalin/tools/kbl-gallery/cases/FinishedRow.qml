import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "FinishedRow"

    component Rows: Column {
        id: rows
        property var batch: GalleryBatches.model("done")
        x: 20; y: 10; width: 380
        Repeater {
            // Converted, failed, converted, already compact.
            model: [0, 2, 5, 7]
            FinishedRow {
                required property var modelData
                width: rows.width
                item: rows.batch ? rows.batch.batchItems[modelData] : null
                index: modelData
                thumbnails: rows.batch ? rows.batch.thumbnails : null
            }
        }
    }

    GalleryCase { name: "states"; width: 420; height: 250; Rows {} }
    GalleryCase {
        name: "narrow"
        width: 260
        height: 250
        Rows { width: 220 }
    }
}
