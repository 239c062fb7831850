import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// A screen's main action. Minimal: the title on the accent button (MinimalPrimaryStyle). Funky:
// a felt button, compact or primary, with a sewn button 10 left of the title. Not compact, it
// takes the width of its container; compact, its own. Titles wrap to two lines, then shrink to
// 0.8, then are cut.
ThemedButton {
    id: root

    property bool compact: false

    Layout.fillWidth: !compact

    minimal: MinimalPrimaryStyle {
        id: styled
        theme: root.theme
        compact: root.compact
        text: root.title
        contentItem: FitText {
            objectName: "title"
            theme: root.theme
            text: root.title
            size: 16
            weight: ThemeWeight.Semibold
            textStyle: TextStyle.Headline
            minimumScale: 0.8
            color: styled.labelColor
            Accessible.ignored: true
        }
    }

    funky: FeltButtonStyle {
        id: felt
        theme: root.theme
        kind: root.compact ? FeltButtonStyle.Compact : FeltButtonStyle.Primary
        text: root.title
        contentItem: Item {
            implicitWidth: row.implicitWidth
            implicitHeight: row.implicitHeight
            RowLayout {
                id: row
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width)
                spacing: 10
                SewnButton {
                    theme: root.theme
                    size: 26
                    threadProgress: 1
                }
                FitText {
                    objectName: "title"
                    Layout.fillWidth: true
                    Layout.maximumWidth: implicitWidth
                    theme: root.theme
                    text: root.title
                    size: 16
                    weight: ThemeWeight.Bold
                    textStyle: TextStyle.Headline
                    minimumScale: 0.8
                    color: felt.labelColor
                    Accessible.ignored: true
                }
            }
        }
    }
}
