import QtQuick
import QtQuick.Layouts
import Kobalin.UI
import Kobalin.Gallery

// The first scan's card, just started and with some videos found.
GalleryComponent {
    name: "ScanningBlock"

    GalleryCase {
        name: "started"
        width: 412
        height: 230
        ColumnLayout {
            x: 16; y: 16; width: 380
            ScanningBlock { found: 0; reduceMotion: true }
        }
    }
    GalleryCase {
        name: "found"
        width: 412
        height: 230
        ColumnLayout {
            x: 16; y: 16; width: 380
            ScanningBlock { found: 128; reduceMotion: true }
        }
    }
}
