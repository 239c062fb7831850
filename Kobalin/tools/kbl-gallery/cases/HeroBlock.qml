import QtQuick
import QtQuick.Layouts
import Kobalin.UI
import Kobalin.Gallery

// A 300-wide content column (its edges marked) with a hero block in it: the minimal card reaches
// 16 past the column on both sides while its text stays in the column.
GalleryComponent {
    name: "HeroBlock"

    GalleryCase {
        name: "summary"
        width: 380
        height: 150
        Item {
            Rectangle { x: 39; y: 0; width: 1; height: 150; color: "#c04040"; opacity: 0.5 }
            Rectangle { x: 340; y: 0; width: 1; height: 150; color: "#c04040"; opacity: 0.5 }
            ColumnLayout {
                x: 40; y: 20; width: 300
                HeroBlock {
                    tint: Tint.Home
                    TT { text: "Free about 12.4 GB"; size: 28; weight: ThemeWeight.Bold }
                    TT { text: "from 37 videos on this computer"; size: 15; muted: true }
                }
            }
        }
    }
    GalleryCase {
        name: "narrow-content"
        width: 380
        height: 110
        Item {
            ColumnLayout {
                x: 40; y: 20; width: 300
                HeroBlock {
                    tint: Tint.Done
                    TT { text: "Done"; size: 22; weight: ThemeWeight.Semibold }
                }
            }
        }
    }
    GalleryCase {
        name: "room"
        width: 380
        height: 170
        Item {
            Rectangle { x: 39; y: 0; width: 1; height: 170; color: "#c04040"; opacity: 0.5 }
            Rectangle { x: 340; y: 0; width: 1; height: 170; color: "#c04040"; opacity: 0.5 }
            ColumnLayout {
                x: 40; y: 16; width: 300
                spacing: 10
                HeroRoom {
                    TT { text: "heroRoomInside: 16 in from the column"; size: 13; Layout.fillWidth: true }
                    Rectangle { Layout.fillWidth: true; implicitHeight: 12; color: Theme.current.muted }
                }
                HeroBlock {
                    tint: Tint.Pick
                    TT { text: "Hero block"; size: 17; weight: ThemeWeight.Semibold }
                }
                HeroRoom {
                    outside: true
                    Rectangle { Layout.fillWidth: true; implicitHeight: 12; color: Theme.current.muted }
                    TT { text: "heroRoomOutside: as far as the card"; size: 13 }
                }
            }
        }
    }
}
