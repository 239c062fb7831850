#pragma once

// The user's Trash in the freedesktop.org layout: the home Trash in
// $XDG_DATA_HOME/Trash for files on that volume, a ".Trash/<uid>" or ".Trash-<uid>" folder at the
// top of other volumes. A move that ends up anywhere else is undone and reported as a failure.

#include <QString>

namespace kbl::trash {

struct Outcome {
    QString trashedPath; // where the item now is, when it worked
    int code = 0;        // errno, when there is one
    QString error;       // why it did not work; empty when it did

    bool ok() const { return error.isEmpty(); }
};

Outcome moveToTrash(const QString &path);

// $XDG_DATA_HOME/Trash (~/.local/share/Trash).
QString homeTrash();

// Whether `path` is an entry of a Trash "files" folder with its ".trashinfo" beside it.
bool isTrashed(const QString &path);

} // namespace kbl::trash
