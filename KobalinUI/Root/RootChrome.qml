import QtQuick
import Kobalin.UI

// Everything presented over the screens, each driven by a property of the app model: the flap
// sheet with the before-starting choices, the settings, why and compare sheets and the
// clear-originals confirmation; and the two hooks that move on when the batch finishes and when
// the done screen is reached. Applied outside Themed, so it reads the look itself.
//
// Each sheet takes its own size where the window has room for it and otherwise fits the window;
// on the phone the sheets span its width, as the flap sheet does.
Item {
    id: root

    property real sheetWidth: 480
    property real sidePadding: 24
    // The phone's sheets span its width, as its flap sheet does.
    readonly property bool fillsWidth: sheetWidth === Infinity

    // ---- The sheets' parts, from ChromeLaterSheets: loaded in the background after the window's
    // first frame, or at once when a sheet is asked for.
    readonly property bool asked: AppModel.showSheet || AppModel.showSettings || AppModel.showCompare
                                  || (AppModel.whyItem !== undefined && AppModel.whyItem !== null)
    LaterLoader {
        id: later
        source: Qt.resolvedUrl("ChromeLaterSheets.qml")
        asynchronous: !root.asked
        wanted: flap.active || root.asked
    }
    readonly property LaterSheets laterSheets: later.item as LaterSheets
    Binding {
        target: root.laterSheets
        property: "sheetWidth"
        value: root.sheetWidth
        when: root.laterSheets !== null
    }
    Binding {
        target: root.laterSheets
        property: "sidePadding"
        value: root.sidePadding
        when: root.laterSheets !== null
    }
    Binding {
        target: root.laterSheets
        property: "compareFromSheet"
        value: compareSheet.fromSheet
        when: root.laterSheets !== null
    }
    Connections {
        target: root.laterSheets
        function onQualityUsed(quality) { root.useQuality(quality, compareSheet.fromSheet) }
    }

    // ---- The flap sheet, in place once made; it shows and hides itself from AppModel.showSheet,
    // and a sheet that closes itself clears it. It is made in the background after the window's
    // first frame, or at once when it is asked for.
    Loader {
        id: flap
        anchors.fill: parent
        active: false
        asynchronous: !AppModel.showSheet
        sourceComponent: root.laterSheets?.flapSheet ?? null
    }
    // Applied once the sheet is made, so that a sheet asked for before then rises as usual; a
    // binding on the sheet itself would be lost when the sheet closes itself.
    Binding {
        target: flap.item
        property: "isPresented"
        value: AppModel.showSheet
        when: flap.item !== null
    }
    Binding {
        target: flap
        property: "active"
        value: true
        when: AppModel.showSheet
        restoreMode: Binding.RestoreNone
    }
    Connections {
        target: flap.active ? null : root.Window.window
        function onFrameSwapped() { Qt.callLater(() => flap.active = true) }
    }

    // ---- Settings: 480 × 640.
    SheetFrame {
        id: settingsSheet
        objectName: "settingsSheet"
        title: "Settings"
        wantedWidth: 480
        wantedHeight: 640
        fillsWidth: root.fillsWidth
        visible: AppModel.showSettings && root.laterSheets !== null
        onClosed: AppModel.showSettings = false
        body: root.laterSheets?.settings ?? null
    }

    // ---- Why a video was kept: 420 wide, as high as its content.
    SheetFrame {
        id: whySheet
        objectName: "whySheet"
        title: "Why?"
        wantedWidth: 420
        wantedHeight: Math.max(bodyItem ? bodyItem.implicitHeight : 0, 120)
        fillsWidth: root.fillsWidth
        visible: AppModel.whyItem !== undefined && AppModel.whyItem !== null && root.laterSheets !== null
        onClosed: AppModel.whyItem = null
        body: root.laterSheets?.why ?? null
    }

    // ---- Compare: 720 × 760 with a video; with none the sheet shows nothing.
    SheetFrame {
        id: compareSheet
        objectName: "compareSheet"
        readonly property bool hasItem: AppModel.compareItem !== undefined && AppModel.compareItem !== null
        // Whether it was opened from the flap sheet, as it was when the sheet opened.
        property bool fromSheet: false
        property bool shown: false
        title: "Compare"
        wantedWidth: hasItem ? 720 : 0
        wantedHeight: hasItem ? 760 : 0
        fillsWidth: root.fillsWidth && hasItem
        visible: shown && root.laterSheets !== null
        onClosed: AppModel.showCompare = false
        body: Component {
            ScrollingBody {
                visible: compareSheet.hasItem
                sidePadding: root.sidePadding
                fillsHeight: true
                content: root.laterSheets?.compare ?? null
            }
        }
    }
    Connections {
        target: AppModel
        function onShowCompareChanged() {
            if (AppModel.showCompare)
                compareSheet.fromSheet = AppModel.compareFromSheet
            compareSheet.shown = AppModel.showCompare
        }
    }

    function useQuality(quality, fromSheet) {
        const video = AppModel.compareItem
        AppModel.showCompare = false
        if (!fromSheet && video)
            AppModel.openSheetKeys([video.key])
        const settings = AppModel.sheetSettings
        settings.quality = quality
        AppModel.sheetSettings = settings
    }

    // ---- The in-app confirmation before clearing originals.
    ClearDialog {
        id: clearDialog
        objectName: "clearDialog"
        visible: AppModel.confirmClear
        onClosed: AppModel.confirmClear = false
        onConfirmed: AppModel.requestClearOriginals()
    }

    // ---- Hooks: a batch finished on the converting screen; the done screen was reached or left.
    Connections {
        target: AppModel
        function onPhaseChanged() {
            if (AppModel.phase === AppModelEnums.Phase.Finished && AppModel.route === AppModelEnums.Route.Converting)
                AppModel.batchFinished()
        }
        function onRouteChanged() {
            if (AppModel.route === AppModelEnums.Route.Done)
                AppModel.autoPromptIfNeeded()
            else
                AppModel.confirmClear = false
        }
    }
}
