import QtQuick

// An indeterminate activity mark: eight dots round a circle, fading towards the tail, turning
// once a second while running.
Item {
    id: root

    property color color: "white"
    property bool running: true

    implicitWidth: 20
    implicitHeight: 20
    Accessible.role: Accessible.Animation
    Accessible.name: "In progress"

    Item {
        id: wheel
        anchors.centerIn: parent
        width: Math.min(root.width, root.height)
        height: width
        Repeater {
            model: 8
            Rectangle {
                required property int index
                readonly property real angle: index * Math.PI / 4
                width: wheel.width * 0.2
                height: width
                radius: width / 2
                x: wheel.width / 2 + Math.sin(angle) * (wheel.width - width) / 2 - width / 2
                y: wheel.height / 2 - Math.cos(angle) * (wheel.height - height) / 2 - height / 2
                color: root.color
                opacity: 1 - index / 9
            }
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: root.running && root.visible
        }
    }
}
