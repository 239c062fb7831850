import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// Under limited photo-library access: how many videos the app may see, and "Allow all", which
// opens the place where the access is widened. The count is the model's, which the shell keeps
// up to date.
RowLayout {
    id: root

    property appTheme theme: Theme.current
    property int count: AppModel.visibleVideoCount
    readonly property Item allowButton: allow

    spacing: 6

    TT {
        objectName: "text"
        Layout.maximumWidth: implicitWidth
        theme: root.theme
        text: HomeRules.limitedAccessLine(root.count)
        size: 14
        muted: true
        wrapMode: RunText.NoWrap
    }

    PlainButton {
        id: allow
        objectName: "allowAll"
        text: "Allow all"
        implicitHeight: Math.max(44, implicitContentHeight)
        onClicked: SystemLinks.openSettings()
        contentItem: Item {
            implicitWidth: label.implicitWidth
            implicitHeight: label.implicitHeight + (root.theme.isFunky ? 6 : 0)
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                text: allow.text
                textFormat: Text.PlainText
                font: root.theme.font(14, ThemeWeight.Semibold)
                color: root.theme.isFunky ? root.theme.felt.ink : root.theme.mini.accent
                Accessible.ignored: true
            }
            StitchLine {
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

    // Keeps the two together at the leading edge.
    Item { Layout.fillWidth: true }
}
