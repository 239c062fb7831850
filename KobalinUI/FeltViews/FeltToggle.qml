import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Kobalin.UI

// A switch row of the felt look: the label at the left, the felt switch at the right edge, at
// least 8 apart. A click anywhere on the row (the label too) or Space flips it and plays one
// selection haptic. Screen readers hear the label and a checkable control, checked while on.
//
//   FeltToggle { text: "Keep originals"; checked: settings.keep; onToggled: settings.keep = checked }
//
// label replaces the default text (the body role in Felt.ink); it is given the width left over.
T.AbstractButton {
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

    checkable: true
    padding: 0
    font: Theme.textRole(TextRole.Body)
    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: checked
    // Space flips it as it does any button; Return and Enter do the same.
    function activate() {
        control.toggle()
        control.toggled()
        control.clicked()
    }
    Keys.onReturnPressed: activate()
    Keys.onEnterPressed: activate()

    onToggled: Haptics.selection()

    contentItem: RowLayout {
        spacing: 12

        Item {
            id: labelHolder
            Layout.fillWidth: true
            Layout.preferredWidth: control.label ? control.label.implicitWidth : 0
            Layout.maximumWidth: Layout.preferredWidth
            implicitHeight: control.label ? control.label.implicitHeight : 0
        }
        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 8
        }
        FeltToggleTrack {
            objectName: "track"
            theme: control.theme
            isOn: control.checked
            reduceMotion: control.reduceMotion
        }
    }

    function adopt() {
        if (!label)
            return
        label.parent = labelHolder
        label.anchors.fill = labelHolder
    }
    onLabelChanged: adopt()
    Component.onCompleted: adopt()
}
