import QtQuick
import Kobalin.UI

// The themed background of a route's tint.
Item {
    id: root

    property int tint: Tint.Home

    ThemedBackground {
        tint: root.tint
    }
}
