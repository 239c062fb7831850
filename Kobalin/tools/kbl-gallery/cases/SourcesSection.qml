import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "SourcesSection"

    component StandInSetup: QtObject {
        property var folders: []
        property bool usePhotos: true
        property int photosAccess: AppModelEnums.Access.Full
        property bool demo: false
        property var listed: []
        function hasFolder(name) { return listed.indexOf(name) >= 0 }
        function visibleVideoCount() { return 37 }
        function addFolderWithPanel(start) {}
        function removeFolder(path) {}
        function requestPhotosAccess() {}
    }

    GalleryCase {
        name: "undecided"
        width: 420
        height: 330
        Item {
            SourcesSection {
                x: 20; width: 380
                setup: StandInSetup {
                    photosAccess: AppModelEnums.Access.NotDetermined
                    listed: ["movies"]
                    folders: [
                        { path: "/home/ann/Movies", name: "Movies", shown: "~/Movies" },
                        { path: "/media/archive/holiday videos from the summer of 2019 in the mountains",
                          name: "holiday videos from the summer of 2019 in the mountains",
                          shown: "/media/archive/holiday videos from the summer of 2019 in the mountains" },
                    ]
                }
            }
        }
    }
    GalleryCase {
        name: "limited"
        width: 420
        height: 200
        Item {
            SourcesSection {
                x: 20; width: 380
                setup: StandInSetup { photosAccess: AppModelEnums.Access.Limited; usePhotos: false }
            }
        }
    }
    GalleryCase {
        name: "denied"
        width: 420
        height: 200
        Item {
            SourcesSection {
                x: 20; width: 380
                setup: StandInSetup { photosAccess: AppModelEnums.Access.Denied; listed: ["movies", "downloads", "desktop"] }
            }
        }
    }
    GalleryCase {
        name: "demo"
        width: 420
        height: 260
        Item {
            SourcesSection {
                x: 20; width: 380
                setup: StandInSetup {
                    demo: true
                    folders: [{ path: "/home/ann/Clips", name: "Clips", shown: "~/Clips" }]
                }
            }
        }
    }
}
