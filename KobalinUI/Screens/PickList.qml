import QtQuick
import Kobalin.UI

// The scrolling list of the pick screen: one PickRow per visible video, a hairline (minimal) or a
// coral stitch (funky) between rows, on a cream felt card in the funky look. Besides clicking a
// row's pick mark, holding a row for 0.35 s and then dragging picks every row from it to the row
// under the pointer (or unpicks them, when the first one was picked). The last rows scroll clear
// of the pick bar that lies over the bottom of the screen.
//
//   PickList { anchors.fill: parent }          // the app model's visible videos
Item {
    id: root

    property appTheme theme: Theme.current
    // A list of videos with the pick list model's roles.
    property alias model: list.model
    readonly property alias view: list
    readonly property alias runArea: area

    readonly property bool funky: theme.isFunky
    readonly property real inset: funky ? 20 : 24

    // The card's lower corners lie 40 below the list, past the bottom of the screen.
    FeltSurface {
        objectName: "card"
        visible: root.funky
        x: root.inset
        width: Math.max(0, root.width - 2 * root.inset)
        height: root.height + 40
        theme: root.theme
        color: root.theme.felt.cream
        shape: FeltShape.RoundedRect
        radius: 22
    }

    PickRunArea {
        id: area
        objectName: "runArea"
        x: root.inset
        width: Math.max(0, root.width - 2 * root.inset)
        height: root.height
        view: list
        model: list.model
        onRunStarted: Haptics.selection()
        onRunChanged: (keys, picks) => AppModel.setRunKeys(keys, picks)

        ListView {
            id: list
            objectName: "list"
            anchors.fill: parent
            clip: true
            model: AppModel.pickList
            topMargin: root.funky ? 6 : 0
            bottomMargin: 130
            boundsBehavior: contentHeight + topMargin + bottomMargin > height ? Flickable.DragAndOvershootBounds
                                                                             : Flickable.StopAtBounds
            // `interactive` is left unbound: the run area turns it off while a run goes on.
            // Rows leaving the view wait in a pool for the next ones to come into it. None are made
            // ahead: a row kept outside the view is still work for the software renderer on every
            // scrolled frame.
            reuseItems: true
            cacheBuffer: 0
            // No current row: the view would keep that row made, outside the rows it lays out,
            // wherever changes of the list move it.
            currentIndex: -1
            onContentYChanged: cover.touch()

            delegate: Item {
                id: entry

                required property int index
                required property string key
                required property var video
                required property bool selected
                required property double estimate
                required property bool hasSample
                // What the run area finds under the pointer; the separator above is part of the row.
                readonly property string rowKey: key
                readonly property Item row: pickRow

                // Waiting in the pool, the row keeps its last place and video: hidden, it is
                // neither drawn nor announced.
                property bool parked: false

                visible: !parked
                width: ListView.view.width
                height: separator.height + pickRow.height
                ListView.onPooled: parked = true
                // A row taken from the pool shows its new video's pick state at once.
                ListView.onReused: {
                    parked = false
                    pickRow.settle()
                }

                Item {
                    id: separator
                    objectName: "separator"
                    width: parent.width
                    height: entry.index > 0 ? (root.funky ? 4 : 1) : 0
                    visible: entry.index > 0
                    Rectangle {
                        visible: !root.funky
                        anchors.fill: parent
                        color: root.theme.mini.hairline
                    }
                    StitchLine {
                        visible: root.funky
                        x: 10
                        width: parent.width - 20
                        height: 4
                        color: root.theme.felt.threadCoral
                        progress: 1
                        opacity: 0.85
                    }
                }

                PickRow {
                    id: pickRow
                    y: separator.height
                    width: parent.width
                    height: Math.ceil(implicitHeight)
                    theme: root.theme
                    item: entry.video
                    index: entry.index
                    picked: entry.selected
                    estimate: entry.estimate
                    hasSample: entry.hasSample
                    cascade: entry.index * 0.025
                    cascading: AppModel.cascading
                    thumbnails: AppModel.thumbnails
                    onToggle: AppModel.toggleKey(entry.key)
                    onOpen: AppModel.openCompareKey(entry.key, false)
                }
            }
        }

        // Over the rows: a scrolled frame repaints the list as one rectangle.
        RepaintCover {
            id: cover
            anchors.fill: list
        }
    }
}
