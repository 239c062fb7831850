import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// The felt switch alone, 56 × 32: an oat (off) or sage (on) capsule with a stitch inside its
// edge, and a cream felt knob with a small stitched ring at the left (off, x 2…30) or right (on,
// x 26…54). Changes slide the knob and cross the colours over on the felt spring, or in the
// 0.15 s fade with reduce motion; the first value is shown at once.
//
//   FeltToggleTrack { isOn: settings.keepOriginals }
SwitchTrack {
    id: root

    property appTheme theme: Theme.current
    property bool reduceMotion: Theme.reduceMotion

    motion: Motion.pick(Motion.felt, root.reduceMotion)

    function faded(c, opacity) {
        return Qt.rgba(c.r, c.g, c.b, opacity)
    }

    implicitWidth: 56
    implicitHeight: 32
    Layout.minimumWidth: 56
    Layout.maximumWidth: 56
    Layout.minimumHeight: 32
    Layout.maximumHeight: 32
    Accessible.ignored: true

    FeltTrack {
        objectName: "trackFelt"
        anchors.fill: parent
        theme: root.theme
        color: root.blend(root.theme.felt.oat2, root.theme.felt.sage)
        stitchColor: root.blend(root.faded(root.theme.felt.ink, 0.5), root.theme.felt.threadCream)
    }

    Item {
        id: knob
        objectName: "knob"
        x: 24 * root.position
        width: 32
        height: 32

        FeltSurface {
            x: 2
            y: 2
            width: 28
            height: 28
            theme: root.theme
            color: root.theme.felt.cream
            shape: FeltShape.Circle
        }
        StitchCircle {
            x: 2
            y: 2
            width: 28
            height: 28
            theme: root.theme
            inset: 7
            color: root.blend(root.faded(root.theme.felt.ink2, 0.3), root.theme.felt.threadCoral)
            lineWidth: 1.6
            dash: 3
            gap: 2.4
        }
    }
}
