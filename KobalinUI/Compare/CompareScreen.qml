import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Kobalin.UI

// The original and the sample of the chosen quality one over the other, split by a line the
// person drags; the stretch loops, zooms to 2× or 4× and pans; the three qualities with the
// estimated size of the whole video. `used` hands back the quality shown.
ColumnLayout {
    id: root

    // The video compared; the samples start once it is set.
    property var item: null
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
    // Both pictures have their movies.
    property bool started: false
    readonly property var zoomLevels: [1, 2, 4]
    readonly property bool hasSample: compare.clips[compare.quality] !== undefined
    readonly property bool playable: hasSample && compare.original !== ""
    readonly property real clipLength: compare.clipSeconds
    readonly property real offset: compare.clipOffset[compare.quality] !== undefined ? compare.clipOffset[compare.quality] : 0
    readonly property color ink: theme.isFunky ? theme.felt.ink : theme.mini.ink
    readonly property color tagFill: theme.isFunky ? theme.felt.cream : theme.mini.bg(Tint.Plain)

    spacing: 0

    CompareModel { id: compare; objectName: "compareModel" }

    // ---- Start and end
    property bool begun: false
    function begin() {
        if (begun || !item)
            return
        begun = true
        compare.begin(item, fromSheet, AppModel)
    }
    // The video may also be set after the screen is made.
    onItemChanged: Qt.callLater(begin)
    Component.onCompleted: Qt.callLater(begin)
    Component.onDestruction: compare.cleanup()
    Connections {
        target: compare
        function onClipsChanged() {
            if (!root.started)
                root.play(true)
        }
        function onFinished() { root.play(true) }
    }

    // ---- Playback: one clock both pictures follow; the scrubber shows it every 0.05 s.
    PlaybackClock {
        id: clock
        length: root.clipLength
        running: root.started && root.playing && !root.scrubbing
    }
    Timer {
        id: ticker
        interval: 50
        repeat: true
        running: root.started
        onTriggered: {
            if (!root.playing || root.scrubbing)
                return
            const t = clock.position
            if (t >= root.clipLength || t < -0.5) {
                root.scrub = 0
                root.seek(0)
            } else {
                root.scrub = Math.max(t, 0)
            }
        }
    }

    function play(reset) {
        if (!playable)
            return
        started = true
        if (reset)
            scrub = 0
        seek(scrub)
    }
    function seek(x) { clock.position = x }
    function pause() { playing = false }

    // ---- Zoom
    // A smaller zoom leaves less room to pan: keep the pictures over the whole area.
    onZoomChanged: {
        pan = compare.clampedPan(pan, Qt.size(area.width, area.height), zoom)
        panStart = compare.clampedPan(panStart, Qt.size(area.width, area.height), zoom)
    }
    NumberAnimation {
        id: zoomTo
        target: root
        property: "zoom"
        readonly property motionAnimation motion: Motion.pick(Motion.felt, Theme.reduceMotion)
        duration: motion.milliseconds
        easing: motion.easing
    }
    function zoomAnimated(level) {
        zoomTo.stop()
        zoomTo.to = level
        zoomTo.start()
        if (level === 1) {
            pan = Qt.size(0, 0)
            panStart = Qt.size(0, 0)
        }
    }

    TopBar {
        objectName: "topBar"
        Layout.fillWidth: true
        theme: root.theme
        title: "Compare"
        leading: Component {
            IconButton { theme: root.theme; kind: IconButton.Back; onClicked: root.back() }
        }
    }

    TT {
        objectName: "subtitle"
        Layout.fillWidth: true
        theme: root.theme
        muted: true
        size: 14
        text: root.item ? compare.subtitle(root.item) : ""
    }

    // ---- Video area
    Item {
        id: area
        objectName: "compareVideo"
        Layout.fillWidth: true
        Layout.topMargin: 10
        // At least 220 high; it takes whatever height the screen is given beyond its other parts.
        Layout.minimumHeight: 220
        Layout.fillHeight: true
        readonly property real radius: root.theme.isFunky ? 14 : 16

        RoundedFill {
            id: areaShape
            anchors.fill: parent
            radius: area.radius
            color: "black"
        }

        // The pictures, clipped to the rounded area.
        Item {
            anchors.fill: parent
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
                    source: root.started ? compare.original : ""
                    time: compare.start + clock.position
                }
                Item {
                    width: parent.width * root.split
                    height: parent.height
                    clip: true
                    ClipView {
                        objectName: "hevcView"
                        width: content.width
                        height: content.height
                        source: root.started && root.hasSample ? compare.clips[compare.quality] : ""
                        time: clock.position + root.offset
                    }
                }
            }
        }
        // The rounded corners over the pictures, in the sheet's own ground.
        CornerMask {
            anchors.fill: parent
            radius: area.radius
            color: root.theme.isFunky ? root.theme.felt.oat : root.theme.mini.bg(Tint.Plain)
        }

        Column {
            visible: !root.hasSample
            anchors.centerIn: parent
            anchors.verticalCenterOffset: 46
            width: parent.width
            spacing: 10
            Spinner {
                objectName: "waitingSpinner"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 22
                height: 22
                visible: compare.error === ""
                running: visible
                color: "white"
            }
            Text {
                objectName: "waitingText"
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
            onActiveChanged: {
                if (active)
                    return
                root.zoomAnimated(compare.snappedZoom(root.zoom))
            }
            onActiveScaleChanged: if (active) root.zoom = Math.min(4, Math.max(1, activeScale))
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
            SplitKnob {
                objectName: "knob"
                anchors.centerIn: parent
                width: 40
                height: 40
                theme: root.theme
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
            model: [{ name: "hevcTag", text: "HEVC", right: false },
                    { name: "originalTag", text: "Original \u00B7 " + compare.bytesText(root.item ? root.item.fileBytes : 0), right: true }]
            Rectangle {
                id: tag
                required property var modelData
                objectName: modelData.name
                readonly property string text: modelData.text
                x: modelData.right ? area.width - width - 10 : 10
                y: 10
                width: tagText.implicitWidth + 16
                height: tagText.implicitHeight + 10
                radius: 6
                color: root.theme.isFunky ? root.tagFill : Qt.rgba(root.tagFill.r, root.tagFill.g, root.tagFill.b, 0.92)
                Text {
                    id: tagText
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: tag.modelData.text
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
        T.AbstractButton {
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
        T.Slider {
            id: slider
            objectName: "frameSlider"
            Layout.fillWidth: true
            implicitHeight: 44
            from: 0
            to: Math.max(root.clipLength, 0.1)
            value: root.scrub
            live: true
            Accessible.name: "Frame"
            readonly property color tint: root.theme.isFunky ? root.theme.felt.string : root.theme.mini.accent
            background: Item {
                x: slider.leftPadding
                y: slider.topPadding + slider.availableHeight / 2 - height / 2
                width: slider.availableWidth
                height: 4
                Rectangle { anchors.fill: parent; radius: 2; color: root.theme.hairline }
                Rectangle { width: slider.visualPosition * parent.width; height: parent.height; radius: 2; color: slider.tint }
            }
            handle: Rectangle {
                x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                y: slider.topPadding + slider.availableHeight / 2 - height / 2
                width: 18
                height: 18
                radius: 9
                color: slider.tint
            }
            onMoved: {
                root.scrub = value
                root.scrubbing = true
                root.pause()
                root.seek(value)
            }
            onPressedChanged: root.scrubbing = pressed
        }
        Text {
            objectName: "scrubTime"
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
                ChoiceItem {
                    required property int modelData
                    objectName: "zoom" + modelData
                    theme: root.theme
                    title: modelData === 1 ? "Fit" : modelData + "\u00D7"
                    on: root.zoom === modelData
                    fullBar: false
                    onClicked: root.zoomAnimated(modelData)
                }
            }
        }
    }

    SectionLabel { Layout.topMargin: 8; theme: root.theme; text: "Quality" }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 0
        Repeater {
            model: ["looksTheSame", "smaller", "smallest"]
            T.AbstractButton {
                id: row
                required property string modelData
                readonly property bool selected: compare.quality === modelData
                objectName: "quality-" + modelData
                Layout.fillWidth: true
                implicitHeight: Math.max(44, implicitContentHeight)
                enabled: compare.clips[modelData] !== undefined
                Accessible.role: Accessible.Button
                Accessible.name: compare.qualityTitle(modelData)
                Accessible.selectable: true
                Accessible.selected: selected
                contentItem: RowLayout {
                    spacing: 12
                    PickControl {
                        theme: root.theme
                        picked: row.selected
                        delay: 0
                        size: 24
                    }
                    TT {
                        theme: root.theme
                        size: 15
                        weight: row.selected ? ThemeWeight.Semibold : ThemeWeight.Regular
                        text: compare.qualityTitle(row.modelData)
                    }
                    Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                    TT {
                        objectName: "size"
                        visible: compare.sizes[row.modelData] !== undefined
                        theme: root.theme
                        size: 15
                        weight: row.selected ? ThemeWeight.Semibold : ThemeWeight.Medium
                        numberWeight: weight
                        color: row.selected && root.theme.isMinimal ? root.theme.mini.accent : root.ink
                        text: visible ? "about " + compare.bytesText(compare.sizes[row.modelData]) : ""
                    }
                    Spinner {
                        visible: compare.sizes[row.modelData] === undefined
                        running: visible
                        Layout.preferredWidth: 16
                        Layout.preferredHeight: 16
                        color: root.theme.muted
                    }
                }
                ThemedDivider {
                    visible: root.theme.isMinimal
                    theme: root.theme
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
    }

    TT {
        objectName: "note"
        Layout.fillWidth: true
        Layout.topMargin: 8
        theme: root.theme
        muted: true
        size: 13
        wrapMode: Text.Wrap
        text: "Sizes are for the whole video, from a 5-second sample. Drag the line to compare."
    }

    PrimaryButton {
        objectName: "useButton"
        Layout.fillWidth: true
        Layout.topMargin: 12
        Layout.bottomMargin: 16
        theme: root.theme
        title: root.fromSheet ? "Use \u201C" + compare.qualityTitle(compare.quality) + "\u201D" : "Convert this video"
        onClicked: root.used(compare.quality)
    }
}
