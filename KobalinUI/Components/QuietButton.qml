import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// A screen's secondary action, across the width of its container. Minimal: the title in accent,
// at least 46 high, bordered or not. Funky: bordered, the cream felt button; unbordered, the
// title in ink over a 72-point stitched underline. Titles wrap to two lines, then shrink to 0.85,
// then are cut; the unbordered funky title has no such limits.
ThemedButton {
    id: root

    property bool bordered: false

    Layout.fillWidth: true

    minimal: PlainButton {
        text: root.title
        implicitHeight: Math.max(46, implicitContentHeight)
        contentItem: FitText {
            objectName: "title"
            theme: root.theme
            text: root.title
            size: 15
            weight: ThemeWeight.Medium
            minimumScale: 0.85
            color: root.theme.mini.accent
            Accessible.ignored: true
        }
    }

    funky: root.bordered ? borderedFelt : underlined

    Component {
        id: borderedFelt
        FeltButtonStyle {
            id: felt
            theme: root.theme
            kind: FeltButtonStyle.Secondary
            text: root.title
            contentItem: FitText {
                objectName: "title"
                theme: root.theme
                text: root.title
                size: 15
                weight: ThemeWeight.Semibold
                minimumScale: 0.85
                color: felt.labelColor
                Accessible.ignored: true
            }
        }
    }

    Component {
        id: underlined
        PlainButton {
            id: plain
            text: root.title
            implicitHeight: Math.max(46, implicitContentHeight)
            contentItem: Item {
                implicitWidth: title.implicitWidth
                implicitHeight: title.implicitHeight + 3
                TT {
                    objectName: "title"
                    id: title
                    anchors.centerIn: parent
                    anchors.verticalCenterOffset: -1.5
                    width: Math.min(implicitWidth, parent.width)
                    theme: root.theme
                    text: root.title
                    size: 15
                    weight: ThemeWeight.Semibold
                    horizontalAlignment: RunText.AlignHCenter
                    color: root.theme.felt.ink
                    Accessible.ignored: true
                }
                StitchLine {
                    id: underline
                    objectName: "underline"
                    width: 72
                    height: 4
                    theme: root.theme
                    color: root.theme.felt.threadCoral
                    progress: 1
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: title.bottom
                    anchors.bottomMargin: -3 - 2
                }
            }
        }
    }
}
