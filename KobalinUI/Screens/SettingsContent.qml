pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// The settings: the look, the defaults the before-starting sheet starts from, the heat level that
// pauses a batch, privacy, the version and the maker's pages. Every change goes straight into the
// app model, which saves it; there is nothing to confirm.
ColumnLayout {
    id: root

    property appTheme theme: Theme.current
    readonly property string version: Qt.application.version !== "" ? Qt.application.version : "1.1.0"
    readonly property var links: [
        { title: qsTr("Website"), page: SystemLinks.Website },
        { title: qsTr("Privacy policy"), page: SystemLinks.PrivacyPolicy },
        { title: qsTr("Support"), page: SystemLinks.Support },
    ]

    // Emitted with the SystemLinks page as a link opens it.
    signal linkOpened(int page)

    function heatDetail(heat) {
        const device = AppModel.copy.device
        switch (heat) {
        case "early": return "Pauses as soon as the " + device + " gets warm. Coolest, slowest."
        case "late": return "Pauses only when the " + device + " gets hot. Fastest."
        default: return "Pauses when the " + device + " stays warm for a minute."
        }
    }

    // Writes one field of the defaults; the model saves the whole value.
    function setDefault(name, value) {
        const settings = AppModel.defaults
        settings[name] = value
        AppModel.defaults = settings
    }

    function openLink(page) {
        root.linkOpened(page)
        SystemLinks.openWebPage(page)
    }

    spacing: 0

    TT {
        objectName: "heading"
        theme: root.theme
        text: "Settings"
        size: 22
        weight: root.theme.isFunky ? ThemeWeight.Bold : ThemeWeight.Semibold
        textStyle: TextStyle.Title2
        Accessible.role: Accessible.Heading
    }

    SectionLabel { theme: root.theme; text: "Theme"; Layout.topMargin: 18 }
    ChoiceSlots {
        objectName: "themeChoices"
        Layout.topMargin: 4
        theme: root.theme
        choices: [{ title: "Minimal", value: ThemeKind.Minimal }, { title: "Funky", value: ThemeKind.Funky }]
        current: AppModel.theme
        // setTheme plays the haptic.
        onChosen: value => AppModel.setTheme(value)
    }

    SectionLabel { theme: root.theme; text: "Default quality"; Layout.topMargin: 18 }
    ChoiceSlots {
        objectName: "qualityChoices"
        Layout.topMargin: 4
        theme: root.theme
        choices: [{ title: "Looks the same", value: "looksTheSame" }, { title: "Smaller", value: "smaller" },
                  { title: "Smallest", value: "smallest" }]
        current: AppModel.defaults.quality
        onChosen: value => root.setDefault("quality", value)
    }

    SectionLabel { theme: root.theme; text: "Speed"; Layout.topMargin: 18 }
    SpeedChoice {
        id: speedChoice
        objectName: "speedChoice"
        Layout.topMargin: 2
        Layout.fillWidth: true
        theme: root.theme
        onSpeedChanged: if (speed !== AppModel.defaults.speed) root.setDefault("speed", speed)
    }
    Binding { target: speedChoice; property: "speed"; value: AppModel.defaults.speed }

    ThemedDivider { theme: root.theme; Layout.topMargin: 8; Layout.bottomMargin: 8 }

    // The shrink toggle; its label keeps "4K" and "1080p" in the label's own font.
    ThemedToggle {
        id: shrinkToggle
        objectName: "shrinkToggle"
        Layout.fillWidth: true
        Layout.minimumHeight: 50
        theme: root.theme
        text: "Shrink 4K to 1080p by default"
        labelSize: 16
        labelWeight: ThemeWeight.Medium
        labelPlain: true
        feltLabel: TT {
            objectName: "shrinkLabel"
            theme: root.theme
            text: "Shrink 4K to 1080p by default"
            size: 16
            weight: ThemeWeight.Semibold
            textStyle: TextStyle.Body
            plain: true
            wrapMode: Text.WordWrap
            Accessible.ignored: true
        }
        checked: AppModel.defaults.shrink4K
        onToggled: {
            root.setDefault("shrink4K", checked)
            checked = Qt.binding(() => AppModel.defaults.shrink4K)
        }
    }

    OriginalsRow {
        id: originalsRow
        objectName: "originalsRow"
        Layout.fillWidth: true
        theme: root.theme
        onOriginalsChanged: if (originals !== AppModel.defaults.originals) root.setDefault("originals", originals)
    }
    Binding { target: originalsRow; property: "originals"; value: AppModel.defaults.originals }

    ThemedDivider { theme: root.theme; Layout.topMargin: 8; Layout.bottomMargin: 8 }

    SectionLabel { theme: root.theme; text: "Pause when warm" }
    ChoiceSlots {
        objectName: "heatChoices"
        Layout.topMargin: 4
        theme: root.theme
        choices: [{ title: "Early", value: "early" }, { title: "Normal", value: "normal" }, { title: "Late", value: "late" }]
        current: AppModel.defaults.heat
        onChosen: value => root.setDefault("heat", value)
    }
    TT {
        objectName: "heatDetail"
        Layout.topMargin: 4
        Layout.fillWidth: true
        theme: root.theme
        text: root.heatDetail(AppModel.defaults.heat)
        size: 13
        weight: ThemeWeight.Regular
        textStyle: TextStyle.Body
        muted: true
        wrapMode: Text.WordWrap
    }

    ThemedDivider { theme: root.theme; Layout.topMargin: 8; Layout.bottomMargin: 8 }

    SectionLabel { theme: root.theme; text: "About" }
    TT {
        objectName: "privacy"
        Layout.topMargin: 6
        Layout.fillWidth: true
        theme: root.theme
        text: "Privacy: everything happens on this " + AppModel.copy.device + ". Nothing is uploaded."
        size: 15
        weight: ThemeWeight.Regular
        textStyle: TextStyle.Body
        wrapMode: Text.WordWrap
    }

    RowLayout {
        objectName: "links"
        Layout.alignment: Qt.AlignHCenter
        Layout.minimumHeight: 44
        spacing: 16
        Repeater {
            model: root.links
            Text {
                id: link
                required property var modelData
                text: modelData.title
                textFormat: Text.PlainText
                font.family: root.theme.isFunky ? "Figtree" : "Rubik"
                font.weight: Font.DemiBold
                font.pixelSize: 14
                color: root.theme.isFunky ? root.theme.ink : root.theme.accent
                Accessible.role: Accessible.Link
                Accessible.name: text
                Accessible.onPressAction: root.openLink(link.modelData.page)
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -8
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.openLink(link.modelData.page)
                }
            }
        }
    }

    TT {
        objectName: "version"
        Layout.alignment: Qt.AlignHCenter
        theme: root.theme
        text: "Version " + root.version
        size: 13
        weight: ThemeWeight.Regular
        textStyle: TextStyle.Footnote
        muted: true
    }
}
