#pragma once

// The folder that holds the application's state: the user's alone, and never changed once there.

#include "WorkFolders/FileOperations.h"

#include <QString>
#include <optional>

namespace kbl::files {

// Makes `path` when it is missing, with each missing folder above it, mode 0700; a folder that is
// there keeps its mode. A link to a folder counts as that folder. Answers why the folder cannot
// hold state, or nothing: it cannot be made, it is not a folder, it belongs to another user, or
// other users can write to it.
std::optional<QString> prepareStateFolder(const QString &path, FileOperations &files);
std::optional<QString> prepareStateFolder(const QString &path);

} // namespace kbl::files
