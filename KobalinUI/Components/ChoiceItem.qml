import QtQuick
import Kobalin.UI

// One choice of a row of alternatives (a size limit, a speed, a quality). Minimal: the title in
// muted text, or semibold accent with a mark under it when chosen (an 18 × 4 dash 5 above the
// bottom, or with fullBar a 3-high bar across the whole item and no side space), changing with a
// 0.18 s ease-out; never wrapped or cut. Funky: a felt chip, rose when chosen. Announced as
// selected when chosen.
//
//   ChoiceItem { title: "200 MB"; on: limit === 200; onClicked: limit = 200 }
ThemedButton {
    id: root

    property bool on: false
    property bool fullBar: false

    minimal: PlainButton {
        id: plain
        text: root.title
        leftPadding: root.fullBar ? 0 : 10
        rightPadding: leftPadding
        implicitHeight: Math.max(44, implicitContentHeight)
        Accessible.selectable: true
        Accessible.selected: root.on

        // 0 not chosen … 1 chosen, on the 0.18 s ease-out.
        property real chosen: root.on ? 1 : 0
        Behavior on chosen {
            NumberAnimation {
                readonly property motionAnimation motion: Motion.easeOut(0.18)
                duration: motion.milliseconds
                easing: motion.easing
            }
        }

        contentItem: Item {
            implicitWidth: title.implicitWidth
            implicitHeight: title.implicitHeight
            TT {
                id: title
                objectName: "title"
                anchors.centerIn: parent
                theme: root.theme
                text: root.title
                size: 15
                weight: root.on ? ThemeWeight.Semibold : ThemeWeight.Regular
                numberWeight: root.on ? ThemeWeight.Semibold : ThemeWeight.Medium
                wrapMode: RunText.NoWrap
                readonly property color off: root.theme.mini.muted
                readonly property color lit: root.theme.mini.accent
                color: Qt.tint(off, Qt.rgba(lit.r, lit.g, lit.b, plain.chosen))
                Accessible.ignored: true
            }
        }

        Rectangle {
            objectName: "mark"
            width: root.fullBar ? parent.width : 18
            height: root.fullBar ? 3 : 4
            radius: height / 2
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: root.fullBar ? 0 : 5
            color: root.theme.mini.accent
            opacity: plain.chosen
            visible: opacity > 0
        }
    }

    funky: ChipStyle {
        theme: root.theme
        text: root.title
        on: root.on
        Accessible.selectable: true
        Accessible.selected: root.on
    }
}
