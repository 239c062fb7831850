import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Kobalin.UI

// The original and the sample of the chosen quality one over the other, split by a line the
// person drags; the stretch loops, zooms to 2× or 4× and pans; the three qualities with the
// estimated size of the whole video. `used` hands back the quality shown.
ColumnLayout {
    id: root

    property var item
    property bool fromSheet: false
    property appTheme theme: Theme.current

    signal used(string quality)
    signal back()

    property real split: 0.5
    property real zoom: 1
    property size pan: Qt.size(0, 0)
    property size panStart: Qt.size(0, 0)
    property real scrub: 0
    property bool playing: true
    property bool scrubbing: false
    readonly property var zoomLevels: [1, 2, 4]
    readonly property bool hasSample: compare.clips[compare.quality] !== undefined
    readonly property bool playable: hasSample && compare.original !== ""
    readonly property real clipLength: compare.clipSeconds
    readonly property real offset: compare.clipOffset[compare.quality] !== undefined ? compare.clipOffset[compare.quality] : 0
    readonly property color ink: theme.isFunky ? theme.felt.ink : theme.mini.ink
    readonly property color knobFill: theme.isFunky ? theme.felt.cream : (theme.dark ? "#151C17" : "#F1EEE8")

    spacing: 0

    CompareModel { id: compare }

    // A smaller zoom leaves less room to pan: keep the pictures over the whole area.
    onZoomChanged: {
        pan = compare.clampedPan(pan, Qt.size(area.width, area.height), zoom)
        panStart = compare.clampedPan(panStart, Qt.size(area.width, area.height), zoom)
    }

    // The one clock both pictures follow; the original's time leads.
    property real lastTick: 0
    Timer {
        id: ticker
        interval: 50
        repeat: true
        running: root.playable
        onTriggered: {
            const now = Date.now()
            const elapsed = root.lastTick > 0 ? (now - root.lastTick) / 1000 : 0
            root.lastTick = now
            if (!root.playing || root.scrubbing)
                return
            const t = root.scrub + elapsed
            if (t >= root.clipLength || t < -0.5)
                root.scrub = 0
            else
                root.scrub = Math.max(t, 0)
        }
    }

    function play(reset) {
        if (!playable)
            return
        if (reset)
            scrub = 0
        lastTick = 0
    }

    Component.onCompleted: {
        if (item)
            compare.begin(item, fromSheet, AppModel)
    }
    Component.onDestruction: compare.cleanup()
    Connections {
        target: compare
        function onClipsChanged() { root.play(true) }
        function onFinished() { root.play(true) }
    }

    TopBar {
        Layout.fillWidth: true
        theme: root.theme
        title: "Compare"
        leading: Component {
            IconButton { theme: root.theme; kind: IconButton.Back; onClicked: root.back() }
        }
    }

    TT {
        Layout.fillWidth: true
        theme: root.theme
        plain: true
        muted: true
        size: 14
        text: root.item ? compare.subtitle(root.item) : ""
    }

    // ---- Video area
    Rectangle {
        id: area
        objectName: "compareVideo"
        Layout.fillWidth: true
        Layout.topMargin: 10
        Layout.preferredHeight: Math.max(220, width * 9 / 16)
        radius: root.theme.isFunky ? 14 : 16
        color: "black"
        clip: true

        Item {
            id: content
            width: area.width
            height: area.height
            transform: [
                Scale { origin.x: area.width / 2; origin.y: area.height / 2; xScale: root.zoom; yScale: root.zoom },
                Translate { x: root.pan.width; y: root.pan.height }
            ]
            ClipView {
                objectName: "originalView"
                anchors.fill: parent
                source: root.playable ? compare.original : ""
                time: compare.start + root.scrub
            }
            Item {
                width: parent.width * root.split
                height: parent.height
                clip: true
                ClipView {
                    objectName: "hevcView"
                    width: content.width
                    height: content.height
                    source: root.playable ? compare.clips[compare.quality] : ""
                    time: root.scrub + root.offset
                }
            }
        }

        Column {
            visible: !root.hasSample
            anchors.centerIn: parent
            anchors.verticalCenterOffset: 46
            width: parent.width
            spacing: 10
            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: compare.error === ""
                running: visible
                palette.dark: "white"
            }
            Text {
                width: parent.width
                leftPadding: 20
                rightPadding: 20
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                color: "white"
                font: root.theme.font(14, ThemeWeight.Regular)
                text: compare.error !== "" ? compare.error : "Making 5-second samples\u2026"
            }
        }

        PinchHandler {
            target: null
            minimumScale: 1
            maximumScale: 4
            property real startZoom: 1
            onActiveChanged: {
                if (active)
                    return
                const best = compare.snappedZoom(root.zoom)
                root.zoom = best
                if (best === 1) {
                    root.pan = Qt.size(0, 0)
                    root.panStart = Qt.size(0, 0)
                }
            }
            onActiveScaleChanged: root.zoom = Math.min(4, Math.max(1, activeScale))
        }
        DragHandler {
            target: null
            dragThreshold: 10
            onTranslationChanged: {
                if (root.zoom <= 1)
                    return
                root.pan = compare.clampedPan(Qt.size(root.panStart.width + translation.x,
                                                      root.panStart.height + translation.y),
                                              Qt.size(area.width, area.height), root.zoom)
            }
            onActiveChanged: if (!active) root.panStart = root.pan
        }

        // The split line over the unscaled area.
        Item {
            id: splitLine
            objectName: "splitLine"
            width: 44
            height: area.height
            x: area.width * root.split - 22
            Accessible.role: Accessible.Slider
            Accessible.name: "Split line"
            Accessible.onIncreaseAction: root.split = Math.min(root.split + 0.1, 1)
            Accessible.onDecreaseAction: root.split = Math.max(root.split - 0.1, 0)
            Rectangle { anchors.horizontalCenter: parent.horizontalCenter; width: 2; height: parent.height; color: "white" }
            Rectangle {
                anchors.centerIn: parent
                width: 40
                height: 40
                radius: 20
                color: root.knobFill
                SVGShape {
                    anchors.centerIn: parent
                    width: 20
                    height: 18
                    path: "M2 7 H14 M5 4 L2 7 L5 10 M22 15 H10 M19 12 L22 15 L19 18"
                    viewBox: Qt.rect(0, 0, 24, 22)
                    strokeColor: root.ink
                    strokeWidth: 2
                    capStyle: Qt.RoundCap
                    joinStyle: Qt.RoundJoin
                }
            }
            DragHandler {
                target: null
                dragThreshold: 0
                onCentroidChanged: {
                    if (!active)
                        return
                    const p = splitLine.mapToItem(area, centroid.position.x, 0)
                    root.split = compare.splitAt(p.x, area.width)
                }
            }
        }

        Repeater {
            model: [{ text: "HEVC", right: false },
                    { text: "Original \u00B7 " + compare.bytesText(root.item ? root.item.fileBytes : 0), right: true }]
            Rectangle {
                required property var modelData
                x: modelData.right ? area.width - width - 10 : 10
                y: 10
                width: tagText.implicitWidth + 16
                height: tagText.implicitHeight + 10
                radius: 6
                color: root.theme.isFunky ? root.theme.felt.cream : Qt.rgba(root.knobFill.r, root.knobFill.g, root.knobFill.b, 0.92)
                Text {
                    id: tagText
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: modelData.text
                    color: root.ink
                    font: root.theme.font(12, ThemeWeight.Semibold)
                }
            }
        }
    }

    // ---- Scrubber
    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 8
        spacing: 10
        AbstractButton {
            objectName: "playButton"
            implicitWidth: 44
            implicitHeight: 44
            Accessible.name: root.playing ? "Pause" : "Play"
            contentItem: Item {
                MiniIcon {
                    anchors.centerIn: parent
                    name: root.playing ? "pause" : "play"
                    color: root.theme.isFunky ? root.theme.felt.ink : root.theme.mini.accent
                }
            }
            onClicked: {
                root.playing = !root.playing
                if (root.playing)
                    root.play(false)
            }
        }
        Slider {
            objectName: "frameSlider"
            Layout.fillWidth: true
            from: 0
            to: Math.max(root.clipLength, 0.1)
            value: root.scrub
            Accessible.name: "Frame"
            onMoved: {
                root.scrub = value
                root.playing = false
            }
            onPressedChanged: root.scrubbing = pressed
        }
        Text {
            Layout.preferredWidth: 48
            horizontalAlignment: Text.AlignRight
            textFormat: Text.PlainText
            text: root.scrub.toFixed(1) + " s"
            color: root.theme.isFunky ? root.theme.felt.ink2 : root.theme.mini.muted
            font: root.theme.mono(13, ThemeWeight.Medium)
        }
    }

    // ---- Zoom
    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 2
        SectionLabel { theme: root.theme; text: "Zoom" }
        Item { Layout.fillWidth: true }
        Row {
            spacing: root.theme.isFunky ? 6 : 0
            Repeater {
                model: root.zoomLevels
                AbstractButton {
                    required property int modelData
                    implicitWidth: 52
                    implicitHeight: 32
                    checked: root.zoom === modelData
                    Accessible.name: modelData === 1 ? "Fit" : modelData + "\u00D7"
                    contentItem: Text {
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: parent.Accessible.name
                        color: parent.checked ? root.theme.accent : root.ink
                        font: root.theme.font(14, parent.checked ? ThemeWeight.Semibold : ThemeWeight.Regular)
                    }
                    onClicked: {
                        root.zoom = modelData
                        if (modelData === 1) {
                            root.pan = Qt.size(0, 0)
                            root.panStart = Qt.size(0, 0)
                        }
                    }
                }
            }
        }
    }

    SectionLabel { Layout.topMargin: 8; theme: root.theme; text: "Quality" }

    Repeater {
        model: ["looksTheSame", "smaller", "smallest"]
        AbstractButton {
            id: row
            required property string modelData
            readonly property bool selected: compare.quality === modelData
            Layout.fillWidth: true
            implicitHeight: 44
            enabled: compare.clips[modelData] !== undefined
            Accessible.name: compare.qualityTitle(modelData)
            Accessible.selected: selected
            contentItem: RowLayout {
                spacing: 12
                Rectangle {
                    width: 24; height: 24; radius: 12
                    color: row.selected ? root.theme.accent : "transparent"
                    border.color: root.theme.hairline
                    border.width: row.selected ? 0 : 2
                }
                TT {
                    theme: root.theme
                    plain: true
                    size: 15
                    weight: row.selected ? ThemeWeight.Semibold : ThemeWeight.Regular
                    text: compare.qualityTitle(row.modelData)
                }
                Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                TT {
                    visible: compare.sizes[row.modelData] !== undefined
                    theme: root.theme
                    size: 15
                    weight: row.selected ? ThemeWeight.Semibold : ThemeWeight.Medium
                    color: row.selected && root.theme.isMinimal ? root.theme.mini.accent : root.ink
                    text: visible ? "about " + compare.bytesText(compare.sizes[row.modelData]) : ""
                }
                BusyIndicator {
                    visible: compare.sizes[row.modelData] === undefined
                    running: visible
                    implicitWidth: 20
                    implicitHeight: 20
                }
            }
            ThemedDivider {
                visible: root.theme.isMinimal
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
            }
            onClicked: {
                if (compare.quality !== modelData)
                    compare.quality = modelData
                root.play(false)
                Haptics.selection()
            }
        }
    }

    TT {
        Layout.fillWidth: true
        Layout.topMargin: 8
        theme: root.theme
        plain: true
        muted: true
        size: 13
        wrapMode: Text.Wrap
        text: "Sizes are for the whole video, from a 5-second sample. Drag the line to compare."
    }

    PrimaryButton {
        Layout.topMargin: 12
        Layout.bottomMargin: 16
        theme: root.theme
        title: root.fromSheet ? "Use \u201C" + compare.qualityTitle(compare.quality) + "\u201D" : "Convert this video"
        onClicked: root.used(compare.quality)
    }
}
