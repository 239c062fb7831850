import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "MiniIcon"
    looks: [ThemeKind.Minimal]

    GalleryCase {
        name: "all"
        width: 260
        height: 80
        Item {
            Row {
                x: 14; y: 14
                spacing: 14
                MiniIcon { name: "check"; color: Theme.current.mini.accent }
                MiniIcon { name: "pause"; color: Theme.current.mini.accent }
                MiniIcon { name: "play"; color: Theme.current.mini.accent }
                MiniIcon { name: "arrow"; color: Theme.current.mini.accent }
                MiniIcon { name: "chevron"; pointsRight: false; color: Theme.current.mini.accent }
                MiniIcon { name: "chevron"; color: Theme.current.mini.accent }
                MiniIcon { name: "gear"; color: Theme.current.mini.accent }
            }
            Rectangle {
                x: 14; y: 46; width: 40; height: 26; radius: 13
                color: Theme.current.mini.accent
                MiniIcon { anchors.centerIn: parent; name: "check"; color: Theme.current.mini.onAccent }
            }
            MiniIcon { x: 70; y: 48; name: "gear" } // no colour given: the primary foreground
        }
    }
}
