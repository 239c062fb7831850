import QtQuick
import Kobalin.UI

// One screen or part of the root, by type name; empty until the module has that type. `values`
// are handed to the properties the item has.
Loader {
    id: root

    property string type
    property var values: ({})

    sourceComponent: Slots.component(type)
    onLoaded: {
        for (const name in values)
            if (item[name] !== undefined)
                item[name] = values[name]
    }
}
