import QtQuick
import QtQuick.Layouts
import Kobalin.UI
import Kobalin.Gallery

// The size chips at the default limit, with a size from the menu, and in a narrow column.
GalleryComponent {
    name: "LimitChips"

    component Chips: LimitChips {
        chipLimits: [50000000, 200000000, 500000000, 1000000000]
        customLimits: [10000000, 20000000, 30000000, 100000000, 300000000, 2000000000, 5000000000]
    }

    GalleryCase {
        name: "default"
        width: 412
        height: 130
        settle: 600
        Item { Chips { x: 16; y: 16; width: 380; limitBytes: 200000000 } }
    }
    GalleryCase {
        name: "custom"
        width: 412
        height: 130
        settle: 600
        Item { Chips { x: 16; y: 16; width: 380; limitBytes: 300000000 } }
    }
    GalleryCase {
        name: "narrow"
        width: 292
        height: 170
        settle: 600
        Item { Chips { x: 16; y: 16; width: 260; limitBytes: 75000000 } }
    }
}
