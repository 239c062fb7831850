import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// The small text action of a top bar or a screen's chrome ("Pause", "Done", "Close"). Minimal: the
// title in accent, after the pause or play icon when it has one, at least 44 by 44. Funky: a butter
// felt button with the pause or play icon, a cream chip with the close icon, or, with no icon, a
// butter chip. Icons are never announced; the title is the button's name.
ThemedButton {
    id: root

    enum Icon { None, Pause, Play, Close }
    property int icon: BarAction.None

    readonly property string iconName: ["", "pause", "play", "close"][root.icon] ?? ""

    minimal: PlainButton {
        text: root.title
        leftPadding: 12
        rightPadding: 12
        implicitWidth: Math.max(44, implicitContentWidth + leftPadding + rightPadding)
        implicitHeight: Math.max(44, implicitContentHeight)
        contentItem: Item {
            implicitWidth: row.implicitWidth
            implicitHeight: row.implicitHeight
            RowLayout {
                id: row
                anchors.centerIn: parent
                spacing: 7
                MiniIcon {
                    objectName: "icon"
                    // The minimal close action is text only.
                    visible: root.icon === BarAction.Pause || root.icon === BarAction.Play
                    theme: root.theme
                    name: root.iconName
                    color: root.theme.mini.accent
                }
                TT {
                    objectName: "title"
                    theme: root.theme
                    text: root.title
                    size: 15
                    weight: ThemeWeight.Medium
                    plain: true
                    wrapMode: RunText.NoWrap
                    color: root.theme.mini.accent
                    Accessible.ignored: true
                }
            }
        }
    }

    // Pause and play: the butter felt button; close: the cream chip; no icon: the butter chip.
    funky: root.icon === BarAction.Pause || root.icon === BarAction.Play ? butterButton : chipButton

    Component {
        id: butterButton
        FeltButtonStyle {
            id: felt
            theme: root.theme
            text: root.title
            kind: FeltButtonStyle.Butter
            contentItem: FeltLabel { owner: root; labelColor: felt.labelColor }
        }
    }

    Component {
        id: chipButton
        ChipStyle {
            id: chip
            theme: root.theme
            text: root.title
            color: root.icon === BarAction.None ? root.theme.felt.butter : "transparent"
            label: FeltLabel { owner: root; small: true; labelColor: chip.labelColor }
        }
    }

    // The felt icon, if any, 8 left of the title, centred in the button; a chip's title is smaller.
    component FeltLabel: Item {
        id: label
        required property BarAction owner
        property bool small: false
        property color labelColor

        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        RowLayout {
            id: row
            anchors.centerIn: parent
            spacing: 8
            FeltIcon {
                objectName: "icon"
                visible: label.owner.icon !== BarAction.None
                theme: label.owner.theme
                name: label.owner.iconName
            }
            TT {
                objectName: "title"
                theme: label.owner.theme
                text: label.owner.title
                size: label.small ? 14 : 16
                weight: label.small ? ThemeWeight.Semibold : ThemeWeight.Bold
                textStyle: label.small ? TextStyle.Subheadline : TextStyle.Headline
                wrapMode: RunText.NoWrap
                color: label.labelColor
                Accessible.ignored: true
            }
        }
    }
}
