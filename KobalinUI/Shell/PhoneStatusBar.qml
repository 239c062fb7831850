import QtQuick
import Kobalin.UI

// The decorative status bar of the phone preview: the time, signal bars and a battery, in the
// felt ink and button colours of the current appearance whatever the look. 54 high.
Item {
    id: root

    property appTheme theme: Theme.current
    readonly property color ink: theme.felt.ink
    readonly property color charge: theme.felt.button

    implicitHeight: 54
    height: 54
    Accessible.ignored: true

    Text {
        anchors.left: parent.left
        anchors.leftMargin: 34
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: 10
        text: "9:41"
        font.family: "Figtree"
        font.weight: Font.DemiBold
        font.pixelSize: 17
        color: root.ink
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 34
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: 10
        spacing: 7

        Row {
            anchors.verticalCenter: parent.verticalCenter
            height: 12.5
            spacing: 2
            Repeater {
                model: 4
                Rectangle {
                    required property int index
                    anchors.bottom: parent.bottom
                    width: 3.6
                    height: 4.4 + 2.7 * index
                    radius: 1.3
                    color: root.ink
                }
            }
        }
        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: 25
            height: 12
            Rectangle {
                anchors.fill: parent
                radius: 3.6
                color: "transparent"
                border.color: root.ink
                border.width: 1.6
            }
            Rectangle {
                x: 2.6
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 6.8
                radius: 1.8
                color: root.charge
            }
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 2.4
            height: 4.8
            radius: 1
            color: root.ink
        }
    }
}
