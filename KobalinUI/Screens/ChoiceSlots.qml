import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// A row of choices of the settings: one ChoiceItem per entry of `choices` ({title, value}), on
// when its value is `current`. The items are placed by type name, so the row fills in once the
// module has ChoiceItem (title, on, fullBar; signal clicked()). Minimal: each item takes an equal
// share of the width; funky: its natural width.
Flow {
    id: root

    property appTheme theme: Theme.current
    property var choices: []
    property var current
    signal chosen(var value)

    Layout.fillWidth: true
    spacing: 8

    Repeater {
        model: root.choices
        ScreenLoader {
            id: slot
            required property var modelData
            type: "ChoiceItem"
            width: root.theme.isFunky || !item ? implicitWidth
                 : (root.width - root.spacing * (root.choices.length - 1)) / root.choices.length
            values: ({ title: modelData.title, fullBar: false })
            Binding {
                target: slot.item
                property: "on"
                value: slot.modelData.value === root.current
                when: slot.item !== null
            }
            Connections {
                target: slot.item
                ignoreUnknownSignals: true
                function onClicked() { root.chosen(slot.modelData.value) }
            }
        }
    }
}
