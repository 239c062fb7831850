import QtQuick
import Kobalin.UI

// The "Close" bar action of a sheet; Escape does the same through the sheet.
ScreenLoader {
    id: root

    signal activated()

    type: "BarAction"
    values: ({ title: "Close", icon: BarAction.Close })
    onLoaded: if (item.clicked) item.clicked.connect(root.activated)
}
