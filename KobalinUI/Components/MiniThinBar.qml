import QtQuick
import Kobalin.UI

// The minimal look's thin bar of one thing's progress: the tint's soft track and an accent fill
// w × progress wide (held to 0…1, not a number counting as 0), never narrower than its 8-point
// dot. A change of progress moves the fill linearly over 0.3 s. Narrower than 8 points the bar
// draws nothing. Hidden from accessibility: the screen says the progress in its text.
//
//   MiniThinBar { width: 300; progress: 0.5; tint: Tint.Home }     // 8 high
Item {
    id: root

    property appTheme theme: Theme.current
    property real progress: 0
    property int tint: Tint.Plain

    readonly property real fillWidth: fill.width

    implicitHeight: 8
    Accessible.ignored: true

    RoundedFill {
        visible: root.width >= 8
        anchors.fill: parent
        radius: height / 2
        theme: root.theme
        color: root.theme.mini.soft(root.tint)
    }
    RoundedFill {
        id: fill
        objectName: "fill"
        visible: root.width >= 8
        height: parent.height
        radius: height / 2
        theme: root.theme
        color: root.theme.mini.accent
    }

    // Only a change of progress moves the fill over time.
    property real shownProgress: NaN
    property bool ready: false
    readonly property real target: BatchBars.thinFill(root.progress, root.width)
    function place() {
        const animate = ready && !(root.progress === root.shownProgress || (isNaN(root.progress) && isNaN(root.shownProgress)))
        root.shownProgress = root.progress
        move.stop()
        if (animate) {
            move.to = root.target
            move.start()
        } else {
            fill.width = root.target
        }
    }
    onTargetChanged: place()
    Component.onCompleted: {
        place()
        ready = true
    }
    NumberAnimation { id: move; target: fill; property: "width"; duration: 300; easing.type: Easing.Linear }
}
