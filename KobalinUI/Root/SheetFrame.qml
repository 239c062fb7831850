import QtQuick
import QtQuick.Templates as T
import Kobalin.UI

// A sheet of the root chrome: centred over the window on the look's plain background, with a
// scrim behind it; Escape closes it. The content is made each time the sheet opens.
T.Popup {
    id: sheet

    property Component body
    readonly property alias bodyItem: loader.item

    // The size the sheet asks for. A window too small for it gets a sheet that fits the window
    // less `margin` on each side; with fillsWidth the sheet spans the window's width.
    property real wantedWidth: 0
    property real wantedHeight: 0
    property bool fillsWidth: false
    readonly property real margin: 16

    function fitted(wanted, room) {
        return wanted <= room ? wanted : Math.max(0, room - 2 * sheet.margin)
    }

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: fillsWidth ? parent.width : fitted(wantedWidth, parent.width)
    height: fitted(wantedHeight, parent.height)
    modal: true
    focus: true
    padding: 0
    closePolicy: T.Popup.CloseOnEscape

    T.Overlay.modal: Rectangle {
        color: Theme.current.isMinimal ? Theme.current.mini.scrim : Qt.rgba(Theme.current.felt.shadow.r,
                                                                             Theme.current.felt.shadow.g,
                                                                             Theme.current.felt.shadow.b, 0.35)
    }

    background: RootBackground {
        tint: Tint.Plain
    }

    contentItem: Loader {
        id: loader
        active: sheet.visible
        sourceComponent: sheet.body
    }
}
