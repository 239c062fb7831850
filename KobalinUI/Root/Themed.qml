import QtQuick
import Kobalin.UI

// Carries the app model's look into the theme environment and cross-fades the whole content when
// it changes. The content is built afresh in the new look, so every screen starts with fresh view
// state; the old look stays on screen as a still picture while it fades out.
Item {
    id: root

    property Component content
    readonly property alias item: loader.item
    readonly property bool fading: fade.running || pending

    property bool pending: false

    Component.onCompleted: Theme.kind = AppModel.theme

    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: root.content
    }

    // The outgoing look, taken from the last frame before the change.
    ShaderEffectSource {
        id: still
        anchors.fill: parent
        sourceItem: loader
        live: false
        opacity: 0
    }

    Connections {
        target: AppModel
        function onThemeChanged() {
            if (Theme.kind === AppModel.theme)
                return
            if (Theme.reduceMotion || !root.Window.window || !root.visible) {
                root.swap(false)
                return
            }
            still.scheduleUpdate()
            root.pending = true
        }
    }

    Connections {
        target: root.Window.window
        enabled: root.pending
        function onFrameSwapped() {
            root.pending = false
            root.swap(true)
        }
    }

    function swap(animated) {
        Theme.kind = AppModel.theme
        loader.active = false
        loader.active = true
        if (animated) {
            fade.restart()
        } else {
            fade.stop()
            still.opacity = 0
            loader.opacity = 1
        }
    }

    ParallelAnimation {
        id: fade
        readonly property motionAnimation motion: Motion.easeInOut(0.25)
        NumberAnimation { target: still; property: "opacity"; from: 1; to: 0; duration: fade.motion.milliseconds; easing: fade.motion.easing }
        NumberAnimation { target: loader; property: "opacity"; from: 0; to: 1; duration: fade.motion.milliseconds; easing: fade.motion.easing }
    }
}
