import QtQuick
import Kobalin.UI

// A rose pouch, 96 × 110, that cinches its neck and ties a bow when first shown, with a short
// label sewn on it (15 points up to four characters, else 13).
//   TiedPouch { label: "2.4" }
// The tying is a 0.9 s spring after 0.25 s; under reduce motion the 0.15 s fade at once.
Item {
    id: root

    property string label
    property appTheme theme: Theme.current
    property bool reduce: Theme.reduceMotion

    // Set once, when first shown.
    readonly property bool tied: tying.started
    // How far the tying has gone (0 to 1; the spring may overshoot).
    readonly property real tie: tying.progress

    // Jumps to the tied pouch.
    function finishEntrance() {
        tying.finish()
    }

    implicitWidth: 96
    implicitHeight: 110
    Accessible.ignored: true

    Entrance {
        id: tying
        shown: root.visible
        delay: root.reduce ? 0 : 250
        motion: root.reduce ? Motion.fade : Motion.spring(0.9, 0.72)
    }

    Item {
        width: 96
        height: 110
        anchors.centerIn: parent

        PouchPiece {
            anchors.fill: parent
            theme: root.theme
            part: PouchPart.Body
        }
        PouchPiece {
            anchors.fill: parent
            theme: root.theme
            part: PouchPart.Top
            transform: Scale {
                origin.x: 48
                origin.y: 44
                xScale: 1.35 - 0.35 * root.tie
            }
        }
        PouchPiece {
            anchors.fill: parent
            theme: root.theme
            part: PouchPart.Stitch
        }
        PouchPiece {
            anchors.fill: parent
            theme: root.theme
            part: PouchPart.LooseDrawstring
            spread: 1 - root.tie
        }
        PouchPiece {
            anchors.fill: parent
            theme: root.theme
            part: PouchPart.Bow
            tails: root.tie
            opacity: root.tie
            transform: Scale {
                origin.x: 48
                origin.y: 46.5
                xScale: 0.2 + 0.8 * root.tie
                yScale: 0.2 + 0.8 * root.tie
            }
        }
        PouchPiece {
            anchors.fill: parent
            theme: root.theme
            part: PouchPart.Label
            text: root.label
        }
    }
}
