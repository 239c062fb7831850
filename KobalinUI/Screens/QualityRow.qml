import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// One quality of the before-starting sheet: its mark, its title and what it frees. The funky
// look draws only the stitched ring here; the sheet lays the chosen row's patch and sewn button
// over it, so that they can move from row to row.
PlainButton {
    id: row

    property appTheme theme: Theme.current
    property string title
    property bool selected: false
    property double figure: 0

    // Where the funky mark's ring sits, in the row.
    readonly property point markCentre: Qt.point(leftPadding + 18, height / 2)

    text: title + ", " + SheetRules.freesAbout(figure)
    leftPadding: theme.isFunky ? 8 : 0
    rightPadding: theme.isFunky ? 14 : 0
    implicitHeight: Math.max(theme.isFunky && !selected ? 46 : 48, implicitContentHeight)
    Accessible.selectable: true
    Accessible.selected: selected

    contentItem: RowLayout {
        spacing: row.theme.isFunky ? 10 : 14

        PickControl {
            objectName: "pick"
            visible: !row.theme.isFunky
            theme: row.theme
            picked: row.selected
            delay: 0
            size: 28
        }
        Item {
            objectName: "ring"
            visible: row.theme.isFunky
            implicitWidth: 36
            implicitHeight: 44
            StitchRing {
                anchors.centerIn: parent
                theme: row.theme
                size: 30
            }
        }
        TT {
            objectName: "title"
            theme: row.theme
            text: row.title
            size: 16
            textStyle: TextStyle.Body
            weight: row.theme.isFunky ? (row.selected ? ThemeWeight.Bold : ThemeWeight.Semibold)
                                      : (row.selected ? ThemeWeight.Medium : ThemeWeight.Regular)
            wrapMode: RunText.NoWrap
            Accessible.ignored: true
        }
        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 8
        }
        TT {
            objectName: "amount"
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
            theme: row.theme
            text: SheetRules.freesAbout(row.figure)
            size: 15
            textStyle: TextStyle.Body
            weight: row.selected ? ThemeWeight.Semibold : ThemeWeight.Medium
            color: !row.theme.isFunky && row.selected ? row.theme.mini.accent : row.theme.ink
            horizontalAlignment: RunText.AlignRight
            wrapMode: RunText.WordWrap
            maximumLineCount: 2
            Accessible.ignored: true
        }
    }

    ThemedDivider {
        visible: !row.theme.isFunky
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        theme: row.theme
    }
}
