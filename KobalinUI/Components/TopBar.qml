import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// The title row at the top of a screen: an optional leading view, the title, a flexible space
// of at least 6, an optional trailing view. The title keeps to one line and gives way first: it
// shrinks to 0.75 of its size and is then cut, while the side views keep their natural sizes.
// A missing side view takes no room.
Item {
    id: root

    property appTheme theme: Theme.current
    property string title
    property bool small: false
    property Component leading: null
    property Component trailing: null

    readonly property Item titleItem: titleText
    readonly property Item leadingItem: leadingSlot.item as Item
    readonly property Item trailingItem: trailingSlot.item as Item

    Layout.fillWidth: true
    implicitWidth: row.implicitWidth
    implicitHeight: Math.max(theme.isFunky ? 52 : 56, row.implicitHeight)

    RowLayout {
        id: row
        anchors.fill: parent
        spacing: root.theme.isFunky ? 12 : 6

        Loader {
            id: leadingSlot
            visible: root.leading !== null
            sourceComponent: root.leading
            Layout.minimumWidth: implicitWidth
        }

        FitText {
            id: titleText
            theme: root.theme
            text: root.title
            size: root.small ? (root.theme.isFunky ? 20 : 18) : 22
            weight: root.theme.isFunky ? ThemeWeight.Bold : ThemeWeight.Semibold
            textStyle: TextStyle.Title2
            tracking: -0.2
            lines: 1
            minimumScale: 0.75
            horizontalAlignment: RunText.AlignLeft
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
            Accessible.role: Accessible.Heading
        }

        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 6
            Layout.preferredWidth: 6
        }

        Loader {
            id: trailingSlot
            visible: root.trailing !== null
            sourceComponent: root.trailing
            Layout.minimumWidth: implicitWidth
        }
    }
}
