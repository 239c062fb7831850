import QtQuick
import Kobalin.UI

// The screens of the phone layout, chosen by AppModel.route, over the route's background, with the
// phone's texts. A route's screen is made when its layer shows and dropped once it has faded out;
// the screens not shown at first come from PhoneLaterScreens, loaded when the first of them shows.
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

    LaterLoader {
        id: later
        source: Qt.resolvedUrl("PhoneLaterScreens.qml")
        wanted: permissionLayer.visible || pick.visible || convertingLayer.visible || doneLayer.visible
    }
    readonly property LaterScreens laterScreens: later.item as LaterScreens
    Connections {
        target: root.laterScreens
        function onRequestAccess() { root.requestAccess() }
    }

    RouteLayer {
        id: permissionLayer
        anchors.fill: parent
        shown: root.route === AppModelEnums.Route.Permission
        instant: true
        Loader {
            objectName: "permissionSlot"
            anchors.fill: parent
            anchors.leftMargin: root.side
            anchors.rightMargin: root.side
            active: permissionLayer.visible
            sourceComponent: root.laterScreens?.permission ?? null
        }
    }
    RouteLayer {
        id: homeLayer
        anchors.fill: parent
        shown: root.route === AppModelEnums.Route.Home
        Loader {
            objectName: "homeSlot"
            anchors.fill: parent
            anchors.leftMargin: root.side
            anchors.rightMargin: root.side
            active: homeLayer.visible
            sourceComponent: HomeContent {
                showsButtons: true
            }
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
        Loader {
            objectName: "pickSlot"
            anchors.fill: parent
            active: pick.visible
            sourceComponent: root.laterScreens?.pick ?? null
        }
    }
    RouteLayer {
        id: convertingLayer
        anchors.fill: parent
        shown: root.route === AppModelEnums.Route.Converting
        Loader {
            objectName: "convertingSlot"
            anchors.fill: parent
            anchors.leftMargin: root.side
            anchors.rightMargin: root.side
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
            anchors.leftMargin: root.side
            anchors.rightMargin: root.side
            active: doneLayer.visible
            sourceComponent: root.laterScreens?.done ?? null
        }
    }
}
