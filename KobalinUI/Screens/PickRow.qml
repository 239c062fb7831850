import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// One video of the pick list: thumbnail, title, old and new size, resolution tag and a note, the
// saving in percent and the pick mark. Clicking the thumbnail or the texts opens the comparison
// (open()); only the 44 × 44 square at the trailing end picks (toggle()). The saving takes no
// clicks.
//
//   PickRow { item: model.video; index: index; picked: model.selected; estimate: model.estimate
//             hasSample: model.hasSample; cascade: index * 0.025; cascading: AppModel.cascading
//             onToggle: AppModel.toggleKey(model.key); onOpen: AppModel.openCompareKey(model.key, false) }
Item {
    id: root

    property appTheme theme: Theme.current
    property var item // VideoValue
    property int index: 0
    property bool picked: false
    // Seconds before the pick mark follows a select-all, while `cascading`.
    property real cascade: 0
    property bool cascading: false
    // Estimated bytes at the default settings, measured samples included.
    property double estimate: 0
    property bool hasSample: false
    // Where the thumbnail's picture comes from; none: the drawn scene.
    property alias thumbnails: thumb.thumbnails

    signal toggle()
    signal open()

    // Shows the pick state without animating (a row that now shows another video).
    function settle() { mark.settle() }

    readonly property bool funky: theme.isFunky
    readonly property double size: item ? item.fileBytes : 0
    readonly property double saving: PickTexts.saving(size, estimate)
    readonly property string tag: PickTexts.resolutionTag(item)
    readonly property string note: PickTexts.note(hasSample, !!item && item.isCloudOnly)

    implicitWidth: row.implicitWidth + row.anchors.leftMargin + row.anchors.rightMargin
    implicitHeight: Math.max(funky ? 86 : 84, row.implicitHeight + 16)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: root.funky ? 10 : 0
        anchors.rightMargin: root.funky ? 6 : 0
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: root.funky ? 10 : 14

        PlainButton {
            id: openButton
            objectName: "openButton"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: root.item ? PickTexts.rowLabel(root.item.title, root.size, root.estimate) : ""
            Accessible.description: "Opens Compare"
            onClicked: root.open()

            contentItem: RowLayout {
                spacing: root.funky ? 10 : 14

                VideoThumb {
                    id: thumb
                    objectName: "thumb"
                    Layout.alignment: Qt.AlignVCenter
                    theme: root.theme
                    item: root.item
                    index: root.index
                    size: root.funky ? 58 : 56
                    showDuration: true
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    spacing: 3

                    TT {
                        objectName: "title"
                        Layout.fillWidth: true
                        theme: root.theme
                        text: root.item ? root.item.title : ""
                        size: root.funky ? 15 : 16
                        weight: root.funky ? ThemeWeight.Semibold : ThemeWeight.Medium
                        textStyle: TextStyle.Body
                        wrapMode: RunText.WordWrap
                        maximumLineCount: 2
                        elide: RunText.ElideRight
                        Accessible.ignored: true
                    }

                    SizeLine {
                        objectName: "sizeLine"
                        Layout.fillWidth: true
                        theme: root.theme
                        from: root.size
                        to: root.estimate
                    }

                    Row {
                        objectName: "caption"
                        visible: root.tag !== "" || root.note !== ""
                        Layout.topMargin: root.funky ? 2 : 0
                        spacing: 6

                        TT {
                            objectName: "tag"
                            visible: root.tag !== "" && !root.funky
                            anchors.verticalCenter: parent.verticalCenter
                            theme: root.theme
                            text: root.tag
                            size: 13
                            weight: ThemeWeight.Regular
                            muted: true
                            wrapMode: RunText.NoWrap
                            Accessible.ignored: true
                        }
                        Item {
                            objectName: "badge"
                            visible: root.tag !== "" && root.funky
                            anchors.verticalCenter: parent.verticalCenter
                            width: badgeText.implicitWidth + 14
                            height: badgeText.implicitHeight + 7
                            FeltSurface {
                                anchors.fill: parent
                                theme: root.theme
                                color: root.theme.felt.sage
                                shape: FeltShape.RoundedRect
                                radius: 3
                                flat: true
                            }
                            Text {
                                id: badgeText
                                x: 7
                                y: 4
                                textFormat: Text.PlainText
                                text: root.tag
                                font: Theme.textRole(TextRole.Small)
                                color: root.theme.felt.ink
                                Accessible.ignored: true
                            }
                        }
                        TT {
                            objectName: "note"
                            visible: root.note !== ""
                            anchors.verticalCenter: parent.verticalCenter
                            theme: root.theme
                            text: root.note
                            size: 12
                            weight: ThemeWeight.Regular
                            muted: true
                            wrapMode: RunText.NoWrap
                            Accessible.ignored: true
                        }
                    }
                }
            }
        }

        Text {
            objectName: "saving"
            Layout.alignment: Qt.AlignVCenter
            Layout.minimumWidth: 46
            horizontalAlignment: Text.AlignRight
            textFormat: Text.PlainText
            text: PickTexts.savingPercent(root.saving)
            font: root.funky ? Theme.figtreeFixed(15, FigtreeWeight.Bold, true)
                             : root.theme.mono(15, ThemeWeight.Semibold, TextStyle.Body)
            color: root.funky ? root.theme.felt.ink : root.theme.mini.accent
        }

        PlainButton {
            id: pickButton
            objectName: "pickButton"
            Layout.alignment: Qt.AlignVCenter | Qt.AlignRight
            implicitWidth: 44
            implicitHeight: 44
            text: root.picked ? "Picked" : "Not picked"
            Accessible.role: Accessible.Button
            Accessible.selectable: true
            Accessible.selected: root.picked
            onClicked: root.toggle()

            contentItem: Item {
                PickControl {
                    id: mark
                    objectName: "mark"
                    anchors.centerIn: parent
                    theme: root.theme
                    picked: root.picked
                    size: 28
                    delay: root.cascading ? Math.min(root.cascade, 0.6) : 0
                }
            }
        }
    }
}
