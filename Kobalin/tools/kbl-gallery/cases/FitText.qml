import QtQuick
import Kobalin.UI
import Kobalin.Gallery

// The shared shrink-to-fit label in a 160-wide box (marked): one that fits, one that wraps to its
// two lines, one that shrinks to 0.8, one that is cut after shrinking, and a one-line title.
GalleryComponent {
    name: "FitText"

    GalleryCase {
        name: "ladder"
        width: 200
        height: 330
        Column {
            x: 20; y: 10
            spacing: 14
            Repeater {
                model: ["Convert", "Convert the twelve picked videos",
                        "Convert every one of the twelve picked videos now",
                        "Start converting every one of the selected videos now and free about 12.4 GB of space on this computer"]
                Rectangle {
                    required property string modelData
                    width: 160; height: 48
                    color: "transparent"; border.width: 1; border.color: "#80c04040"
                    FitText { anchors.fill: parent; text: parent.modelData; size: 16; weight: ThemeWeight.Semibold; minimumScale: 0.8 }
                }
            }
            Rectangle {
                width: 160; height: 30
                color: "transparent"; border.width: 1; border.color: "#80c04040"
                FitText {
                    anchors.fill: parent; lines: 1; minimumScale: 0.75; horizontalAlignment: RunText.AlignLeft
                    text: "Every video on this computer"; size: 22; weight: ThemeWeight.Semibold
                }
            }
        }
    }
}
