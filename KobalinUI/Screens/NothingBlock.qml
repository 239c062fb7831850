import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// The home card when nothing is worth converting at the size limit: a big 0 MB, the limit that
// found nothing and, when there is a smaller size to try, a button that sets it. While a rescan
// runs, the look's progress shows under it.
HeroBlock {
    id: root

    property var summary
    property double limitBytes: AppModel.limitBytes
    property bool scanning: AppModel.scanState === AppModelEnums.ScanState.Scanning
    // The smaller size the button offers; 0 for none.
    readonly property double suggestion: HomeRules.suggestedLimit(limitBytes)

    tint: Tint.Home
    // At full width in both looks.
    Layout.fillWidth: true

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 10

        TT {
            objectName: "lead"
            Layout.fillWidth: true
            theme: root.theme
            text: "You can free"
            size: 16
            muted: root.theme.isMinimal
        }

        HeroAmount {
            objectName: "amount"
            theme: root.theme
            bytes: 0
            underline: false
            size: 72
        }

        TT {
            objectName: "nothing"
            Layout.fillWidth: true
            theme: root.theme
            text: HomeRules.nothingLine(root.limitBytes)
            size: 15
            muted: true
            wrapMode: RunText.WordWrap
        }

        PlainButton {
            id: tryButton
            objectName: "suggestion"
            visible: root.suggestion > 0
            text: visible ? HomeRules.suggestionTitle(root.suggestion) : ""
            implicitHeight: Math.max(44, implicitContentHeight)
            // The model saves the new limit and rescans when it lies below the last scan's floor.
            onClicked: AppModel.limitBytes = root.suggestion
            contentItem: Item {
                implicitWidth: label.implicitWidth
                implicitHeight: label.implicitHeight + (root.theme.isFunky ? 6 : 0)
                TT {
                    id: label
                    objectName: "label"
                    anchors.verticalCenter: parent.verticalCenter
                    theme: root.theme
                    text: tryButton.text
                    size: 15
                    weight: ThemeWeight.Semibold
                    color: root.theme.isFunky ? root.theme.felt.ink : root.theme.mini.accent
                    wrapMode: RunText.NoWrap
                    Accessible.ignored: true
                }
                StitchLine {
                    objectName: "underline"
                    visible: root.theme.isFunky
                    anchors.top: label.bottom
                    width: label.width
                    height: 4
                    theme: root.theme
                    color: root.theme.felt.threadCoral
                    progress: 1
                }
            }
        }

        ScanProgress {
            objectName: "progress"
            visible: root.scanning
            Layout.topMargin: root.theme.isFunky ? 4 : 0
            theme: root.theme
        }
    }
}
