import QtQuick
import Kobalin.UI

// The "Close" bar action of a sheet; Escape does the same through the sheet.
BarAction {
    signal activated()

    title: "Close"
    icon: BarAction.Close
    onClicked: activated()
}
