import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    id: gallery
    name: "SourcesSection"

    // Ann's standard folders; a case without them has none on its desktop.
    readonly property var standard: ({ movies: "/home/ann/Movies", downloads: "/home/ann/Downloads", desktop: "/home/ann/Desktop" })

    GalleryCase {
        name: "undecided"
        width: 420
        height: 330
        Item {
            SourcesSection {
                x: 20; width: 380
                sources: SourcesModel {
                    photosAccess: AppModelEnums.Access.NotDetermined
                    standardFolders: gallery.standard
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
                sources: SourcesModel {
                    photosAccess: AppModelEnums.Access.Limited; visibleVideoCount: 37; usePhotos: false
                    standardFolders: gallery.standard
                }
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
                sources: SourcesModel { photosAccess: AppModelEnums.Access.Denied }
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
                sources: SourcesModel {
                    demo: true
                    standardFolders: gallery.standard
                    folders: [{ path: "/home/ann/Clips", name: "Clips", shown: "~/Clips" }]
                }
            }
        }
    }
}
