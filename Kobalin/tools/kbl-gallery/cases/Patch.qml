import QtQuick
import QtQuick.Layouts
import Kobalin.UI
import Kobalin.Gallery

// Always felt. The corner cross stitches are stand-ins until the felt icons exist.
GalleryComponent {
    name: "Patch"
    looks: [ThemeKind.Funky]

    GalleryCase {
        name: "short"; width: 340; height: 100
        ColumnLayout {
            x: 20; y: 16; width: 300
            Patch {
                color: Theme.current.felt.sage
                TT { text: "Originals kept: 3 videos, 4.2 GB"; size: 15; weight: ThemeWeight.Semibold; Layout.fillWidth: true }
            }
        }
    }
    GalleryCase {
        name: "tall"; width: 340; height: 170
        ColumnLayout {
            x: 20; y: 16; width: 300
            Patch {
                color: Theme.current.felt.lavender
                TT { text: "Kept"; size: 17; weight: ThemeWeight.Bold }
                TT {
                    Layout.fillWidth: true
                    text: "Your originals stay where they are until you clear them from the done screen."
                    size: 14; muted: true
                }
            }
        }
    }
}
