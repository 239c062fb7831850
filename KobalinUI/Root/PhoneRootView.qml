import QtQuick
import Kobalin.UI

// The root of the phone layout: the screens in the current look, and the chrome above them, whose
// flap sheet spans the whole width.
Item {
    id: root

    // While false the screens are not made yet, as in DesktopRootView.
    property bool makesScreens: true
    signal requestAccess()

    Themed {
        anchors.fill: parent
        content: root.makesScreens ? screens : null
    }
    Component {
        id: screens
        PhoneScreens {
            onRequestAccess: root.requestAccess()
        }
    }

    RootChrome {
        anchors.fill: parent
        sheetWidth: Infinity
        sidePadding: Theme.current.isMinimal ? 24 : 20
    }
}
