import QtQuick
import Kobalin.UI

// The parts of the root chrome's sheets, loaded by RootChrome.
LaterSheets {
    id: root

    // Shows and hides itself from AppModel.showSheet; a sheet that closes itself clears it.
    flapSheet: FlapSheet {
        maxWidth: root.sheetWidth
        title: SheetRules.convertTitle(AppModel.sheetItems.length)
        content: BeforeStartingContent {}
        onIsPresentedChanged: {
            if (isPresented !== AppModel.showSheet)
                AppModel.showSheet = isPresented
        }
    }

    // Scrolling, with Close at the top trailing corner.
    settings: Item {
        ScrollingBody {
            anchors.fill: parent
            padding: root.sidePadding
            content: SettingsContent {}
        }
        CloseAction {
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 14
            onActivated: AppModel.showSettings = false
        }
    }

    // Close at the bottom trailing corner.
    why: Item {
        implicitHeight: why.implicitHeight + 48 + 60
        WhyContent {
            id: why
            x: 24
            y: 24
            width: parent.width - 48
            item: AppModel.whyItem
        }
        CloseAction {
            anchors.bottom: parent.bottom
            anchors.right: parent.right
            anchors.margins: 16
            onActivated: AppModel.whyItem = null
        }
    }

    compare: CompareScreen {
        item: AppModel.compareItem
        fromSheet: root.compareFromSheet
        onUsed: quality => root.qualityUsed(quality)
        onBack: AppModel.showCompare = false
    }
}
