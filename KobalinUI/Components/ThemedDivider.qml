import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// A rule across the width offered: a 1-point hairline (minimal) or a fully sewn coral stitch line
// 4 points high (funky). Not announced.
Item {
    id: root

    property appTheme theme: Theme.current

    Layout.fillWidth: true
    implicitHeight: theme.isFunky ? 4 : 1
    Accessible.ignored: true

    Rectangle {
        visible: !root.theme.isFunky
        anchors.fill: parent
        color: root.theme.hairline
    }

    StitchLine {
        visible: root.theme.isFunky
        anchors.fill: parent
        theme: root.theme
        color: root.theme.felt.threadCoral
        progress: 1
    }
}
