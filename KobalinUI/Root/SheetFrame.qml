import QtQuick
import QtQuick.Templates as T
import Kobalin.UI

// A sheet of the root chrome: centred over the window on the look's plain background, with a
// scrim behind it; Escape closes it. The content is made each time the sheet opens. The keyboard
// stays in the sheet: it starts on the sheet's first control and goes back where it was when the
// sheet closes. Assistive technology finds it as a dialog named by its title.
T.Dialog {
    id: sheet

    property Component body
    readonly property Item bodyItem: (contentItem as Loader)?.item as Item

    // The size the sheet asks for. A window too small for it gets a sheet that fits the window
    // less `margin` on each side; with fillsWidth the sheet spans the window's width.
    property real wantedWidth: 0
    property real wantedHeight: 0
    property bool fillsWidth: false
    readonly property real margin: 16

    // Where the keyboard focus was when the sheet opened.
    property Item focusBefore: null

    function fitted(wanted, room) {
        return wanted <= room ? wanted : Math.max(0, room - 2 * sheet.margin)
    }

    // The first control inside the sheet, or null when it has none.
    function firstControl() {
        const next = sheet.contentItem.nextItemInFocusChain(true)
        for (let item = next; item; item = item.parent)
            if (item === sheet.contentItem)
                return next
        return null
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
        active: sheet.visible
        sourceComponent: sheet.body
    }

    onAboutToShow: focusBefore = parent.Window.activeFocusItem
    onOpened: {
        const first = sheet.firstControl()
        if (first)
            first.forceActiveFocus(Qt.TabFocusReason)
    }
    onClosed: {
        const before = sheet.focusBefore
        sheet.focusBefore = null
        if (before && before.visible)
            before.forceActiveFocus(Qt.OtherFocusReason)
    }
}
