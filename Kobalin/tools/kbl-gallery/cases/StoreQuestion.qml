import QtQuick
import Kobalin.UI
import Kobalin.Gallery

GalleryComponent {
    name: "StoreQuestion"

    // Something of the window under the question's scrim.
    component Window: Item {
        width: 440; height: 300
        Rectangle { x: 24; y: 24; width: 392; height: 40; radius: 10; color: Theme.current.accent }
        Rectangle { x: 24; y: 236; width: 392; height: 40; radius: 10; color: Theme.current.hairline }
    }

    GalleryCase {
        name: "access"; width: 440; height: 300
        Window {
            StoreQuestion { kind: StoreQuestion.Access; visible: true }
        }
    }
    GalleryCase {
        name: "delete-one"; width: 440; height: 300
        Window {
            StoreQuestion { kind: StoreQuestion.Deletion; count: 1; visible: true }
        }
    }
    GalleryCase {
        name: "delete-four"; width: 440; height: 300
        Window {
            StoreQuestion { kind: StoreQuestion.Deletion; count: 4; visible: true }
        }
    }
}
