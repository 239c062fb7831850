import QtQuick
import Kobalin.UI

// The root of the desktop window: the screens in the current look, and the chrome above them.
Item {
    id: root

    // The home column's extra content (the sources panel).
    property Component sources
    signal requestAccess()

    Themed {
        id: themed
        objectName: "themed"
        anchors.fill: parent
        content: Component {
            DesktopScreens {
                sources: root.sources
                onRequestAccess: root.requestAccess()
            }
        }
    }

    RootChrome {
        objectName: "rootChrome"
        anchors.fill: parent
        sheetWidth: 480
        sidePadding: Theme.current.isMinimal ? 24 : 20
    }
}
