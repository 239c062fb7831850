import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Kobalin.UI

// The "Look in" panel of the home column: the photo-library switch with its access line, one row
// per saved folder with its remove control, the add-folder button with chips for the standard
// folders not yet added, and a progress line while a rescan runs. Everything comes from `sources`
// (the sources model the application fills, which takes the panel's requests) and `model` (the app
// model); the panel keeps nothing of its own.
ColumnLayout {
    id: root

    required property SourcesModel sources
    // None: no rescan line.
    property var model: null
    property appTheme theme: Theme.current

    readonly property bool funky: theme.isFunky
    readonly property int strong: funky ? ThemeWeight.Semibold : ThemeWeight.Medium
    readonly property var suggestions: [
        { label: "Movies", folder: "movies" },
        { label: "Downloads", folder: "downloads" },
        { label: "Desktop", folder: "desktop" },
    ]
    // Read with the folders, so the chips follow every change of the list.
    readonly property var quickAdd: {
        root.sources.folders
        root.sources.standardFolders
        return suggestions.filter(s => !root.sources.hasFolder(s.folder))
    }

    spacing: 0

    ThemedDivider {
        theme: root.theme
        Layout.topMargin: 16
        Layout.bottomMargin: 10
    }

    TT {
        theme: root.theme
        text: "Look in"
        size: 15
        weight: root.strong
    }

    ColumnLayout {
        visible: !root.sources.demo
        spacing: 1
        Layout.fillWidth: true
        Layout.minimumHeight: 50

        ThemedToggle {
            objectName: "photosToggle"
            theme: root.theme
            text: "Photos library"
            Layout.fillWidth: true
            checked: root.sources.usePhotos
            onToggled: {
                root.sources.chooseUsePhotos(checked)
                checked = Qt.binding(() => root.sources.usePhotos)
            }
        }
        Loader {
            sourceComponent: {
                switch (root.sources.photosAccess) {
                case AppModelEnums.Access.NotDetermined: return allowAccess
                case AppModelEnums.Access.Denied: return openSettings
                default: return seeing
                }
            }
        }
    }

    Component {
        id: allowAccess
        PlainButton {
            id: allowAccessButton
            objectName: "allowAccess"
            text: "Allow access"
            onClicked: root.sources.requestPhotosAccess()
            contentItem: Text {
                text: allowAccessButton.text
                font: root.theme.font(14, ThemeWeight.Medium)
                color: root.theme.accent
                textFormat: Text.PlainText
                Accessible.ignored: true
            }
            // The felt look underlines the link with a dashed coral thread.
            StitchLine {
                visible: root.funky
                anchors.top: parent.contentItem.bottom
                width: parent.width
                height: 2
                color: root.theme.felt.threadCoral
            }
        }
    }
    Component {
        id: openSettings
        PlainButton {
            id: openSettingsButton
            objectName: "openSettings"
            text: "Not allowed · Open Settings"
            onClicked: SystemLinks.openSettings()
            contentItem: Text {
                text: openSettingsButton.text
                font: root.theme.font(14, ThemeWeight.Regular)
                color: root.theme.muted
                textFormat: Text.PlainText
                Accessible.ignored: true
            }
        }
    }
    Component {
        id: seeing
        TT {
            theme: root.theme
            size: 14
            muted: true
            text: root.sources.photosAccess === AppModelEnums.Access.Limited
                  ? "Seeing " + root.sources.visibleVideoCount + " of your videos"
                  : "All your videos"
        }
    }

    Repeater {
        model: root.sources.folders
        delegate: Item {
            id: row
            required property var modelData
            objectName: "folder:" + modelData.path
            Layout.fillWidth: true
            implicitHeight: Math.max(46, line.implicitHeight)

            RowLayout {
                id: line
                anchors.fill: parent
                spacing: 10
                Column {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    spacing: 1
                    TT {
                        width: parent.width
                        theme: root.theme
                        text: row.modelData.name
                        size: 15
                        weight: root.strong
                        plain: true
                        elide: RunText.ElideRight
                    }
                    Text {
                        width: parent.width
                        text: row.modelData.shown
                        font: root.theme.font(12, ThemeWeight.Regular)
                        color: root.theme.muted
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                    }
                }
                Item { Layout.minimumWidth: 8; Layout.preferredWidth: 8 }
                Loader {
                    Layout.alignment: Qt.AlignVCenter
                    sourceComponent: root.funky ? feltRemove : plainRemove
                    property var folder: row.modelData
                }
            }
            Rectangle {
                visible: !root.funky
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: root.theme.hairline
            }
        }
    }

    Component {
        id: plainRemove
        PlainButton {
            objectName: "remove"
            text: "Remove " + folder.name
            implicitHeight: Math.max(44, implicitContentHeight)
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: "Stop looking in " + folder.name
            onClicked: root.sources.removeFolder(folder.path)
            contentItem: Text {
                text: "Remove"
                font: root.theme.font(13, ThemeWeight.Medium)
                color: root.theme.mini.accent
                verticalAlignment: Text.AlignVCenter
                Accessible.ignored: true
            }
        }
    }
    Component {
        id: feltRemove
        RoundFeltButton {
            objectName: "remove"
            theme: root.theme
            text: "Remove " + folder.name
            color: root.theme.felt.cream
            threadColor: root.theme.felt.ink2
            scale: 0.8 * (down ? 0.94 : 1)
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: "Stop looking in " + folder.name
            onClicked: root.sources.removeFolder(folder.path)
            contentItem: Item {
                FeltIcon { anchors.centerIn: parent; name: "close"; theme: root.theme; scale: 0.8 }
            }
        }
    }

    TT {
        visible: root.sources.demo
        theme: root.theme
        text: "Demo videos"
        size: 15
        weight: root.strong
        verticalAlignment: RunText.AlignVCenter
        Layout.minimumHeight: 46
    }

    FlowLayout {
        objectName: "addRow"
        Layout.fillWidth: true
        Layout.topMargin: 4
        spacing: root.funky ? 8 : 4
        rowSpacing: 4

        Loader {
            sourceComponent: root.funky ? feltAdd : plainAdd
        }
        Repeater {
            model: root.quickAdd
            delegate: Loader {
                required property var modelData
                sourceComponent: root.funky ? feltChip : plainChip
                property var suggestion: modelData
            }
        }
    }

    Component {
        id: plainAdd
        PlainButton {
            id: addButton
            objectName: "addFolder"
            text: "Add folder…"
            rightPadding: 10
            implicitHeight: Math.max(44, implicitContentHeight)
            onClicked: root.sources.addFolderWithPanel("")
            contentItem: Text {
                text: addButton.text
                font: root.theme.font(15, ThemeWeight.Semibold)
                color: root.theme.mini.accent
                verticalAlignment: Text.AlignVCenter
                Accessible.ignored: true
            }
        }
    }
    Component {
        id: feltAdd
        ChipStyle {
            objectName: "addFolder"
            theme: root.theme
            text: "Add folder"
            color: root.theme.felt.butter
            onClicked: root.sources.addFolderWithPanel("")
            label: Row {
                spacing: 6
                FeltIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "plus"
                    theme: root.theme
                    scale: 0.8
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Add folder"
                    font: Theme.textRole(TextRole.Chip)
                    color: root.theme.felt.ink
                    Accessible.ignored: true
                }
            }
        }
    }
    Component {
        id: plainChip
        PlainButton {
            id: chipButton
            objectName: "suggest:" + suggestion.folder
            text: "+ " + suggestion.label
            leftPadding: 6
            rightPadding: 6
            implicitHeight: Math.max(44, implicitContentHeight)
            onClicked: root.sources.addFolderWithPanel(suggestion.folder)
            contentItem: Text {
                text: chipButton.text
                font: root.theme.font(15, ThemeWeight.Regular)
                color: root.theme.muted
                verticalAlignment: Text.AlignVCenter
                Accessible.ignored: true
            }
        }
    }
    Component {
        id: feltChip
        ChipStyle {
            objectName: "suggest:" + suggestion.folder
            theme: root.theme
            text: suggestion.label
            onClicked: root.sources.addFolderWithPanel(suggestion.folder)
        }
    }

    RowLayout {
        objectName: "rescan"
        // Only a rescan: the first scan, with nothing listed yet, shows its progress elsewhere.
        visible: root.model !== null && root.model.scanState === AppModelEnums.ScanState.Scanning
                 && root.model.allItems.length > 0
        Layout.topMargin: 6
        spacing: 8
        BusyIndicator {
            visible: !root.funky
            running: visible
            implicitWidth: 16
            implicitHeight: 16
        }
        Loader {
            visible: root.funky
            Layout.preferredWidth: 90
            Layout.preferredHeight: item ? (item as Item).implicitHeight : 0
            active: root.funky
            sourceComponent: ScanningStitch {}
        }
        TT {
            theme: root.theme
            text: "Looking at your videos… " + (root.model ? root.model.scanFound : 0)
            size: 14
            muted: true
        }
    }
}
