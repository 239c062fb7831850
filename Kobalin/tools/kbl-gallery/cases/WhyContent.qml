import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "WhyContent"

    GalleryCase {
        name: "reason"
        width: 420
        height: 230
        WhyContent {
            x: 24; y: 24; width: 372
            item: ({ title: "Beach day", reason: "its sound came out a different length" })
        }
    }
    GalleryCase {
        name: "no-reason"
        width: 420
        height: 230
        WhyContent {
            x: 24; y: 24; width: 372
            item: ({ title: "A very long title of a video from the summer holidays in the mountains", reason: "" })
        }
    }
}
