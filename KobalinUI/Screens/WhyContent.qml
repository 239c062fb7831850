import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// Why a video was kept: its title and the check it did not pass. The why sheet holds it.
ColumnLayout {
    id: root

    property appTheme theme: Theme.current
    property var item: null // QueueItemValue

    spacing: 12

    TT {
        objectName: "heading"
        Layout.fillWidth: true
        theme: root.theme
        text: "Why?"
        size: 22
        weight: ThemeWeight.Bold
        textStyle: TextStyle.Title2
        Accessible.role: Accessible.Heading
    }
    TT {
        objectName: "title"
        Layout.fillWidth: true
        theme: root.theme
        text: root.item ? root.item.title : ""
        size: 15
        weight: ThemeWeight.Semibold
        wrapMode: RunText.WordWrap
    }
    TT {
        objectName: "explanation"
        Layout.fillWidth: true
        theme: root.theme
        text: ProgressTexts.whyExplanation(root.item ? root.item.reason : "")
        size: 15
        lineSpacing: 3
        wrapMode: RunText.WordWrap
    }
}
