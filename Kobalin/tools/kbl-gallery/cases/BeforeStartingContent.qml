import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "BeforeStartingContent"

    // The sheet's figures as the app model gives them: what each quality frees, with and
    // without shrinking.
    component Figures: QtObject {
        property bool hasBigVideos: true
        property bool shrink: false
        property var freed: ({ looksTheSame: [1240e6, 1890e6], smaller: [2310e6, 2650e6], smallest: [3120e6, 3300e6] })
        function freeable(quality, shrink4K) {
            const shrinking = shrink4K === undefined ? shrink : shrink4K
            return freed[quality][shrinking ? 1 : 0]
        }
    }
    component Copy: QtObject {
        property string originalsTrash: "To the Trash"
        property string originalsDelete: "Delete once the new copy passes the check"
        property bool canChooseOriginals: true
    }
    component Sheet: FlapSheet {
        id: sheet
        property int count: 3
        property var settings: ({ quality: "smaller", shrink4K: false, speed: "balanced", heat: "normal", originals: "trash" })
        property QtObject figures: Figures {}
        width: 520; height: 900
        isPresented: true
        maxWidth: 480
        reduceMotion: true
        content: Component {
            BeforeStartingContent {
                items: new Array(sheet.count).fill({ key: "file:/gallery/clip.mov" })
                settings: sheet.settings
                figures: sheet.figures
                copy: Copy {}
                presented: true
            }
        }
    }

    GalleryCase { name: "three-with-4k"; width: 520; height: 900; Sheet {} }
    GalleryCase {
        name: "one-without-4k"; width: 520; height: 900
        Sheet {
            count: 1
            settings: ({ quality: "looksTheSame", shrink4K: false, speed: "fast", heat: "normal", originals: "deleteAfterCheck" })
            figures: Figures { hasBigVideos: false; freed: ({ looksTheSame: [412e6, 412e6], smaller: [640e6, 640e6], smallest: [805e6, 805e6] }) }
        }
    }
    GalleryCase {
        name: "all-grow"; width: 520; height: 900
        Sheet {
            count: 2
            settings: ({ quality: "smallest", shrink4K: true, speed: "gentle", heat: "normal", originals: "trash" })
            figures: Figures { freed: ({ looksTheSame: [0, 0], smaller: [0, 0], smallest: [0, 0] }) }
        }
    }
}
