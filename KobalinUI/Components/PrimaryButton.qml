import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// A screen's main action. Minimal: the title on the accent button (MinimalPrimaryStyle). Funky:
// a felt button, compact or primary, with a sewn button 10 left of the title. Not compact, it
// takes the width of its container; compact, its own. Titles wrap to two lines, then shrink to
// 0.8, then are cut. With `rollsTitle`, a changed title (a figure in it) rolls into place.
ThemedButton {
    id: root

    property bool compact: false
    property bool rollsTitle: false

    Layout.fillWidth: !compact

    minimal: MinimalPrimaryStyle {
        id: styled
        theme: root.theme
        compact: root.compact
        text: root.title
        contentItem: Title {
            weight: ThemeWeight.Semibold
            color: styled.labelColor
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
                Title {
                    Layout.fillWidth: true
                    Layout.maximumWidth: implicitWidth
                    weight: ThemeWeight.Bold
                    color: felt.labelColor
                }
            }
        }
    }

    // The title in either look.
    component Title: FitText {
        id: title
        property real rise: 0
        property bool ready: false
        objectName: "title"
        theme: root.theme
        text: root.title
        size: 16
        textStyle: TextStyle.Headline
        minimumScale: 0.8
        Accessible.ignored: true
        transform: Translate { y: title.rise }
        Component.onCompleted: ready = true
        onTextChanged: if (ready && root.rollsTitle) roll.restart()
        RollAnimation {
            id: roll
            target: title
        }
    }
}
