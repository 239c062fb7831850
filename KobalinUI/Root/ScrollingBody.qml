import QtQuick
import QtQuick.Templates as T
import Kobalin.UI

// A sheet's content in a vertical scroll area that bounces only when the content is taller.
Flickable {
    id: root

    property string type
    property var values: ({})
    property real padding: 0      // all edges
    property real sidePadding: 0  // leading and trailing only
    readonly property alias item: loader.item
    signal loaded()

    clip: true
    contentWidth: width
    contentHeight: loader.height + 2 * padding
    boundsBehavior: contentHeight > height ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
    T.ScrollBar.vertical: T.ScrollBar {
        policy: T.ScrollBar.AlwaysOn
        visible: root.contentHeight > root.height
        contentItem: Rectangle { implicitWidth: 6; radius: 3; color: Theme.current.hairline }
    }

    ScreenLoader {
        id: loader
        x: root.padding + root.sidePadding
        y: root.padding
        width: root.width - 2 * (root.padding + root.sidePadding)
        height: item ? item.implicitHeight : 0
        type: root.type
        values: root.values
        onLoaded: root.loaded()
    }
}
