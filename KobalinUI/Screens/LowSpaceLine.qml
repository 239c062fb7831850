import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// A warning when free space is short for converting everything worth converting at once, with
// the room the batch keeps beside each video (1.15 × its estimate + 300 MB). Funky: on a flat
// butter felt patch; minimal: plain text. Nothing shows otherwise.
Item {
    id: root

    property appTheme theme: Theme.current
    // The estimated output of every video worth converting, and the free space.
    property double need: HomeRules.workNeed(AppModel.summary, AppModel.estimates)
    property double freeBytes: AppModel.storage.free
    readonly property bool shown: HomeRules.isSpaceShort(need, freeBytes)
    readonly property Item label: text

    visible: shown
    Layout.fillWidth: true
    // The felt patch is as wide as its text needs.
    Layout.maximumWidth: theme.isFunky ? implicitWidth : Infinity
    implicitWidth: theme.isFunky ? text.implicitWidth + 24 : text.implicitWidth
    implicitHeight: theme.isFunky ? text.implicitHeight + 16 : text.implicitHeight

    FeltSurface {
        objectName: "patch"
        visible: root.theme.isFunky
        anchors.fill: parent
        theme: root.theme
        color: root.theme.felt.butter
        shape: FeltShape.RoundedRect
        radius: 6
        flat: true
    }

    TT {
        id: text
        objectName: "text"
        x: root.theme.isFunky ? 12 : 0
        y: root.theme.isFunky ? 8 : 0
        width: root.theme.isFunky ? root.width - 24 : root.width
        theme: root.theme
        text: root.shown ? HomeRules.lowSpaceLine(root.freeBytes) : ""
        size: root.theme.isFunky ? 14 : 15
        weight: ThemeWeight.Medium
        wrapMode: RunText.WordWrap
    }
}
