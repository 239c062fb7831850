import QtQuick
import Kobalin.UI

// The phone layout's screens that are not shown at first, loaded by PhoneScreens.
LaterScreens {
    id: root

    permission: PermissionScreen {
        onContinueRequested: root.requestAccess()
    }
    pick: PickScreen {
        showsBack: true
    }
    converting: ConvertingScreen {
        wide: false
        leaveText: "You can leave the app. It keeps going."
    }
    done: DoneScreen {
        wide: false
    }
}
