import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// The speed of a batch: one choice per speed, and a line under them that says what the chosen
// one does. Picking a speed writes `speed` (a SpeedMode raw value) and plays the selection
// haptic, also when it is the speed already chosen; a speed set from outside shows at once.
//
//   SpeedChoice { speed: settings.speed; onSpeedChanged: settings.speed = speed }
ColumnLayout {
    id: root

    property appTheme theme: Theme.current
    property string speed: "fast"

    readonly property var speeds: [
        { title: "Fast", value: "fast", detail: "Full speed" },
        { title: "Balanced", value: "balanced", detail: "Steady, with short rests" },
        { title: "Gentle", value: "gentle", detail: "Slow and cool, only while charging" },
    ]

    function detail(speed) {
        const found = speeds.find(s => s.value === speed)
        return found ? found.detail : ""
    }

    function pick(value) {
        root.speed = value
        Haptics.selection()
    }

    spacing: 4

    ChoiceSlots {
        objectName: "speeds"
        theme: root.theme
        choices: root.speeds
        current: root.speed
        onChosen: value => root.pick(value)
    }

    TT {
        objectName: "detail"
        Layout.fillWidth: true
        Layout.topMargin: 2
        Layout.bottomMargin: 6
        theme: root.theme
        text: root.detail(root.speed)
        size: 13
        weight: ThemeWeight.Regular
        textStyle: TextStyle.Body
        muted: true
        wrapMode: RunText.WordWrap
    }
}
