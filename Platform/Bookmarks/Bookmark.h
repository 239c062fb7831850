#pragma once

// Folder bookmarks: opaque bytes that name a folder by its path and its file identity (device
// and inode), so a later run can tell whether the path still names the same folder. Access to a
// folder needs no grant on this system: starting access always succeeds and stopping does nothing.

#include <QByteArray>
#include <QString>
#include <optional>

namespace kbl::bookmarks {

// The bookmark of an existing file or folder; nothing when it cannot be looked at.
std::optional<QByteArray> make(const QString &path);

// The path the bookmark names, when it still exists with the same device and inode.
std::optional<QString> resolve(const QByteArray &bookmark);

bool startAccessing(const QString &path);
void stopAccessing(const QString &path);

} // namespace kbl::bookmarks
