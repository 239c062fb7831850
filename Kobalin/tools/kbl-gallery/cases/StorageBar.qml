import QtQuick
import QtQuick.Layouts
import Kobalin.UI
import Kobalin.Gallery

// A device with nothing measured yet, a typical one (the device's label in this platform's
// words), an overfull one, whose amounts add up to more than its capacity, and one with two tiny
// segments, drawn at their least width without the bar passing its right edge (the hairlines
// mark the bar's width).
GalleryComponent {
    name: "StorageBar"

    GalleryCase {
        name: "empty"
        width: 360
        height: 200
        ColumnLayout {
            x: 20; y: 16; width: 320
            StorageBar { deviceLabel: "Computer"; reduceMotion: true }
        }
    }
    GalleryCase {
        name: "typical"
        width: 360
        height: 200
        ColumnLayout {
            x: 20; y: 16; width: 320
            StorageBar {
                total: 500000000000; free: 150000000000; canFree: 10000000000; otherVideos: 40000000000
                deviceLabel: "500 GB Computer"
                reduceMotion: true
            }
        }
    }
    GalleryCase {
        name: "overfull"
        width: 360
        height: 200
        ColumnLayout {
            x: 20; y: 16; width: 320
            StorageBar {
                total: 256000000000; free: 120000000000; canFree: 90000000000; otherVideos: 80000000000
                deviceLabel: "256 GB Computer"
                reduceMotion: true
            }
        }
    }
    GalleryCase {
        name: "tiny-segments"
        width: 360
        height: 200
        Item {
            Repeater {
                model: [19, 340]
                Rectangle { required property real modelData; x: modelData; y: 0; width: 1; height: 200; color: "#40FF0000" }
            }
            ColumnLayout {
                x: 20; y: 16; width: 320
                StorageBar {
                    total: 1000000000000; free: 400000000000; canFree: 1000000; otherVideos: 2000000
                    deviceLabel: "1 TB Computer"
                    reduceMotion: true
                }
            }
        }
    }
}
