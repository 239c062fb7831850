import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Kobalin.UI

// Chooses the look. Where the width allows, one segment per look ("Minimal", "Funky") with the
// current one marked (a soft capsule, or rose felt) on a hairline capsule or flat cream felt; in
// less width, one button naming the other look. Never wider than its segments. Looks change only
// through the app model (AppModel.setTheme, AppModel.toggleTheme); the switch then redraws itself
// in the new look by cross-fading from a still of the old one. One element to screen readers:
// "Theme", the current look, and what it does.
//
//   ThemeSwitch { Layout.fillWidth: true }      // compact when the row has too little room
Item {
    id: root

    property appTheme theme: Theme.current
    property bool reduceMotion: Theme.reduceMotion

    readonly property bool compact: width < segments.implicitWidth
    // The old look is fading out.
    readonly property bool fading: fade.running
    readonly property int lookKind: theme.isFunky ? ThemeKind.Funky : ThemeKind.Minimal
    readonly property string lookTitle: Theme.title(lookKind)

    implicitWidth: segments.implicitWidth
    implicitHeight: compact ? compactButton.implicitHeight : segments.implicitHeight
    Layout.minimumWidth: compactButton.implicitWidth
    Layout.preferredWidth: segments.implicitWidth
    Layout.maximumWidth: segments.implicitWidth
    Layout.preferredHeight: implicitHeight

    Accessible.role: Accessible.Button
    Accessible.name: "Theme"
    Accessible.description: "Switches between Minimal and Funky"
    // Qt Quick offers no text value for an element: the current look is its value here.
    readonly property string accessibleValue: lookTitle
    Accessible.onPressAction: AppModel.toggleTheme()

    function choose(kind) {
        if (kind !== root.lookKind)
            AppModel.setTheme(kind)
    }

    Item {
        id: shown
        anchors.fill: parent

        Segments {
            id: segments
            objectName: "segments"
            look: root.theme
            visible: !root.compact
            anchors.centerIn: parent
        }
        CompactButton {
            id: compactButton
            objectName: "compact"
            look: root.theme
            visible: root.compact
            anchors.centerIn: parent
        }
    }

    // ---- The cross-fade: a still of the switch in the old look fades out over the new one. ----
    ShaderEffectSource {
        id: still
        anchors.fill: parent
        sourceItem: shown
        live: !fade.running
        hideSource: false
        // Kept drawn (at no opacity) so its still is the last frame before the change.
        opacity: 0
    }
    property int shownKind: -1
    onLookKindChanged: {
        if (shownKind === lookKind)
            return
        const first = shownKind === -1
        shownKind = lookKind
        if (first || !Window.window)
            return
        fade.restart()
    }
    Component.onCompleted: shownKind = lookKind
    ParallelAnimation {
        id: fade
        readonly property motionAnimation motion: Motion.pick(Motion.easeInOut(0.25), root.reduceMotion)
        NumberAnimation {
            target: still; property: "opacity"; from: 1; to: 0
            duration: fade.motion.milliseconds; easing: fade.motion.easing
        }
        NumberAnimation {
            target: shown; property: "opacity"; from: 0; to: 1
            duration: fade.motion.milliseconds; easing: fade.motion.easing
        }
    }

    component Segments: Item {
        id: control
        property appTheme look

        implicitWidth: row.implicitWidth + 6
        implicitHeight: Math.max(44, row.implicitHeight + 6)

        RoundedFill {
            visible: !control.look.isFunky
            anchors.centerIn: parent
            width: row.implicitWidth + 6
            height: row.implicitHeight + 6
            radius: height / 2
            color: "transparent"
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: "transparent"
                border.width: 1
                border.color: control.look.hairline
            }
        }
        FeltSurface {
            visible: control.look.isFunky
            anchors.centerIn: parent
            width: row.implicitWidth + 6
            height: row.implicitHeight + 6
            theme: control.look
            color: control.look.felt.cream
            shape: FeltShape.Capsule
            flat: true
        }

        Row {
            id: row
            anchors.centerIn: parent
            Repeater {
                model: Theme.kinds
                Segment {
                    required property int modelData
                    kind: modelData
                    look: control.look
                }
            }
        }
    }

    component Segment: T.AbstractButton {
        id: segment
        property appTheme look
        property int kind
        readonly property bool selected: kind === (look.isFunky ? ThemeKind.Funky : ThemeKind.Minimal)

        objectName: "segment" + Theme.title(kind)
        text: Theme.title(kind)
        padding: 0
        leftPadding: 10
        rightPadding: 10
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: 30
        Accessible.ignored: true
        onClicked: root.choose(segment.kind)
        containmentMask: HitShape {
            shape: FeltShape.Capsule
            rect: Qt.rect(0, 0, segment.width, segment.height)
        }

        background: Item {
            RoundedFill {
                anchors.fill: parent
                visible: segment.selected && !segment.look.isFunky
                radius: height / 2
                color: segment.look.mini.soft(Tint.Home)
            }
            FeltSurface {
                anchors.fill: parent
                visible: segment.selected && segment.look.isFunky
                theme: segment.look
                color: segment.look.felt.rose
                shape: FeltShape.Capsule
            }
        }
        contentItem: Text {
            objectName: "title"
            text: segment.text
            textFormat: Text.PlainText
            font: segment.look.font(13, segment.selected ? ThemeWeight.Semibold : ThemeWeight.Regular)
            color: segment.look.isFunky ? (segment.selected ? segment.look.felt.ink : segment.look.felt.ink2)
                                        : (segment.selected ? segment.look.mini.accent : segment.look.mini.muted)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            Accessible.ignored: true
        }
    }

    component CompactButton: T.AbstractButton {
        id: button
        property appTheme look

        text: look.isFunky ? "Minimal" : "Funky"
        padding: 0
        implicitWidth: Math.max(44, implicitContentWidth)
        implicitHeight: Math.max(44, implicitContentHeight)
        Accessible.ignored: true
        onClicked: AppModel.toggleTheme()
        contentItem: Text {
            objectName: "title"
            text: button.text
            textFormat: Text.PlainText
            font: button.look.font(13, ThemeWeight.Medium)
            color: button.look.isFunky ? button.look.felt.ink : button.look.mini.accent
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }
}
