import QtQuick
import QtQuick.Templates as T
import Kobalin.UI

// A sheet's content in a vertical scroll area that bounces only when the content is taller.
//
//   ScrollingBody { padding: 24; content: SettingsContent {} }
Flickable {
    id: root

    property Component content
    property real padding: 0      // all edges
    property real sidePadding: 0  // leading and trailing only
    // The item is made at least as tall as the area, for content that spreads into the room.
    property bool fillsHeight: false
    readonly property Item item: loader.item as Item

    clip: true
    contentWidth: width
    contentHeight: loader.height + 2 * padding
    boundsBehavior: contentHeight > height ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
    T.ScrollBar.vertical: T.ScrollBar {
        policy: T.ScrollBar.AlwaysOn
        visible: root.contentHeight > root.height
        contentItem: Rectangle { implicitWidth: 6; radius: 3; color: Theme.current.hairline }
    }

    Loader {
        id: loader
        x: root.padding + root.sidePadding
        y: root.padding
        width: root.width - 2 * (root.padding + root.sidePadding)
        height: !root.item ? 0 : root.fillsHeight ? Math.max(root.item.implicitHeight, root.height - 2 * root.padding)
                                                   : root.item.implicitHeight
        sourceComponent: root.content
    }
}
