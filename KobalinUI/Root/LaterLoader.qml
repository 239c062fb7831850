import QtQuick

// A file of parts that are not shown at first, loaded from `source` once `wanted` first holds and
// kept from then on. A file that fails to load is reported.
Loader {
    id: root

    property bool wanted: false

    active: false
    onWantedChanged: if (wanted) active = true
    Component.onCompleted: if (wanted) active = true
    onStatusChanged: {
        if (status === Loader.Error)
            console.error(`Could not load ${source}`)
    }
}
