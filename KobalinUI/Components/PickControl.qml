import QtQuick
import Kobalin.UI

// The round mark beside a row that says whether it is picked. Minimal: a disc that turns from the
// soft pick colour to accent while a check grows in from half its size (a 0.3 s spring after
// `delay`, or the 0.15 s fade at once with reduce motion). Funky: the felt pick mark, 2 larger.
// Silent to screen readers: the row says whether it is picked.
//
//   PickControl { picked: row.selected; size: 26; delay: index * 0.03 }
Item {
    id: root

    property appTheme theme: Theme.current
    property bool picked: false
    // Seconds before a change animates.
    property real delay: 0
    property real size: 26
    property bool reduceMotion: Theme.reduceMotion

    implicitWidth: theme.isFunky ? size + 2 : size
    implicitHeight: implicitWidth
    Accessible.ignored: true

    // Shows the current state at once, stopping any change under way.
    function settle() {
        if (body.item)
            body.item.settle()
    }

    Loader {
        id: body
        anchors.centerIn: parent
        sourceComponent: root.theme.isFunky ? felt : disc
    }

    Component {
        id: felt
        PickMark {
            theme: root.theme
            picked: root.picked
            size: root.size + 2
            delay: root.delay
            reduceMotion: root.reduceMotion
        }
    }

    Component {
        id: disc
        Item {
            id: mark
            objectName: "disc"
            width: root.size
            height: root.size

            // 0 unpicked … 1 picked; the spring may overshoot a little.
            property real amount: root.picked ? 1 : 0
            readonly property real mix: Math.min(1, Math.max(0, amount))
            property bool ready: false
            Component.onCompleted: ready = true

            function settle() {
                ready = false
                amount = Qt.binding(() => root.picked ? 1 : 0)
                ready = true
            }

            Behavior on amount {
                enabled: mark.ready
                SequentialAnimation {
                    id: change
                    readonly property motionAnimation motion: root.reduceMotion ? Motion.fade : Motion.spring(0.3, 0.7)
                    ClockWait {
                        duration: root.reduceMotion ? 0 : Math.max(0, root.delay * 1000) || 0
                    }
                    NumberAnimation {
                        duration: change.motion.milliseconds
                        easing: change.motion.easing
                    }
                }
            }

            Rectangle {
                objectName: "fill"
                anchors.fill: parent
                radius: width / 2
                readonly property color off: root.theme.mini.soft(Tint.Pick)
                readonly property color on: root.theme.mini.accent
                color: Qt.tint(off, Qt.rgba(on.r, on.g, on.b, mark.mix))
            }
            // The check draws unscaled, centred in its square.
            MiniIcon {
                objectName: "check"
                anchors.centerIn: parent
                name: "check"
                width: root.size * 0.57
                height: width
                color: root.theme.mini.onAccent
                opacity: mark.mix
                scale: 0.5 + 0.5 * mark.amount
                visible: opacity > 0
            }
        }
    }
}
