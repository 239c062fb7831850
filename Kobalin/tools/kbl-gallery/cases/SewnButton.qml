import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "SewnButton"
    looks: [ThemeKind.Funky]

    GalleryCase {
        name: "thread"
        width: 340
        height: 110
        // The thread at 0, a quarter, a half, three quarters and all the way round.
        Row {
            x: 20; y: 25
            spacing: 4
            Repeater {
                model: [0, 0.25, 0.5, 0.75, 1]
                SewnButton { required property real modelData; size: 60; threadProgress: modelData }
            }
        }
    }
    GalleryCase {
        name: "sizes"
        width: 200
        height: 90
        Row {
            x: 20; y: 20
            spacing: 16
            SewnButton { size: 26; anchors.verticalCenter: parent.verticalCenter }
            SewnButton { size: 30; anchors.verticalCenter: parent.verticalCenter }
            SewnButton { size: 48; anchors.verticalCenter: parent.verticalCenter }
        }
    }
}
