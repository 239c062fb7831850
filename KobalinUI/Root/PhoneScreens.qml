import QtQuick
import Kobalin.UI

// The screens of the phone layout, chosen by AppModel.route, over the route's background. Screens
// get the same values as on the desktop, with the phone's texts.
Item {
    id: root

    property appTheme theme: Theme.current
    signal requestAccess()

    readonly property int route: AppModel.route
    readonly property real side: theme.isMinimal ? 24 : 20

    function tint(route) {
        switch (route) {
        case AppModelEnums.Route.Pick: return Tint.Pick
        case AppModelEnums.Route.Converting: return Tint.Converting
        case AppModelEnums.Route.Done: return Tint.Done
        default: return Tint.Home
        }
    }

    // A change of the route blends the backgrounds over 0.35 s, whatever the motion setting.
    Repeater {
        model: [Tint.Home, Tint.Pick, Tint.Converting, Tint.Done]
        RootBackground {
            required property int modelData
            anchors.fill: parent
            tint: modelData
            opacity: root.tint(root.route) === modelData ? 1 : 0
            visible: opacity > 0
            Behavior on opacity {
                NumberAnimation {
                    readonly property motionAnimation motion: Motion.easeInOut(0.35)
                    duration: motion.milliseconds
                    easing: motion.easing
                }
            }
        }
    }

    RouteLayer {
        anchors.fill: parent
        shown: root.route === AppModelEnums.Route.Permission
        instant: true
        ScreenLoader {
            anchors.fill: parent
            anchors.leftMargin: root.side
            anchors.rightMargin: root.side
            active: parent.parent.visible
            type: "PermissionScreen"
            onLoaded: if (item.continueRequested) item.continueRequested.connect(root.requestAccess)
        }
    }
    RouteLayer {
        anchors.fill: parent
        shown: root.route === AppModelEnums.Route.Home
        ScreenLoader {
            anchors.fill: parent
            anchors.leftMargin: root.side
            anchors.rightMargin: root.side
            active: parent.parent.visible
            type: "HomeContent"
            values: ({ showsButtons: true })
        }
    }
    RouteLayer {
        id: pick
        anchors.fill: parent
        shown: root.route === AppModelEnums.Route.Pick
        // Slides in from the trailing edge, or fades with reduce motion.
        transform: Translate {
            x: Theme.reduceMotion ? 0 : (1 - pick.opacity) * root.width
        }
        ScreenLoader {
            anchors.fill: parent
            active: parent.parent.visible
            type: "PickScreen"
            values: ({ showsBack: true })
        }
    }
    RouteLayer {
        anchors.fill: parent
        shown: root.route === AppModelEnums.Route.Converting
        ScreenLoader {
            anchors.fill: parent
            anchors.leftMargin: root.side
            anchors.rightMargin: root.side
            active: parent.parent.visible
            type: "ConvertingScreen"
            values: ({ wide: false, leaveText: "You can leave the app. It keeps going." })
        }
    }
    RouteLayer {
        anchors.fill: parent
        shown: root.route === AppModelEnums.Route.Done
        ScreenLoader {
            anchors.fill: parent
            anchors.leftMargin: root.side
            anchors.rightMargin: root.side
            active: parent.parent.visible
            type: "DoneScreen"
            values: ({ wide: false })
        }
    }
}
