import QtQuick
import Kobalin.UI

// The root of the desktop window: the screens in the current look, and the chrome above them.
Item {
    id: root

    // The home column's extra content (the sources panel).
    property Component sources
    // While false the screens are not made yet (the window holds them back until the first launch
    // has set the route and started the scan, so that they are built once, in that state).
    property bool makesScreens: true
    signal requestAccess()

    Themed {
        id: themed
        objectName: "themed"
        anchors.fill: parent
        content: root.makesScreens ? screens : null
    }
    Component {
        id: screens
        DesktopScreens {
            sources: root.sources
            onRequestAccess: root.requestAccess()
        }
    }

    RootChrome {
        objectName: "rootChrome"
        anchors.fill: parent
        sheetWidth: 480
        sidePadding: Theme.current.isMinimal ? 24 : 20
    }
}
