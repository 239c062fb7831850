import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "FlapSheet"

    component Filler: Column {
        property int lines: 4
        spacing: 8
        Repeater {
            model: parent.lines
            Rectangle {
                required property int index
                width: parent.width
                height: 36
                radius: 8
                color: Theme.current.hairline
            }
        }
    }

    GalleryCase {
        name: "fits"; width: 560; height: 420
        Item {
            width: 560; height: 420
            Rectangle { x: 40; y: 30; width: 480; height: 40; radius: 10; color: Theme.current.accent }
            FlapSheet {
                anchors.fill: parent
                isPresented: true
                maxWidth: 480
                reduceMotion: true
                content: Component { Filler { lines: 4 } }
            }
        }
    }
    GalleryCase {
        name: "scrolls"; width: 400; height: 360
        FlapSheet {
            width: 400; height: 360
            isPresented: true
            reduceMotion: true
            content: Component { Filler { lines: 20 } }
        }
    }
}
