import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Kobalin.UI

// An on/off row: the label at the left, the switch at the right edge, at least 8 apart. Funky:
// the felt toggle. Minimal: a flat 50 × 30 capsule, soft when off and accent when on, whose knob
// slides across on a 0.28 s spring whatever the reduce-motion setting. A click anywhere on the row
// flips it and plays one selection haptic. Announced by its text as a checkable control, checked
// while on.
// The caller hands it the look. label, when given, is shown in place of the text (which still
// names the toggle for screen readers); it is given the width left of the switch.
//
//   ThemedToggle { theme: Theme.current; text: "Keep originals"; checked: keep; onToggled: keep = checked }
FocusScope {
    id: root

    property appTheme theme: Theme.current
    property string text
    property bool checked: false
    // The minimal label's text style; the funky look shows `feltLabel` when given, else its own.
    property real labelSize: 15
    property int labelWeight: ThemeWeight.Regular
    property bool labelPlain: false
    property Item feltLabel: null
    // Shown in both looks in place of the text and of feltLabel, when given.
    property Item label: null
    // The built switch row.
    readonly property Item button: body.item as Item

    signal toggled()

    implicitWidth: body.implicitWidth
    implicitHeight: body.implicitHeight

    Loader {
        id: body
        anchors.fill: parent
        focus: true
        sourceComponent: root.theme.isFunky ? felt : minimal
        onLoaded: item.focus = true
    }

    Connections {
        target: body.item
        function onToggled() {
            root.checked = (body.item as T.AbstractButton).checked
            root.toggled()
        }
    }

    Component {
        id: felt
        FeltToggle {
            theme: root.theme
            text: root.text
            checked: root.checked
            Binding on label {
                when: root.label !== null
                value: root.label
            }
            Component.onCompleted: {
                if (root.label || !root.feltLabel || label === root.feltLabel)
                    return
                const own = label
                label = root.feltLabel
                root.feltLabel.visible = true
                if (own)
                    own.visible = false
            }
        }
    }

    Component {
        id: minimal
        SwitchRow {
            id: control
            text: root.text
            checked: root.checked
            labelItem: root.label ? root.label : textLabel

            TT {
                id: textLabel
                objectName: "label"
                visible: !root.label
                width: parent.width
                anchors.verticalCenter: parent.verticalCenter
                theme: root.theme
                text: root.text
                size: root.labelSize
                weight: root.labelWeight
                plain: root.labelPlain
                wrapMode: RunText.WordWrap
                color: root.theme.mini.ink
                Accessible.ignored: true
            }
            function adopt() {
                if (!root.label)
                    return
                root.label.anchors.fill = undefined
                root.label.parent = control.labelArea
                root.label.x = 0
                root.label.y = 0
                root.label.width = Qt.binding(() => control.labelArea.width)
            }
            Component.onCompleted: adopt()
            Connections {
                target: root
                function onLabelChanged() { control.adopt() }
            }

            track: SwitchTrack {
                id: track
                objectName: "track"
                implicitWidth: 50
                implicitHeight: 30
                Layout.minimumWidth: 50
                Layout.maximumWidth: 50
                Layout.maximumHeight: 30
                isOn: control.checked
                motion: Motion.spring(0.28, 0.8)

                RoundedFill {
                    objectName: "capsule"
                    anchors.fill: parent
                    radius: height / 2
                    color: track.blend(root.theme.mini.soft(Tint.Sheet), root.theme.mini.accent)
                }
                Rectangle {
                    objectName: "knob"
                    x: 3 + 20 * track.position
                    y: 3
                    width: 24
                    height: 24
                    radius: 12
                    color: track.blend(root.theme.dark ? "#A6B6A9" : "#FFFDF6", root.theme.mini.onAccent)
                }
            }
        }
    }
}
