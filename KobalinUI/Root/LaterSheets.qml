import QtQuick

// What the root chrome hands to and takes from its sheets' parts, which it loads from a file of
// their own after the window's first frame, or at once when a sheet is asked for: the parts'
// components, the values they show and the choice of quality made on the compare sheet.
Item {
    property real sheetWidth: Infinity
    property real sidePadding: 0
    property bool compareFromSheet: false

    property Component flapSheet
    property Component settings
    property Component why
    property Component compare

    signal qualityUsed(string quality)
}
