import QtQuick
import QtQuick.Controls
import Kobalin.UI

// A menu item that also shows its action's shortcut, at the end of the line as the desktop writes
// it; the style's own items show none. In the style's colours, greyed with the item.
//
//   Menu { ShortcutMenuItem { action: Action { text: "Add Folder…"; shortcut: "Ctrl+O" } } }
MenuItem {
    id: root

    readonly property string shortcutText: action ? Shortcuts.text(action.shortcut) : ""
    readonly property color ink: root.highlighted ? root.palette.highlightedText : root.palette.text

    contentItem: Item {
        implicitWidth: title.implicitWidth + (root.shortcutText !== "" ? 32 + keys.implicitWidth : 0)
        implicitHeight: Math.max(title.implicitHeight, keys.implicitHeight)
        Text {
            id: title
            objectName: "title"
            anchors.left: parent.left
            anchors.right: keys.left
            anchors.rightMargin: root.shortcutText !== "" ? 32 : 0
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            textFormat: Text.PlainText
            font: root.font
            color: root.ink
            elide: Text.ElideRight
        }
        Text {
            id: keys
            objectName: "shortcut"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: root.shortcutText
            textFormat: Text.PlainText
            font: root.font
            color: root.ink
            Accessible.ignored: true
        }
    }
}
