import QtQuick
import Kobalin.UI

// The desktop window's pick list, loaded by DesktopScreens once there is something to pick.
LaterScreens {
    pick: PickScreen {
        showsBack: false
    }
}
