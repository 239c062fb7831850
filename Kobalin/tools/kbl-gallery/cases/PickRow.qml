import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "PickRow"

    // A demonstration video's row; the estimate is a share of its size.
    component DemoRow: PickRow {
        id: row
        property int demo: 0
        property string retitle: ""
        property bool cloudOnly: false
        property bool withPicture: true
        property real share: 0.3
        property real caseWidth: 620
        x: 20
        width: caseWidth - 40
        item: GalleryVideos.demoVideo(demo, retitle, cloudOnly, withPicture)
        estimate: item.fileBytes * share
        thumbnails: GalleryVideos.thumbnails
    }

    GalleryCase { name: "picked"; width: 620; height: 100; Item { DemoRow { y: 7; demo: 0; picked: true } } }
    GalleryCase { name: "unpicked"; width: 620; height: 100; Item { DemoRow { y: 7; demo: 3; share: 0.18 } } }
    GalleryCase {
        name: "sample-and-cloud"
        width: 620
        height: 190
        Item {
            DemoRow { y: 7; demo: 1; hasSample: true; cloudOnly: true; picked: true }
            DemoRow { y: 97; demo: 4; cloudOnly: true; withPicture: false }
        }
    }
    // A long title with markup in it wraps to two lines and shows the markup as typed; the narrow
    // row puts the new size under the old one.
    GalleryCase {
        name: "long-title-narrow"
        width: 400
        height: 120
        Item {
            DemoRow {
                y: 7; demo: 2; caseWidth: 400
                retitle: "<b>Not bold</b> & the whole school play from the back row, both halves"
            }
        }
    }
    // A title as people name their files: emoji, and a line feed and a tab typed into the name.
    GalleryCase {
        name: "emoji-and-line-feed"
        width: 620
        height: 100
        Item { DemoRow { y: 7; demo: 0; retitle: "Beach day \u{1F3D6}\u{FE0F}\u{1F30A}\nwith Oma\t\u{1F475}\u{1F3FD}.mov" } }
    }
}
