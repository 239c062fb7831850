import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// The done screen's "Videos": every video of the batch, failed ones first, then by saving. A tap
// on a failed video shows why it was kept; other rows do nothing.
ColumnLayout {
    id: root

    property appTheme theme: Theme.current
    required property ProgressFigures figures
    property ThumbnailCache thumbnails: null

    spacing: 0

    SectionLabel {
        Layout.topMargin: 18
        theme: root.theme
        text: "Videos"
    }

    Flickable {
        id: scroller
        objectName: "videoList"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredHeight: rows.implicitHeight
        clip: true
        contentWidth: width
        contentHeight: rows.implicitHeight
        boundsBehavior: contentHeight > height ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds

        Column {
            id: rows
            width: scroller.width
            spacing: 0
            Repeater {
                model: root.figures.listRows
                FinishedRow {
                    required property var modelData
                    objectName: "videoRow"
                    width: rows.width
                    theme: root.theme
                    item: modelData.item
                    index: modelData.index
                    thumbnails: root.thumbnails
                    TapHandler {
                        onTapped: root.figures.explain(parent.modelData.id)
                    }
                }
            }
        }
    }
}
