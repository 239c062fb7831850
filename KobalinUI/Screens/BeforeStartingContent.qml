import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// What the before-starting sheet holds: how many videos the batch takes, the quality (each row
// says what it frees), the speed, shrinking 4K videos (only when some video is bigger than
// 1080p), what happens to the originals, a five-second comparison and Start. Every choice edits
// the app model's sheet settings; every figure comes from the sheet's videos. Start starts the
// batch once per showing of the sheet: a second click or a repeated key does nothing more.
//
// items, settings, figures, copy and presented follow the app model unless a caller hands in
// others (the gallery does); the choices always write the app model.
ColumnLayout {
    id: root

    property appTheme theme: Theme.current
    property bool reduceMotion: Theme.reduceMotion

    property var items: AppModel.sheetItems
    property var settings: AppModel.sheetSettings
    // freeable(quality, shrink4K) and hasBigVideos, as the app model's sheetFigures.
    property var figures: AppModel.sheetFigures
    property var copy: AppModel.copy
    // Whether the sheet shows; each new showing lets Start start again.
    property bool presented: AppModel.showSheet

    readonly property int count: items ? items.length : 0
    readonly property var qualities: [
        { title: "Looks the same", value: "looksTheSame" },
        { title: "Smaller", value: "smaller" },
        { title: "Smallest", value: "smallest" },
    ]
    readonly property int selectedIndex: Math.max(0, qualities.findIndex(q => q.value === settings.quality))
    readonly property double startFigure: figures.freeable(settings.quality)
    readonly property double moreFigure: SheetRules.moreFreed(figures.freeable(settings.quality, true),
                                                              figures.freeable(settings.quality, false))
    // Whether Start was pressed since the sheet last showed.
    property bool started: false
    // True while a tap on a quality row moves the mark and the patch to the row.
    property bool movingQuality: false
    property real moveClock: 0

    onPresentedChanged: if (presented) started = false

    function setSetting(name, value) {
        const settings = AppModel.sheetSettings
        settings[name] = value
        AppModel.sheetSettings = settings
    }

    // The mark and the patch move along until the move ends (the rows settle their heights
    // after the choice, which the move takes in as it goes).
    function chooseQuality(quality) {
        if (quality !== root.settings.quality) {
            root.movingQuality = true
            moveWindow.restart()
            root.setSetting("quality", quality)
        }
        Haptics.selection()
    }

    function compareFirst() {
        if (root.count > 0)
            AppModel.openCompareKey(root.items[0].key, true)
    }

    function start() {
        if (root.started || root.count === 0)
            return
        root.started = true
        AppModel.start()
    }

    // How long a tap's move lasts, on the animation clock.
    NumberAnimation {
        id: moveWindow
        target: root
        property: "moveClock"
        from: 0
        to: 1
        duration: qualityBlock.moving.milliseconds
        onFinished: root.movingQuality = false
    }

    spacing: 0

    TT {
        objectName: "title"
        Layout.fillWidth: true
        theme: root.theme
        text: SheetRules.convertTitle(root.count)
        size: 22
        weight: root.theme.isFunky ? ThemeWeight.Bold : ThemeWeight.Semibold
        textStyle: TextStyle.Title2
        wrapMode: RunText.WordWrap
        Accessible.role: Accessible.Heading
    }

    SectionLabel { theme: root.theme; text: "Quality"; Layout.topMargin: 16 }

    Item {
        id: qualityBlock
        objectName: "qualities"
        Layout.fillWidth: true
        Layout.topMargin: 6
        implicitHeight: rows.implicitHeight

        // Rows made so far. A sheet made in the background gets its rows after the repeater's count
        // changed, so the chosen row is looked up again as each row comes.
        property int rowsMade: 0
        readonly property QualityRow selectedRow: qualityBlock.rowsMade > root.selectedIndex
                                                  ? repeater.itemAt(root.selectedIndex) as QualityRow : null
        readonly property motionAnimation moving: root.reduceMotion ? Motion.fade : Motion.felt

        // Funky: the chosen row's felt patch, behind the rows.
        Item {
            id: patch
            objectName: "patch"
            visible: root.theme.isFunky && qualityBlock.selectedRow !== null
            width: parent.width
            y: qualityBlock.selectedRow ? qualityBlock.selectedRow.y : 0
            height: qualityBlock.selectedRow ? qualityBlock.selectedRow.height : 0
            Behavior on y {
                enabled: root.movingQuality
                NumberAnimation { duration: qualityBlock.moving.milliseconds; easing: qualityBlock.moving.easing }
            }
            Behavior on height {
                enabled: root.movingQuality
                NumberAnimation { duration: qualityBlock.moving.milliseconds; easing: qualityBlock.moving.easing }
            }
            FeltSurface {
                anchors.fill: parent
                theme: root.theme
                color: root.theme.felt.sage
                shape: FeltShape.RoundedRect
                radius: 12
            }
            StitchOutline {
                anchors.fill: parent
                theme: root.theme
                radius: 9
                inset: 5
                color: root.theme.felt.threadCream
                lineWidth: 2
                progress: 1
            }
        }

        Column {
            id: rows
            width: parent.width
            Repeater {
                id: repeater
                model: root.qualities
                onItemAdded: qualityBlock.rowsMade += 1
                onItemRemoved: qualityBlock.rowsMade -= 1
                QualityRow {
                    required property var modelData
                    objectName: "quality_" + modelData.value
                    width: rows.width
                    theme: root.theme
                    title: modelData.title
                    selected: root.settings.quality === modelData.value
                    figure: root.figures.freeable(modelData.value)
                    onClicked: root.chooseQuality(modelData.value)
                }
            }
        }

        // Funky: the sewn button in the chosen row's ring, over the rows.
        SewnButton {
            id: markButton
            objectName: "markButton"
            visible: root.theme.isFunky && qualityBlock.selectedRow !== null
            theme: root.theme
            size: 30
            threadProgress: 1
            x: qualityBlock.selectedRow ? qualityBlock.selectedRow.markCentre.x - width / 2 : 0
            y: qualityBlock.selectedRow ? qualityBlock.selectedRow.y + qualityBlock.selectedRow.markCentre.y - height / 2 : 0
            Behavior on y {
                enabled: root.movingQuality
                NumberAnimation { duration: qualityBlock.moving.milliseconds; easing: qualityBlock.moving.easing }
            }
        }
    }

    StitchLine {
        visible: root.theme.isFunky
        Layout.fillWidth: true
        Layout.topMargin: 6
        Layout.bottomMargin: 2
        theme: root.theme
        color: root.theme.felt.threadCoral
        progress: 1
    }

    SectionLabel { theme: root.theme; text: "Speed"; Layout.topMargin: root.theme.isFunky ? 10 : 16 }

    SpeedChoice {
        id: speedChoice
        objectName: "speedChoice"
        Layout.fillWidth: true
        Layout.topMargin: 2
        theme: root.theme
        onSpeedChanged: if (speed !== root.settings.speed) root.setSetting("speed", speed)
    }
    Binding { target: speedChoice; property: "speed"; value: root.settings.speed }

    StitchLine {
        objectName: "speedStitch"
        visible: root.theme.isFunky
        Layout.fillWidth: true
        Layout.topMargin: 8
        theme: root.theme
        color: root.theme.felt.threadCoral
        progress: 1
    }

    Item {
        id: shrinkRow
        objectName: "shrinkRow"
        visible: root.figures.hasBigVideos
        Layout.fillWidth: true
        Layout.minimumHeight: 62
        implicitHeight: Math.max(62, shrinkToggle.implicitHeight)

        ThemedToggle {
            id: shrinkToggle
            objectName: "shrinkToggle"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            theme: root.theme
            // Its name: the two lines of the label.
            text: "Shrink 4K to 1080p, " + SheetRules.freesAboutMore(root.moreFigure)
            onToggled: if (checked !== root.settings.shrink4K) root.setSetting("shrink4K", checked)
            label: ColumnLayout {
                spacing: 2
                TT {
                    objectName: "shrinkTitle"
                    Layout.fillWidth: true
                    theme: root.theme
                    text: "Shrink 4K to 1080p"
                    size: 16
                    weight: root.theme.isFunky ? ThemeWeight.Semibold : ThemeWeight.Medium
                    textStyle: TextStyle.Body
                    plain: true
                    wrapMode: RunText.WordWrap
                    Accessible.ignored: true
                }
                TT {
                    objectName: "shrinkMore"
                    Layout.fillWidth: true
                    theme: root.theme
                    text: SheetRules.freesAboutMore(root.moreFigure)
                    size: 13
                    weight: ThemeWeight.Regular
                    textStyle: TextStyle.Body
                    muted: true
                    wrapMode: RunText.WordWrap
                    Accessible.ignored: true
                }
            }
        }
        Binding { target: shrinkToggle; property: "checked"; value: root.settings.shrink4K }

        ThemedDivider {
            visible: !root.theme.isFunky
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            theme: root.theme
        }
    }

    StitchLine {
        objectName: "originalsStitch"
        visible: root.theme.isFunky
        Layout.fillWidth: true
        Layout.topMargin: 4
        theme: root.theme
        color: root.theme.felt.threadCoral
        progress: 1
    }

    OriginalsRow {
        id: originalsRow
        objectName: "originalsRow"
        Layout.fillWidth: true
        theme: root.theme
        copy: root.copy
        onOriginalsChanged: if (originals !== root.settings.originals) root.setSetting("originals", originals)
    }
    Binding { target: originalsRow; property: "originals"; value: root.settings.originals }

    QuietButton {
        objectName: "compare"
        Layout.topMargin: 6
        theme: root.theme
        title: "Compare 5 seconds first"
        bordered: true
        onClicked: root.compareFirst()
    }

    PrimaryButton {
        objectName: "start"
        Layout.topMargin: 10
        theme: root.theme
        title: SheetRules.startTitle(root.startFigure)
        rollsTitle: true
        onClicked: root.start()
    }
}
