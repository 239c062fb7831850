import QtQuick

// Seconds into a stretch that loops: while running it moves on with every frame the window
// shows, by the time that passed, and starts again at 0 once it reaches `length`.
FrameAnimation {
    property real position: 0
    property real length: 5

    onTriggered: {
        // A long stall (a window that was hidden) does not leap ahead.
        const next = position + Math.min(frameTime, 0.25)
        position = next >= length ? 0 : next
    }
}
