import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// The home card while the first scan runs and nothing is listed yet: the title, the look's
// progress and how many videos the scan
// has found so far, its digits rolling up on every new find. A screen reader hears the count
// as "<n> videos found so far".
HeroBlock {
    id: root

    property int found: 0
    property bool reduceMotion: Theme.reduceMotion
    readonly property Item countItem: number

    tint: Tint.Home
    // At full width in both looks.
    Layout.fillWidth: true

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 14

        TT {
            objectName: "title"
            Layout.fillWidth: true
            theme: root.theme
            text: "Looking at your videos\u2026"
            size: 22
            weight: ThemeWeight.Bold
            textStyle: TextStyle.Title2
        }

        ScanProgress {
            objectName: "progress"
            theme: root.theme
        }

        RollingNumber {
            id: number
            objectName: "count"
            theme: root.theme
            value: root.shown
            decimals: 0
            font: root.theme.isFunky ? Theme.figtree(44, FigtreeWeight.ExtraBold, TextStyle.LargeTitle, true)
                                     : root.theme.mono(44, ThemeWeight.Semibold, TextStyle.LargeTitle)
            color: root.theme.ink
            Accessible.role: Accessible.StaticText
            Accessible.name: HomeRules.scanningLabel(root.found)
            Accessible.ignored: false
        }
    }

    // The count on screen: it rolls to every new figure on the roll spring.
    property real shown: found
    Behavior on shown {
        enabled: !root.reduceMotion
        NumberAnimation {
            duration: Motion.roll.milliseconds
            easing: Motion.roll.easing
        }
    }
}
