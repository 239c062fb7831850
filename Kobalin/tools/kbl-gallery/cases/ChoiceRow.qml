import QtQuick
import Kobalin.UI
import Kobalin.Gallery

// In a 300-wide column: three limits fit on one line; eight wrap.
GalleryComponent {
    name: "ChoiceRow"

    GalleryCase {
        name: "one-line"; width: 340; height: 90
        ChoiceRow {
            x: 20; y: 20; width: 300
            ChoiceItem { title: "100 MB" }
            ChoiceItem { title: "200 MB"; on: true }
            ChoiceItem { title: "500 MB" }
        }
    }
    GalleryCase {
        name: "wrapped"; width: 340; height: 176
        ChoiceRow {
            x: 20; y: 20; width: 300
            Repeater {
                model: ["100 MB", "200 MB", "500 MB", "1 GB", "2 GB", "5 GB", "10 GB", "20 GB"]
                ChoiceItem {
                    required property string modelData
                    title: modelData
                    on: modelData === "1 GB"
                }
            }
        }
    }
}
