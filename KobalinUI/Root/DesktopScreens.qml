import QtQuick
import Kobalin.UI

// The screens of the desktop window, chosen by AppModel.route, over the route's background.
//
// Screens are placed by type name (Slots) and get these values when they have the property:
// PermissionScreen emits continueRequested(); ConvertingScreen takes wide and leaveText; DoneScreen
// takes wide; HomeContent takes showsButtons and extra (a Component); PickScreen takes showsBack.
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

    Item {
        id: screens
        anchors.fill: parent
        anchors.topMargin: 12

        RouteLayer {
            anchors.fill: parent
            shown: root.route === AppModelEnums.Route.Permission
            instant: true
            ScreenLoader {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(440, Math.max(0, parent.width - 64))
                height: parent.height
                active: parent.parent.shown || parent.parent.visible
                type: "PermissionScreen"
                onLoaded: if (item.continueRequested) item.continueRequested.connect(root.requestAccess)
            }
        }

        RouteLayer {
            anchors.fill: parent
            shown: root.route === AppModelEnums.Route.Converting
            ScreenLoader {
                anchors.fill: parent
                anchors.leftMargin: 32
                anchors.rightMargin: 32
                active: parent.parent.visible
                type: "ConvertingScreen"
                values: ({ wide: true, leaveText: "You can close the window. It keeps going." })
            }
        }

        RouteLayer {
            anchors.fill: parent
            shown: root.route === AppModelEnums.Route.Done
            ScreenLoader {
                anchors.fill: parent
                anchors.leftMargin: 32
                anchors.rightMargin: 32
                active: parent.parent.visible
                type: "DoneScreen"
                values: ({ wide: true })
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
                    ScreenLoader {
                        x: 24
                        width: 380
                        height: parent.height
                        active: columnsLayer.visible
                        type: "HomeContent"
                        values: ({ showsButtons: false, extra: root.sources })
                    }
                }
                Item {
                    width: Math.max(0, parent.width - 428)
                    height: parent.height
                    readonly property bool worth: AppModel.summary.worthCount > 0
                    ScreenLoader {
                        anchors.fill: parent
                        anchors.rightMargin: root.theme.isFunky ? 8 : 0
                        active: columnsLayer.visible && parent.worth
                        type: "PickScreen"
                        values: ({ showsBack: false })
                    }
                    EmptyList {
                        anchors.fill: parent
                        theme: root.theme
                        visible: !parent.worth
                    }
                }
            }
        }
    }
}
