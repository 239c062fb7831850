#pragma once

// The folder that holds the application's state: the user's alone, and never changed once there.

#include "WorkFolders/FileOperations.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace kbl::files {

// Makes `path` when it is missing, with each missing folder above it, mode 0700; a folder that is
// there keeps its mode. A link to a folder counts as that folder. Answers why the folder cannot
// hold state, or nothing: it cannot be made, it is not a folder, it belongs to another user, or
// other users can write to it.
std::optional<QString> prepareStateFolder(const QString &path, FileOperations &files);
std::optional<QString> prepareStateFolder(const QString &path);

// Replaces `file` whole with `bytes`, flushed to disk and only the user's to read; on any failure the
// old file stays as it was. Answers whether it was replaced.
bool writePrivateFile(const QString &file, const QByteArray &bytes);

// A private file in the state folder, only the user's to read: the folder is made when missing and
// the file replaced whole, flushed to disk. Answers whether it was.
bool writeStateFile(const QString &stateFolder, const QString &file, const QByteArray &bytes);

// The strings of a JSON array in a state file: nothing when it is missing or not such an array.
QStringList readStateList(const QString &file);

} // namespace kbl::files
