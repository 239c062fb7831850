import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// What happens to the originals: a header with the current choice and, where the layout lets
// the person choose, a chevron that unfolds the two choices; picking one writes `originals` (an
// OriginalsChoice raw value) and folds the list. Where there is no choice the header only says
// what will happen. Starts folded.
//
//   OriginalsRow { originals: settings.originals; onOriginalsChanged: settings.originals = originals }
ColumnLayout {
    id: root

    property appTheme theme: Theme.current
    // The layout's texts: originalsTrash, originalsDelete and canChooseOriginals.
    property var copy: AppModel.copy
    property string originals: "trash"
    property bool open: false

    readonly property bool canChoose: copy ? copy.canChooseOriginals === true : false
    readonly property var choices: ["trash", "deleteAfterCheck"]

    // 0 folded … 1 unfolded, on the row's spring.
    property real reveal: open ? 1 : 0
    readonly property real shown: Math.max(0, Math.min(1, reveal))
    property bool ready: false
    Component.onCompleted: ready = true
    Behavior on reveal {
        enabled: root.ready
        NumberAnimation {
            readonly property motionAnimation motion: Motion.spring(0.3, 0.85)
            duration: motion.milliseconds
            easing: motion.easing
        }
    }

    function textOf(choice) {
        if (!copy)
            return ""
        return choice === "deleteAfterCheck" ? copy.originalsDelete : copy.originalsTrash
    }

    function toggleOpen() {
        if (root.canChoose)
            root.open = !root.open
    }

    function pick(choice) {
        root.originals = choice
        root.open = false
    }

    spacing: 0

    PlainButton {
        id: header
        objectName: "header"
        Layout.fillWidth: true
        text: "Originals, " + root.textOf(root.originals)
        implicitHeight: Math.max(52, implicitContentHeight)
        Accessible.description: root.canChoose ? "Shows the choices" : ""
        onClicked: root.toggleOpen()

        contentItem: RowLayout {
            spacing: 8
            TT {
                objectName: "title"
                theme: root.theme
                text: "Originals"
                size: 16
                weight: root.theme.isFunky ? ThemeWeight.Semibold : ThemeWeight.Medium
                textStyle: TextStyle.Body
                wrapMode: RunText.NoWrap
                Accessible.ignored: true
            }
            Item {
                Layout.fillWidth: true
                Layout.minimumWidth: 8
            }
            TT {
                objectName: "current"
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                theme: root.theme
                text: root.textOf(root.originals)
                size: 15
                weight: ThemeWeight.Regular
                textStyle: TextStyle.Body
                muted: !root.theme.isFunky
                horizontalAlignment: RunText.AlignRight
                wrapMode: RunText.WordWrap
                Accessible.ignored: true
            }
            Item {
                objectName: "chevron"
                visible: root.canChoose
                implicitWidth: root.theme.isFunky ? felt.implicitWidth : mini.implicitWidth
                implicitHeight: root.theme.isFunky ? felt.implicitHeight : mini.implicitHeight
                rotation: 90 * root.reveal
                FeltIcon {
                    id: felt
                    visible: root.theme.isFunky
                    anchors.centerIn: parent
                    theme: root.theme
                    name: "chevron"
                    pointsLeft: false
                    size: 18
                }
                MiniIcon {
                    id: mini
                    visible: !root.theme.isFunky
                    anchors.centerIn: parent
                    theme: root.theme
                    name: "chevron"
                    pointsRight: true
                    color: root.theme.mini.muted
                }
            }
        }
    }

    // The choices come in from above, fading in, as the list unfolds.
    Item {
        objectName: "choices"
        Layout.fillWidth: true
        implicitHeight: list.implicitHeight * root.shown
        visible: root.shown > 0
        clip: true

        Column {
            id: list
            x: 4
            y: -(1 - root.shown) * implicitHeight
            width: parent.width - 4
            bottomPadding: 6
            opacity: root.shown

            Repeater {
                model: root.choices
                PlainButton {
                    id: option
                    required property string modelData
                    objectName: "choice_" + modelData
                    width: list.width
                    text: root.textOf(modelData)
                    implicitHeight: Math.max(44, implicitContentHeight)
                    Accessible.selectable: true
                    Accessible.selected: root.originals === modelData
                    onClicked: root.pick(modelData)

                    contentItem: RowLayout {
                        spacing: 12
                        PickControl {
                            objectName: "mark"
                            theme: root.theme
                            picked: root.originals === option.modelData
                            delay: 0
                            size: 24
                        }
                        TT {
                            Layout.fillWidth: true
                            theme: root.theme
                            text: option.text
                            size: 15
                            weight: ThemeWeight.Regular
                            textStyle: TextStyle.Body
                            wrapMode: RunText.WordWrap
                            Accessible.ignored: true
                        }
                    }
                }
            }
        }
    }
}
