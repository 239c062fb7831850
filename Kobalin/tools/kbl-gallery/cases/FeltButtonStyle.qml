import QtQuick
import QtQuick.Layouts
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "FeltButtonStyle"
    looks: [ThemeKind.Funky]

    // The four kinds in one state, the wide ones across a 300-point column.
    component Kinds: ColumnLayout {
        id: kinds
        property bool pressed: false
        property bool active: true
        x: 20; y: 20; width: 300
        spacing: 16
        FeltButtonStyle { text: "Convert 3 videos"; down: kinds.pressed; enabled: kinds.active }
        FeltButtonStyle {
            kind: FeltButtonStyle.Secondary; text: "Not now"; down: kinds.pressed; enabled: kinds.active
        }
        RowLayout {
            spacing: 16
            FeltButtonStyle {
                kind: FeltButtonStyle.Butter; text: "Pause"; down: kinds.pressed; enabled: kinds.active
            }
            FeltButtonStyle {
                kind: FeltButtonStyle.Compact; text: "Go"; down: kinds.pressed; enabled: kinds.active
            }
        }
    }

    GalleryCase { name: "normal"; width: 340; height: 250; Kinds {} }
    GalleryCase { name: "pressed"; width: 340; height: 250; Kinds { pressed: true } }
    GalleryCase { name: "disabled"; width: 340; height: 250; Kinds { active: false } }
    GalleryCase {
        name: "labels"
        width: 380
        height: 230
        ColumnLayout {
            x: 20; y: 20; width: 340
            spacing: 16
            FeltButtonStyle { kind: FeltButtonStyle.Butter; text: "Resume converting every video" }
            FeltButtonStyle { text: "Start · frees about 12.4 GB"; color: Theme.current.felt.sage }
            FeltButtonStyle {
                contentItem: Item {
                    implicitWidth: row.implicitWidth
                    implicitHeight: row.implicitHeight
                    RowLayout {
                        id: row
                        anchors.centerIn: parent
                        spacing: 10
                        SewnButton { size: 26 }
                        Text { text: "Convert"; font: Theme.textRole(TextRole.Button); color: Theme.current.felt.ink }
                    }
                }
                text: "Convert"
            }
        }
    }
}
