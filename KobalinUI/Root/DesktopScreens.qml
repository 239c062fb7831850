import QtQuick
import Kobalin.UI

// The screens of the desktop window, chosen by AppModel.route, over the route's background. A
// route's screen is made when its layer shows and dropped once the layer has faded out; the
// screens not shown at first come from DesktopLaterScreens, loaded when the first of them shows,
// and the pick list from DesktopPickScreen, loaded when there is something to pick.
Item {
    id: root

    property appTheme theme: Theme.current
    property Component sources
    signal requestAccess()

    readonly property int route: AppModel.route
    readonly property bool columns: route === AppModelEnums.Route.Home || route === AppModelEnums.Route.Pick

    // The background tint of each route on the desktop.
    function tint(route) {
        switch (route) {
        case AppModelEnums.Route.Converting: return Tint.Converting
        case AppModelEnums.Route.Done: return Tint.Done
        default: return Tint.Home
        }
    }

    RootBackground {
        anchors.fill: parent
        tint: root.tint(root.route)
    }

    // The minimal look gives the right-hand pane the pick tint.
    Row {
        anchors.fill: parent
        visible: root.theme.isMinimal && root.columns
        Item { width: 428; height: parent.height }
        Rectangle {
            width: Math.max(0, parent.width - 428)
            height: parent.height
            color: root.theme.bg(Tint.Pick)
        }
    }

    LaterLoader {
        id: later
        source: Qt.resolvedUrl("DesktopLaterScreens.qml")
        wanted: permissionLayer.shown || permissionLayer.visible || convertingLayer.visible || doneLayer.visible
    }
    readonly property LaterScreens laterScreens: later.item as LaterScreens
    Connections {
        target: root.laterScreens
        function onRequestAccess() { root.requestAccess() }
    }

    Item {
        id: screens
        anchors.fill: parent
        anchors.topMargin: 12

        RouteLayer {
            id: permissionLayer
            anchors.fill: parent
            shown: root.route === AppModelEnums.Route.Permission
            instant: true
            Loader {
                objectName: "permissionSlot"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(440, Math.max(0, parent.width - 64))
                height: parent.height
                active: permissionLayer.shown || permissionLayer.visible
                sourceComponent: root.laterScreens?.permission ?? null
            }
        }

        RouteLayer {
            id: convertingLayer
            anchors.fill: parent
            shown: root.route === AppModelEnums.Route.Converting
            Loader {
                objectName: "convertingSlot"
                anchors.fill: parent
                anchors.leftMargin: 32
                anchors.rightMargin: 32
                active: convertingLayer.visible
                sourceComponent: root.laterScreens?.converting ?? null
            }
        }

        RouteLayer {
            id: doneLayer
            anchors.fill: parent
            shown: root.route === AppModelEnums.Route.Done
            Loader {
                objectName: "doneSlot"
                anchors.fill: parent
                anchors.leftMargin: 32
                anchors.rightMargin: 32
                active: doneLayer.visible
                sourceComponent: root.laterScreens?.done ?? null
            }
        }

        RouteLayer {
            id: columnsLayer
            anchors.fill: parent
            shown: root.columns
            Row {
                anchors.fill: parent
                Item {
                    width: 428
                    height: parent.height
                    Loader {
                        objectName: "homeSlot"
                        x: 24
                        width: 380
                        height: parent.height
                        active: columnsLayer.visible
                        sourceComponent: HomeContent {
                            showsButtons: false
                            extra: root.sources
                        }
                    }
                }
                Item {
                    id: pickPane
                    width: Math.max(0, parent.width - 428)
                    height: parent.height
                    readonly property bool worth: AppModel.summary.worthCount > 0
                    // The list comes once there is something to pick, which a scan finds later.
                    LaterLoader {
                        id: pickLater
                        source: Qt.resolvedUrl("DesktopPickScreen.qml")
                        wanted: columnsLayer.visible && pickPane.worth
                        readonly property LaterScreens laterScreens: item as LaterScreens
                    }
                    Loader {
                        objectName: "pickSlot"
                        anchors.fill: parent
                        anchors.rightMargin: root.theme.isFunky ? 8 : 0
                        active: columnsLayer.visible && pickPane.worth
                        sourceComponent: pickLater.laterScreens?.pick ?? null
                    }
                    EmptyList {
                        anchors.fill: parent
                        theme: root.theme
                        visible: !pickPane.worth
                    }
                }
            }
        }
    }
}
