import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Kobalin.UI

// The row of a switch, in either look: its label at the left, in `labelArea`, given the width
// the switch leaves, and the switch (`track`) at the right edge, at least 8 apart. A click
// anywhere on the row, Space, Return or Enter flips it and plays one selection haptic. Screen
// readers hear the text and a checkable control, checked while on.
//   SwitchRow { text: "Keep originals"; labelItem: name; track: SwitchTrack { … }; Text { id: name … } }
// labelItem sizes the label's place; the row's children are put there, and the look places them.
T.AbstractButton {
    id: control

    property Item labelItem: null
    property alias track: row.data
    readonly property Item labelArea: labelHolder
    default property alias labelContent: labelHolder.data

    checkable: true
    padding: 0
    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.onPressAction: if (control.enabled) activate()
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
        id: row
        spacing: 12

        Item {
            id: labelHolder
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
            implicitWidth: control.labelItem ? control.labelItem.implicitWidth : 0
            implicitHeight: control.labelItem ? control.labelItem.implicitHeight : 0
        }
        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 8
        }
    }
}
