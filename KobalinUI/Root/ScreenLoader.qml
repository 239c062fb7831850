import QtQuick
import Kobalin.UI

// One screen or part of the root, by type name; empty until the module has that type. `values`
// are handed to the properties the item has, when it loads and again whenever they change.
Loader {
    id: root

    property string type
    property var values: ({})

    function handOver() {
        if (!item)
            return
        for (const name in values)
            if (item[name] !== undefined)
                item[name] = values[name]
    }

    sourceComponent: Slots.component(type)
    onLoaded: handOver()
    onValuesChanged: handOver()
}
