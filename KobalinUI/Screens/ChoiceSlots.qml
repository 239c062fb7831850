import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// A row of choices of the settings and the sheets: one ChoiceItem per entry of `choices`
// ({title, value}), on when its value is `current`; a click emits chosen(value). In the minimal
// look the items share out the row's width.
ChoiceRow {
    id: root
    spread: true

    property var choices: []
    property var current
    signal chosen(var value)

    Layout.fillWidth: true

    Repeater {
        model: root.choices
        ChoiceItem {
            required property var modelData
            theme: root.theme
            title: modelData.title
            on: modelData.value === root.current
            onClicked: root.chosen(modelData.value)
        }
    }
}
