import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kobalin.UI

// Which videos count as big: a chip per usual size and a custom chip whose menu offers the other
// sizes. The chip of the limit is on; with a size from the menu the custom chip names it and is
// on. Choosing sets the model's limit, also when it is the limit already (the model saves it
// and rescans when it must). In the minimal look the chips share out the row's spare width.
ColumnLayout {
    id: root

    property appTheme theme: Theme.current
    property double limitBytes: AppModel.limitBytes
    property var chipLimits: AppModel.chipLimits
    property var customLimits: AppModel.customLimits
    readonly property bool chipIsLimit: HomeRules.isChipLimit(limitBytes)
    readonly property Item customChip: custom
    readonly property QtObject customMenu: menu

    // A size was chosen from a chip or the menu.
    signal chosen(double bytes)
    onChosen: bytes => AppModel.limitBytes = bytes

    Layout.fillWidth: true
    spacing: theme.isFunky ? 5 : 8

    TT {
        objectName: "heading"
        Layout.fillWidth: true
        theme: root.theme
        text: "Look at videos bigger than"
        size: 15
        weight: root.theme.isFunky ? ThemeWeight.Semibold : ThemeWeight.Medium
    }

    ChoiceRow {
        id: row
        objectName: "chips"
        Layout.fillWidth: true
        theme: root.theme

        spread: true

        Repeater {
            id: chips
            model: root.chipLimits
            ChoiceItem {
                required property var modelData
                objectName: "chip:" + modelData
                theme: root.theme
                title: HomeRules.limitText(modelData)
                on: root.limitBytes === modelData
                onClicked: root.chosen(modelData)
            }
        }

        PlainButton {
            id: custom
            objectName: "custom"
            implicitWidth: face.implicitWidth
            text: "Custom size"
            Accessible.role: Accessible.ButtonMenu
            onClicked: menu.popup(custom, 0, custom.height)
            contentItem: ChoiceLabel {
                id: face
                theme: root.theme
                title: HomeRules.customChipTitle(root.limitBytes)
                on: !root.chipIsLimit
            }
        }
    }

    Menu {
        id: menu
        objectName: "customMenu"
        parent: custom
        Instantiator {
            model: root.customLimits
            delegate: MenuItem {
                required property var modelData
                objectName: "size:" + modelData
                text: HomeRules.limitText(modelData)
                onTriggered: root.chosen(modelData)
            }
            onObjectAdded: (index, item) => menu.insertItem(index, item)
            onObjectRemoved: (index, item) => menu.removeItem(item)
        }
    }
}
