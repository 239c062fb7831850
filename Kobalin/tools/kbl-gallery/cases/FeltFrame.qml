import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "FeltFrame"
    looks: [ThemeKind.Funky]

    GalleryCase {
        name: "rounded"
        width: 220
        height: 100
        FeltRoundedFrame {
            x: 30; y: 22
            radius: 10
            color: Theme.current.felt.butter
            Item {
                implicitWidth: kept.implicitWidth + 36
                implicitHeight: kept.implicitHeight + 24
                TT { id: kept; x: 18; y: 12; text: "Kept 12 videos"; size: 15; weight: ThemeWeight.Semibold }
            }
        }
    }
    GalleryCase {
        name: "capsule"
        width: 220
        height: 100
        FeltFrame {
            x: 30; y: 26
            shape: FeltShape.Capsule
            color: Theme.current.felt.sky
            Item {
                implicitWidth: tag.implicitWidth + 32
                implicitHeight: tag.implicitHeight + 16
                TT { id: tag; x: 16; y: 8; text: "4K"; size: 15; weight: ThemeWeight.Bold }
            }
        }
    }
}
