import QtQuick

// What a root view's screens file takes from the screens that are not shown at first, which it
// loads from a file of their own when one is first needed: their components (a file fills those
// it has), and the one signal they raise.
Item {
    property Component permission
    property Component pick
    property Component converting
    property Component done
    signal requestAccess()
}
