import QtQuick
import Kobalin.UI

// The root of the phone layout: the screens in the current look, and the chrome above them, whose
// flap sheet spans the whole width.
Item {
    id: root

    signal requestAccess()

    Themed {
        anchors.fill: parent
        content: Component {
            PhoneScreens {
                onRequestAccess: root.requestAccess()
            }
        }
    }

    RootChrome {
        anchors.fill: parent
        sheetWidth: Infinity
        sidePadding: Theme.current.isMinimal ? 24 : 20
    }
}
