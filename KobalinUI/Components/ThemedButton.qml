import QtQuick
import Kobalin.UI

// What every themed button shares: the look picks which button is built (minimal or funky), the
// button built is the one that takes focus, clicks and the accessible name, and its clicks come
// out here. Space activates the focused button, as on any Qt Quick button; Return and Enter too.
FocusScope {
    id: root

    property appTheme theme: Theme.current
    // Also the accessible name of the button.
    property string title
    // The button of each look; each is built afresh when the look changes.
    property Component minimal
    property Component funky
    // The button currently shown.
    readonly property Item button: body.item as Item

    signal clicked()

    implicitWidth: body.implicitWidth
    implicitHeight: body.implicitHeight

    Keys.onReturnPressed: root.activate()
    Keys.onEnterPressed: root.activate()

    function activate() {
        if (root.enabled && root.button)
            root.clicked()
    }

    Loader {
        id: body
        anchors.fill: parent
        focus: true
        sourceComponent: root.theme.isFunky ? root.funky : root.minimal
        // Focus given to this button goes to the button shown.
        onLoaded: item.focus = true
    }

    Connections {
        target: body.item
        ignoreUnknownSignals: true
        function onClicked() { root.clicked() }
    }
}
