import QtQuick
import Kobalin.UI

// The right-hand pane of the desktop window when nothing is worth converting.
Item {
    id: root
    objectName: "emptyList"

    property appTheme theme: Theme.current

    Column {
        anchors.centerIn: parent
        width: Math.max(0, parent.width - 80)
        spacing: 14

        // Made only in the funky look.
        Loader {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 60
            height: 50
            active: root.theme.isFunky
            visible: active && item !== null
            sourceComponent: FeltIcon {
                name: "stack"
                scale: 2.2
            }
        }
        TT {
            objectName: "emptyTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            theme: root.theme
            text: AppModel.scanState === AppModelEnums.ScanState.Scanning ? "Looking at your videos…"
                                                                       : "No big videos to convert here."
            size: 17
            weight: ThemeWeight.Semibold
        }
        TT {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            theme: root.theme
            text: "Add a folder on the left, or try a smaller size."
            size: 14
            weight: ThemeWeight.Regular
            muted: true
        }
    }
}
