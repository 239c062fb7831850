import QtQuick
import QtQuick.Layouts
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "KeptNotice"

    GalleryCase {
        name: "one"
        width: 360
        height: 190
        ColumnLayout {
            x: 20; y: 16; width: 320
            KeptNotice {
                count: 1
                title: "1 kept as it was."
                message: "Beach day.mov didn't pass the check. The original is untouched."
            }
        }
    }
    GalleryCase {
        name: "several-long"
        width: 360
        height: 250
        ColumnLayout {
            x: 20; y: 16; width: 320
            KeptNotice {
                count: 12
                title: "12 kept as it was."
                message: "12 videos didn't pass the check. The originals are untouched. They stay where they are, with nothing changed, and you can try them again later."
            }
        }
    }
}
