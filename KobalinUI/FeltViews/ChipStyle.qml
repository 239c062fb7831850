import QtQuick
import QtQuick.Templates as T
import Kobalin.UI

// A felt chip as a button: pressing squashes the chip; the chip (without its 4 points of space
// above and below) takes the clicks.
//
//   ChipStyle { on: limit === chosen; text: "200 MB"; onClicked: chosen = limit }
//   ChipStyle { color: theme.felt.butter; text: "Done"; label: RowLayout { … } }
//
// label replaces the chip's text; it can use labelColor and font.
T.AbstractButton {
    id: control

    property appTheme theme: Theme.current
    property bool on: false
    // Transparent (the default) means rose on, cream off.
    property color color: "transparent"
    property alias label: chip.contentItem
    readonly property color labelColor: chip.labelColor

    padding: 0
    font: chip.font
    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (control.enabled) control.clicked()
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    containmentMask: HitShape {
        shape: FeltShape.RoundedRect
        rect: Qt.rect(0, chip.topInset, control.width, control.height - chip.topInset - chip.bottomInset)
    }

    contentItem: FeltChip {
        id: chip
        theme: control.theme
        on: control.on
        color: control.color
        pressed: control.down
        text: control.text
        Accessible.ignored: true
    }
}
