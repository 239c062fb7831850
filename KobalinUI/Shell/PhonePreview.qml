import QtQuick
import Kobalin.UI

// The phone layout in a phone-sized area, 440 wide and `phoneHeight` high, centred in what holds
// it, with a drawn status bar over its top. The permission screen's continue does nothing here.
Item {
    id: root

    property real phoneHeight: 956
    // While false the phone's screens are not made yet, as in DesktopRootView.
    property bool makesScreens: true

    Item {
        id: phone
        objectName: "phone"
        anchors.centerIn: parent
        width: 440
        height: root.phoneHeight
        clip: true

        PhoneRootView {
            objectName: "phoneRoot"
            anchors.fill: parent
            anchors.topMargin: 62
            anchors.bottomMargin: 20
            makesScreens: root.makesScreens
        }
        PhoneStatusBar {
            width: parent.width
        }
    }
}
