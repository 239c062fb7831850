import QtQuick
import QtQuick.Layouts
import Kobalin.UI
import Kobalin.Gallery

// The style around a label of the caller's own (here a row), compact and full width.
GalleryComponent {
    name: "MinimalPrimaryStyle"
    looks: [ThemeKind.Minimal]

    GalleryCase {
        name: "custom-label"; width: 340; height: 160
        ColumnLayout {
            x: 20; y: 20; width: 300
            spacing: 12
            MinimalPrimaryStyle {
                id: wide
                Layout.fillWidth: true
                contentItem: Row {
                    spacing: 8
                    TT { text: "Convert 12"; size: 16; weight: ThemeWeight.Semibold; color: wide.labelColor }
                    TT { text: "\u00b7 48 min"; size: 16; color: wide.labelColor }
                }
            }
            MinimalPrimaryStyle {
                id: small
                compact: true
                contentItem: TT { text: "OK"; size: 16; weight: ThemeWeight.Semibold; color: small.labelColor; horizontalAlignment: RunText.AlignHCenter }
            }
        }
    }
}
