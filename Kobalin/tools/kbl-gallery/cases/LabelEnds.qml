import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "LabelEnds"
    looks: [ThemeKind.Funky]

    component Chip: Item {
        id: chip
        property bool on: false
        x: 20; y: 16; width: 110; height: 36
        FeltSurface { anchors.fill: parent; radius: 4; color: chip.on ? Theme.current.felt.rose : Theme.current.felt.cream }
        TT { anchors.centerIn: parent; text: "Largest"; size: 14; weight: ThemeWeight.Semibold }
        LabelEnds {
            anchors.fill: parent
            color: chip.on ? Theme.current.felt.threadCream : Theme.current.felt.ink2
            opacity: chip.on ? 1 : 0.55
            vertical: 6
            horizontal: 5
        }
    }

    GalleryCase { name: "off"; width: 150; height: 70; Chip {} }
    GalleryCase { name: "on"; width: 150; height: 70; Chip { on: true } }
}
