import QtQuick

// A wait of `duration` ms inside a sequential animation, timed by the animation clock like the
// animations around it. Qt times a PauseAnimation apart from that clock, on a timer of its own
// whenever nothing else moves, so a wait is an animation of a value nobody reads.
//   SequentialAnimation { ClockWait { duration: 250 } NumberAnimation { … } }
NumberAnimation {
    id: root

    property real waited: 0

    target: root
    property: "waited"
    from: 0
    to: 1
}
