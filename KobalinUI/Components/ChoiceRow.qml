import QtQuick
import Kobalin.UI

// Choice items side by side. Minimal: on one line, centred across the whole width between a
// hairline above and one below; when they do not fit, wrapped 4 apart with no hairlines. With
// spread, the items of that one line share out its spare width evenly, so they span the row.
// Funky: the chips wrapped 8 apart, in rows 4 apart, each at its own width. Without a width of
// its own it is as wide as the items on one line.
//
//   ChoiceRow {
//       width: parent.width
//       Repeater { model: limits; ChoiceItem { required property var modelData; … } }
//   }
Item {
    id: root

    property appTheme theme: Theme.current
    default property alias content: flow.data
    property bool spread: false

    readonly property real gap: theme.isFunky ? 8 : 4
    // The items on one row: without gaps in the minimal line, with the chips' gaps when funky.
    readonly property real lineWidth: {
        let sum = 0
        let count = 0
        for (let i = 0; i < flow.children.length; ++i) {
            const child = flow.children[i]
            if (child.visible && child.implicitWidth > 0) {
                sum += child.implicitWidth
                ++count
            }
        }
        return theme.isFunky ? sum + Math.max(0, count - 1) * gap : sum
    }
    readonly property bool oneLine: !theme.isFunky && lineWidth <= width

    implicitWidth: lineWidth
    implicitHeight: flow.implicitHeight

    FlowLayout {
        id: flow
        readonly property bool centred: root.oneLine && !root.spread
        objectName: "flow"
        x: centred ? (root.width - root.lineWidth) / 2 : 0
        width: centred ? root.lineWidth : root.width
        spacing: root.oneLine ? 0 : root.gap
        rowSpacing: root.theme.isFunky ? 4 : 0
        fillRow: root.oneLine && root.spread
    }

    Repeater {
        model: root.oneLine ? 2 : 0
        Rectangle {
            objectName: "hairline"
            required property int index
            y: index === 0 ? 0 : root.height - 1
            width: root.width
            height: 1
            color: root.theme.hairline
        }
    }
}
