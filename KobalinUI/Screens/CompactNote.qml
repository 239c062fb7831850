import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// How many videos over the limit are left alone because they are already compact, beside a
// check on a soft disc (minimal) or the felt stack (funky). The text wraps onto as many lines as
// it needs.
RowLayout {
    id: root

    property appTheme theme: Theme.current
    property int count: 0
    property double limit: 0

    spacing: 12

    Item {
        objectName: "icon"
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: 1
        implicitWidth: root.theme.isFunky ? stack.implicitWidth : 22
        implicitHeight: root.theme.isFunky ? stack.implicitHeight : 22

        Rectangle {
            visible: !root.theme.isFunky
            anchors.fill: parent
            radius: width / 2
            color: root.theme.mini.soft(Tint.Home)
            MiniIcon {
                anchors.centerIn: parent
                theme: root.theme
                name: "check"
                color: root.theme.mini.accent
            }
        }
        FeltIcon {
            id: stack
            visible: root.theme.isFunky
            theme: root.theme
            name: "stack"
        }
    }

    TT {
        objectName: "text"
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        theme: root.theme
        text: HomeRules.compactNote(root.count, root.limit)
        size: root.theme.isFunky ? 14 : 15
        weight: root.theme.isFunky ? ThemeWeight.Medium : ThemeWeight.Regular
        muted: true
        wrapMode: RunText.WordWrap
    }
}
