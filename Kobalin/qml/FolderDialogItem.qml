import QtQuick
import QtQuick.Dialogs

// The toolkit's folder chooser, in its own file so that the window loads the dialogs module only
// when a folder is to be chosen this way. It picks one folder at a time (Qt 6.4's FolderDialog has
// no multiple selection); the next one is another Add.
Item {
    id: root

    signal chosen(url folder)

    function open(title, acceptLabel, start) {
        dialog.title = title
        dialog.acceptLabel = acceptLabel
        dialog.currentFolder = start
        dialog.open()
    }

    FolderDialog {
        id: dialog
        objectName: "folderDialog"
        onAccepted: root.chosen(selectedFolder)
    }
}
