import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// Tells that some videos were kept with their originals untouched, with a "Why?" link that
// runs `why`. Minimal: the count in a 22-point soft circle beside the title, the message and
// the link, between two hairlines across the width, 16 of room above. Funky: the title, the
// message and the link on a butter felt patch, the link underlined with a short dashed thread;
// no count. The message wraps onto as many lines as it needs.
Item {
    id: root

    property appTheme theme: Theme.current
    property int count: 0
    property string title
    property string message
    signal why()

    readonly property Item whyButton: theme.isFunky ? funkyWhy : minimalWhy
    readonly property Item badge: badge
    readonly property Item titleItem: theme.isFunky ? funkyTitle : minimalTitle
    readonly property Item messageItem: theme.isFunky ? funkyMessage : minimalMessage

    Layout.fillWidth: true
    implicitWidth: theme.isFunky ? patch.implicitWidth : minimal.implicitWidth
    implicitHeight: theme.isFunky ? patch.implicitHeight : minimal.implicitHeight

    Item {
        id: minimal
        visible: !root.theme.isFunky
        width: root.width
        implicitWidth: row.implicitWidth
        implicitHeight: 16 + row.implicitHeight

        RowLayout {
            id: row
            y: 16
            width: parent.width
            spacing: 12

            Item {
                id: badge
                objectName: "badge"
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 1
                implicitWidth: 22
                implicitHeight: 22
                Rectangle {
                    anchors.fill: parent
                    radius: 11
                    color: root.theme.mini.soft(Tint.Done)
                }
                Text {
                    objectName: "count"
                    anchors.centerIn: parent
                    text: root.count.toString()
                    textFormat: Text.PlainText
                    font: root.theme.mono(12, ThemeWeight.Semibold, TextStyle.Body)
                    color: root.theme.mini.accent
                }
            }

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                spacing: 3
                TT {
                    id: minimalTitle
                    theme: root.theme
                    text: root.title
                    size: 15
                    weight: ThemeWeight.Semibold
                    Layout.fillWidth: true
                }
                TT {
                    id: minimalMessage
                    theme: root.theme
                    text: root.message
                    size: 15
                    muted: true
                    Layout.fillWidth: true
                }
                PlainButton {
                    id: minimalWhy
                    text: "Why?"
                    implicitHeight: Math.max(44, implicitContentHeight)
                    onClicked: root.why()
                    contentItem: TT {
                        theme: root.theme
                        text: "Why?"
                        size: 15
                        weight: ThemeWeight.Semibold
                        plain: true
                        verticalAlignment: RunText.AlignVCenter
                        color: root.theme.mini.accent
                        Accessible.ignored: true
                    }
                }
            }
        }

        Rectangle {
            objectName: "topHairline"
            width: parent.width
            height: 1
            color: root.theme.hairline
        }
        Rectangle {
            objectName: "bottomHairline"
            y: parent.height - 1
            width: parent.width
            height: 1
            color: root.theme.hairline
        }
    }

    Patch {
        id: patch
        visible: root.theme.isFunky
        width: root.width
        theme: root.theme
        color: root.theme.felt.butter

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            TT {
                id: funkyTitle
                theme: root.theme
                text: root.title
                size: 16
                weight: ThemeWeight.Bold
                Layout.fillWidth: true
            }
            TT {
                id: funkyMessage
                theme: root.theme
                text: root.message
                size: 14
                lineSpacing: 2
                Layout.fillWidth: true
            }
            PlainButton {
                id: funkyWhy
                text: "Why?"
                Layout.topMargin: 6
                implicitHeight: Math.max(44, implicitContentHeight)
                onClicked: root.why()
                contentItem: Item {
                    implicitWidth: whyText.implicitWidth
                    implicitHeight: whyText.implicitHeight + 4
                    TT {
                        id: whyText
                        anchors.verticalCenter: parent.verticalCenter
                        theme: root.theme
                        text: "Why?"
                        size: 15
                        weight: ThemeWeight.Bold
                        plain: true
                        color: root.theme.felt.ink
                        Accessible.ignored: true
                    }
                    // Four points of thread, three of gap, under the middle of the text.
                    Item {
                        objectName: "thread"
                        x: (whyText.width - width) / 2
                        y: whyText.y + whyText.height + 2 - height
                        width: 40
                        height: 2
                        Repeater {
                            model: 6
                            Rectangle {
                                required property int index
                                x: index * 7
                                y: -1
                                width: 4
                                height: 2
                                color: root.theme.felt.string
                            }
                        }
                    }
                }
            }
        }
    }
}
