import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kobalin.UI

// The look's sign that a scan runs: the running stitch across the width (funky), or a spinner in
// the accent colour (minimal).
Item {
    id: root

    property appTheme theme: Theme.current

    Layout.fillWidth: true
    implicitWidth: theme.isFunky ? stitch.implicitWidth : spinner.implicitWidth
    implicitHeight: theme.isFunky ? stitch.implicitHeight : spinner.implicitHeight

    ScanningStitch {
        id: stitch
        objectName: "stitch"
        visible: root.theme.isFunky && root.visible
        width: root.width
        theme: root.theme
    }
    BusyIndicator {
        id: spinner
        objectName: "spinner"
        visible: !root.theme.isFunky && root.visible
        running: visible
        // Styles draw it in either of these.
        palette.text: root.theme.mini.accent
        palette.dark: root.theme.mini.accent
    }
}
