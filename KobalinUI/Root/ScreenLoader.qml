import QtQuick
import Kobalin.UI

// One screen or part of the root, by type name; empty until the module has that type. `values`
// are handed to the properties the item has, when it loads and again whenever they change. The
// type itself is only loaded while the loader is active.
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

    sourceComponent: active ? Slots.component(type) : null
    onLoaded: handOver()
    onValuesChanged: handOver()
}
