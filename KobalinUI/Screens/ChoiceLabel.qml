import QtQuick
import Kobalin.UI

// The face of the custom size chip. Funky: a felt chip, rose when on. Minimal: the title in muted
// text, or semibold accent with an 18 × 4 dash 5 above the bottom when on; 10 of room on each
// side and at least 44 high.
Item {
    id: root

    property appTheme theme: Theme.current
    property string title
    property bool on: false
    readonly property Item mark: dash

    implicitWidth: theme.isFunky ? chip.implicitWidth : label.implicitWidth + 20
    implicitHeight: theme.isFunky ? chip.implicitHeight : Math.max(44, label.implicitHeight)

    FeltChip {
        id: chip
        objectName: "chip"
        visible: root.theme.isFunky
        anchors.fill: parent
        theme: root.theme
        on: root.on
        text: root.title
        Accessible.ignored: true
    }

    TT {
        id: label
        objectName: "title"
        visible: !root.theme.isFunky
        anchors.centerIn: parent
        theme: root.theme
        text: root.title
        size: 15
        weight: root.on ? ThemeWeight.Semibold : ThemeWeight.Regular
        numberWeight: root.on ? ThemeWeight.Semibold : ThemeWeight.Medium
        color: root.on ? root.theme.mini.accent : root.theme.mini.muted
        wrapMode: RunText.NoWrap
        Accessible.ignored: true
    }

    RoundedFill {
        id: dash
        objectName: "mark"
        visible: !root.theme.isFunky && root.on
        theme: root.theme
        width: 18
        height: 4
        radius: 2
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 5
        color: root.theme.mini.accent
    }
}
