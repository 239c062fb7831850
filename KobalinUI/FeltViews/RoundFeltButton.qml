import QtQuick
import QtQuick.Templates as T
import Kobalin.UI

// The 44-point round felt button with a stitched ring 5 inside its edge; it sinks to 0.94 on the
// press spring while held. The disc takes the clicks. The label (contentItem) is framed to the
// whole 44 × 44 square, so centre an icon in it.
//
//   RoundFeltButton {
//       text: "Settings"                     // the accessible name
//       color: theme.felt.butter; threadColor: theme.felt.threadCream
//       contentItem: Item { FeltIcon { anchors.centerIn: parent … } }
//   }
T.AbstractButton {
    id: control

    property appTheme theme: Theme.current
    property color color: theme.felt.cream
    property color threadColor: theme.felt.ink2

    padding: 0
    implicitWidth: 44
    implicitHeight: 44

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (control.enabled) control.clicked()
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    scale: down ? 0.94 : 1
    Behavior on scale {
        NumberAnimation { duration: Motion.press.milliseconds; easing: Motion.press.easing }
    }

    containmentMask: HitShape {
        shape: FeltShape.Circle
        rect: Qt.rect(0, 0, control.width, control.height)
    }

    contentItem: Item {}

    background: FeltSurface {
        theme: control.theme
        color: control.color
        shape: FeltShape.Circle
        pressed: control.down
    }

    StitchCircle {
        anchors.fill: parent
        z: 1
        theme: control.theme
        inset: 5
        color: control.threadColor
        lineWidth: 2.1
        dash: 6
        gap: 4
        shadow: true
    }
}
