import QtQuick
import Kobalin.UI

// The place of one route's screen: shown while the route is current, faded in and out with the
// felt motion (the fade with reduce motion) unless `instant`. Its content is made when it first shows and dropped once it has faded out.
Item {
    id: root

    property bool shown: false
    property bool instant: false
    default property alias content: holder.data

    opacity: shown ? 1 : 0
    visible: opacity > 0
    enabled: shown

    Behavior on opacity {
        enabled: !root.instant
        NumberAnimation {
            readonly property motionAnimation motion: Motion.pick(Motion.felt, Theme.reduceMotion)
            duration: motion.milliseconds
            easing: motion.easing
        }
    }

    Item {
        id: holder
        anchors.fill: parent
    }
}
