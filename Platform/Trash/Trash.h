#pragma once

// The user's Trash in the freedesktop.org layout. A file on the volume of $XDG_DATA_HOME goes to
// the home Trash ($XDG_DATA_HOME/Trash); a file on another volume goes to "<top>/.Trash/<uid>"
// when the administrator's "<top>/.Trash" is a real folder with the sticky bit, else to
// "<top>/.Trash-<uid>". Folders on other volumes are used only when they are real folders of the
// user's, never links. Each Trash holds the items under "files" and a record of each under "info":
//
//   [Trash Info]
//   Path=<the original path, percent-encoded; relative to <top> outside the home Trash>
//   DeletionDate=<local time, YYYY-MM-DDThh:mm:ss>
//
// The record is made exclusively before the item moves, and an item is only ever renamed into a
// Trash on its own volume: nothing is copied, so trashing never frees room on the item's volume.
// A record whose item never moved (the process ended between the two steps) is found again
// through a list of our own records in the state folder, "trash-records.json".

#include "WorkFolders/FileOperations.h"

#include <QString>
#include <optional>

namespace kbl::trash {

// Why an item could not go to the Trash when the volume has none that works (read-only, no
// permission to make one, a Trash folder that is not the user's).
inline constexpr char noUsableTrash[] = "its volume has no usable Trash";

struct Outcome {
    QString trashedPath; // where the item now is, when it worked
    int code = 0;        // errno, when there is one
    QString error;       // why it did not work; empty when it did

    bool ok() const { return error.isEmpty(); }
};

// Moves the file, folder or link at `path` (a link is moved, not followed) into its volume's
// Trash, making the Trash when it is missing. All file work goes through `files`.
// With a `stateDirectory`, each record is listed there from before it is made until its item has
// moved or the record is taken back, and listed records of that Trash whose items never arrived
// are removed first. Records of other programs are never touched.
Outcome moveToTrash(const QString &path, files::FileOperations &files, const QString &stateDirectory = {});
Outcome moveToTrash(const QString &path);

// The Trash folder (holding "files" and "info") an item at `path` would go to, whether or not it
// exists yet; nothing when the item is missing or its volume has no Trash that could be used.
// Looks only: makes nothing. Always on the item's own volume.
std::optional<QString> folderFor(const QString &path, files::FileOperations &files);
std::optional<QString> folderFor(const QString &path);

// $XDG_DATA_HOME/Trash (~/.local/share/Trash).
QString homeTrash();

// Whether `path` is an entry of a Trash "files" folder with its ".trashinfo" beside it.
bool isTrashed(const QString &path);

} // namespace kbl::trash
