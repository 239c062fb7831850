import QtQuick
import Kobalin.UI

// The sheet that rises from the bottom edge over a dimming scrim, drawn inside the window. Its
// grab handle is a small capsule (minimal) or a felt flap with a sewn-on button that drops into
// place as the sheet shows (funky). The content is shown as it is when it fits the height, else
// in a scroll area without scroll bars. A tap on the scrim closes the sheet, and so does letting
// go of the handle more than 110 points below where it was pressed; any shorter drag springs
// back. The sheet only ever writes false into isPresented.
//
//   FlapSheet { anchors.fill: parent; isPresented: shown; maxWidth: 480; content: Component { … } }
//
// Fills its parent, which should be the whole window: the sheet's background reaches on below
// the bottom edge. While isPresented is false it draws nothing and takes no input.
//
// While it shows, the keyboard stays in the sheet: it starts on the sheet's first control, Tab
// and Shift+Tab go round the sheet's controls, Escape closes it, and the focus goes back where
// it was when the sheet closes.
FocusScope {
    id: root
    objectName: "flapSheet"

    property bool isPresented: false
    // What assistive technology calls the sheet: its content's heading.
    property string title
    // The widest the sheet grows; a window narrower than this gets a sheet of its own width.
    property real maxWidth: Infinity
    // Made once, when it is set; an item with a theme property gets the sheet's.
    property Component content
    property appTheme theme: Theme.current
    property bool reduceMotion: Theme.reduceMotion

    // How far the sheet is dragged down, in points; never negative.
    property real drag: 0
    // Whether the flap's button has dropped into place since the sheet was last shown.
    property bool bounced: false
    // Where the keyboard focus was when the sheet showed.
    property Item focusBefore: null

    readonly property Item contentItem: body.item as Item
    readonly property Item sheetItem: sheet
    readonly property Item handleItem: handle
    // True when the content is taller than the room above the handle and scrolls.
    readonly property bool scrolls: !area.fits

    // 0 hidden … 1 shown, on the show/hide animation (a spring may pass either end a little).
    property real presence: isPresented ? 1 : 0
    // 0 … 1: the flap's button on its way from 40 to 48 below the flap's top.
    property real buttonDrop: 0
    property bool ready: false

    readonly property real shown: Math.max(0, Math.min(1, presence))

    visible: isPresented || presence > 0

    Behavior on presence {
        enabled: root.ready
        NumberAnimation {
            readonly property motionAnimation motion: root.reduceMotion ? Motion.fade : Motion.spring(0.5, 0.86)
            duration: motion.milliseconds
            easing: motion.easing
        }
    }

    Component.onCompleted: {
        ready = true
        if (isPresented) {
            dropButton()
            takeFocus()
        }
    }
    onIsPresentedChanged: {
        if (isPresented) {
            dropButton()
            takeFocus()
        } else {
            giveFocusBack()
        }
    }
    // The sheet may show only once isPresented has changed.
    onVisibleChanged: if (visible && isPresented && !activeFocus) root.takeFocus()

    function close() {
        root.isPresented = false
    }

    // ---- The keyboard
    function inSheet(item) {
        for (let i = item; i; i = i.parent)
            if (i === sheet)
                return true
        return false
    }
    // The sheet's focusable controls in Tab order.
    function controls() {
        const found = []
        for (let item = sheet.nextItemInFocusChain(true); root.inSheet(item) && found.indexOf(item) < 0;
             item = item.nextItemInFocusChain(true))
            found.push(item)
        return found
    }
    function takeFocus() {
        if (!root.visible || root.activeFocus)
            return
        root.focusBefore = root.Window.activeFocusItem
        const first = root.controls()[0]
        if (first)
            first.forceActiveFocus(Qt.TabFocusReason)
        else
            root.forceActiveFocus(Qt.OtherFocusReason)
    }
    function giveFocusBack() {
        const before = root.focusBefore
        root.focusBefore = null
        if (!root.activeFocus)
            return
        if (before && before.visible && !root.inSheet(before))
            before.forceActiveFocus(Qt.OtherFocusReason)
        else
            root.focus = false
    }
    // Tab past the last control comes back to the first, Shift+Tab before the first goes to the last.
    function moveFocus(forward) {
        const all = root.controls()
        if (all.length === 0)
            return
        const at = all.indexOf(root.Window.activeFocusItem)
        const next = at < 0 ? (forward ? 0 : all.length - 1) : (at + (forward ? 1 : all.length - 1)) % all.length
        all[next].forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }

    Keys.onEscapePressed: event => {
        if (!root.isPresented) {
            event.accepted = false
            return
        }
        root.close()
    }
    // The controls take Tab themselves, so the sheet's round goes ahead of them.
    Shortcut {
        sequences: ["Tab"]
        enabled: root.isPresented && root.activeFocus
        onActivated: root.moveFocus(true)
    }
    Shortcut {
        sequences: ["Shift+Tab", "Backtab"]
        enabled: root.isPresented && root.activeFocus
        onActivated: root.moveFocus(false)
    }

    function dropButton() {
        drop.stop()
        root.bounced = false
        root.buttonDrop = 0
        drop.start()
    }

    // Letting go of a drag that moved `translation` points down from the press.
    function release(translation) {
        if (SheetRules.closesAt(translation))
            root.close()
        springBack.restart()
    }

    SequentialAnimation {
        id: drop
        ClockWait { duration: 350 }
        PropertyAction { target: root; property: "bounced"; value: true }
        NumberAnimation {
            target: root
            property: "buttonDrop"
            to: 1
            readonly property motionAnimation motion: Motion.spring(0.35, 0.45)
            duration: motion.milliseconds
            easing: motion.easing
        }
    }

    // Whatever reduce motion says: the felt spring.
    NumberAnimation {
        id: springBack
        target: root
        property: "drag"
        to: 0
        duration: Motion.felt.milliseconds
        easing: Motion.felt.easing
    }

    Rectangle {
        id: scrim
        objectName: "scrim"
        anchors.fill: parent
        color: root.theme.isFunky ? Qt.rgba(58 / 255, 36 / 255, 27 / 255, 0.5) : root.theme.mini.scrim
        opacity: root.shown

        Accessible.role: Accessible.Button
        Accessible.name: "Close"
        Accessible.ignored: !root.isPresented
        Accessible.onPressAction: root.close()

        MouseArea {
            anchors.fill: parent
            enabled: root.isPresented
            onClicked: root.close()
            onWheel: wheel => wheel.accepted = true
        }
    }

    Item {
        id: sheet
        objectName: "sheet"

        Accessible.role: Accessible.Dialog
        Accessible.name: root.title
        Accessible.ignored: !root.isPresented

        // The room below the top of the window, and what the content asks for.
        readonly property real naturalHeight: handle.height + area.naturalHeight

        width: Math.min(root.maxWidth, root.width)
        height: Math.min(naturalHeight, root.height)
        x: (root.width - width) / 2
        // Moved out past the bottom edge while hidden (faded instead with reduce motion).
        y: root.height - height + (root.reduceMotion ? 0 : (1 - root.presence) * height) + root.drag
        opacity: root.reduceMotion ? root.shown : 1

        // The background reaches past the bottom edge, so only the top corners show as round.
        readonly property real below: 40

        FeltSurface {
            objectName: "feltBackground"
            visible: root.theme.isFunky
            width: parent.width
            height: parent.height + sheet.below
            theme: root.theme
            color: root.theme.felt.cream
            shape: FeltShape.RoundedRect
            radius: 30
        }
        RoundedFill {
            objectName: "plainBackground"
            visible: !root.theme.isFunky
            width: parent.width
            height: parent.height + sheet.below
            radius: 28
            color: root.theme.mini.bg(Tint.Sheet)
        }

        // The sheet keeps its clicks and wheel turns from the screens under it.
        MouseArea {
            anchors.fill: parent
            onWheel: wheel => wheel.accepted = true
        }

        Item {
            id: handle
            objectName: "handle"
            width: parent.width
            height: root.theme.isFunky ? 74 : 24

            // Minimal: the grabber.
            Rectangle {
                objectName: "grabber"
                visible: !root.theme.isFunky
                anchors.centerIn: parent
                width: 40
                height: 5
                radius: 2.5
                color: root.theme.mini.soft(Tint.Sheet)
                Accessible.ignored: true
            }

            // Funky: the flap, its stitching and its button.
            FeltSurface {
                objectName: "flap"
                visible: root.theme.isFunky
                anchors.fill: parent
                theme: root.theme
                color: root.theme.felt.rose
                shape: FeltShape.Path
                path: stitching.outline
                viewBox: stitching.viewBox
            }
            FlapStitching {
                id: stitching
                objectName: "stitching"
                visible: root.theme.isFunky
                anchors.fill: parent
                theme: root.theme
            }
            SewnButton {
                objectName: "flapButton"
                visible: root.theme.isFunky
                x: (parent.width - width) / 2
                y: root.reduceMotion ? 48 : 40 + 8 * root.buttonDrop
                theme: root.theme
                size: 28
                threadProgress: 1
            }

            // The drag: the sheet follows the finger downwards from 10 points of movement on.
            MouseArea {
                id: grab
                objectName: "grab"
                anchors.fill: parent
                preventStealing: true

                property point start
                property bool dragging: false

                function translation(mouse) {
                    const p = mapToItem(root, mouse.x, mouse.y)
                    return Qt.point(p.x - start.x, p.y - start.y)
                }

                onPressed: mouse => {
                    start = mapToItem(root, mouse.x, mouse.y)
                    dragging = false
                }
                onPositionChanged: mouse => {
                    const t = translation(mouse)
                    if (!dragging && SheetRules.isDrag(t.x, t.y)) {
                        dragging = true
                        springBack.stop()
                    }
                    if (dragging)
                        root.drag = SheetRules.dragOffset(t.y)
                }
                onReleased: mouse => {
                    if (!dragging)
                        return
                    dragging = false
                    root.release(translation(mouse).y)
                }
                onCanceled: {
                    if (!dragging)
                        return
                    dragging = false
                    springBack.restart()
                }
            }
        }

        Item {
            id: area
            objectName: "contentArea"

            readonly property real above: root.theme.isFunky ? 6 : 10
            readonly property real side: root.theme.isFunky ? 20 : 24
            readonly property real under: 22
            readonly property real naturalHeight: above + (root.contentItem ? root.contentItem.implicitHeight : 0) + under
            readonly property bool fits: handle.height + naturalHeight <= root.height

            y: handle.height
            width: parent.width
            height: parent.height - handle.height

            Flickable {
                id: scroller
                objectName: "scroller"
                anchors.fill: parent
                interactive: !area.fits
                clip: !area.fits
                contentWidth: width
                contentHeight: area.naturalHeight
                onInteractiveChanged: if (!interactive) contentY = 0

                Loader {
                    id: body
                    x: area.side
                    y: area.above
                    width: area.width - 2 * area.side
                    sourceComponent: root.content
                    onLoaded: {
                        if ("theme" in item)
                            item.theme = Qt.binding(() => root.theme)
                    }
                }
            }
        }

        // On its way out the sheet takes no input (it stays drawn as it was).
        MouseArea {
            anchors.fill: parent
            z: 1
            enabled: !root.isPresented
            hoverEnabled: enabled
            onWheel: wheel => wheel.accepted = true
        }
    }
}
