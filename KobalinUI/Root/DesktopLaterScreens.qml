import QtQuick
import Kobalin.UI

// The desktop window's screens that are not shown at first, loaded by DesktopScreens.
LaterScreens {
    id: root

    permission: PermissionScreen {
        onContinueRequested: root.requestAccess()
    }
    converting: ConvertingScreen {
        wide: true
        leaveText: "You can close the window. It keeps going."
    }
    done: DoneScreen {
        wide: true
    }
}
