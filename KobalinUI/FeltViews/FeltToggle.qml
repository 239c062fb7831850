import QtQuick
import Kobalin.UI

// A switch row of the felt look: the label at the left, the felt switch at the right edge, at
// least 8 apart. A click anywhere on the row (the label too) or Space flips it and plays one
// selection haptic. Screen readers hear the label and a checkable control, checked while on.
//
//   FeltToggle { text: "Keep originals"; checked: settings.keep; onToggled: settings.keep = checked }
//
// label replaces the default text (the body role in Felt.ink); it is given the width left over.
SwitchRow {
    id: control

    property appTheme theme: Theme.current
    property bool reduceMotion: Theme.reduceMotion
    property Item label: Text {
        text: control.text
        font: control.font
        color: control.theme.felt.ink
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
        Accessible.ignored: true // the toggle's name says it
    }

    font: Theme.textRole(TextRole.Body)
    labelItem: label
    track: FeltToggleTrack {
        objectName: "track"
        theme: control.theme
        isOn: control.checked
        reduceMotion: control.reduceMotion
    }

    function adopt() {
        if (!label)
            return
        label.parent = control.labelArea
        label.anchors.fill = control.labelArea
    }
    onLabelChanged: adopt()
    Component.onCompleted: adopt()
}
