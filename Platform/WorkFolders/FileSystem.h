#pragma once

// Small POSIX file helpers with the guarantees the libraries rely on: renames and copies that
// never replace an existing name, links never followed when looking at a path, and the file
// details (modification date, tags) that travel with a converted file.

#include "WorkFolders/Descriptor.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QList>
#include <optional>
#include <variant>

namespace kbl::files {

// A failed operation: its errno and the system's text for it.
struct FileError {
    int code = 0;
    QString message;

    static FileError fromErrno(int code);
    bool operator==(const FileError &) const = default;
};

enum class FileKind { regular, directory, symlink, other };

// What the file system says of a path itself (a link is not followed).
struct FileStatus {
    FileKind kind = FileKind::other;
    qint64 size = 0;
    quint64 device = 0;
    quint64 inode = 0;
    uint owner = 0;
    uint mode = 0; // permission bits with the set-id and sticky bits
    std::optional<QDateTime> created;  // where the file system keeps a birth time
    std::optional<QDateTime> modified;

    bool sameFile(const FileStatus &other) const { return device == other.device && inode == other.inode; }
};

// One name in a folder and what it is (a link is not followed).
struct FolderEntry {
    QString name;
    FileKind kind = FileKind::other;
    bool operator==(const FolderEntry &) const = default;
};

std::optional<FileStatus> status(const QString &path);
// What a folder holds, hidden names included, sorted by name; nothing when it cannot be opened.
std::optional<QList<FolderEntry>> folderEntries(const QString &folder);
bool isReadable(const QString &path);

// Gives `from` the name `to` only when `to` is free (EEXIST otherwise), on the same file system.
// Where the file system cannot promise that, it fails rather than risk replacing a file.
std::optional<FileError> renameNoReplace(const QString &from, const QString &to);
// Copies a regular file into a new file `to` (EEXIST when the name is taken), with its
// permission bits, flushed to disk. A partial copy is removed.
std::optional<FileError> copyNoReplace(const QString &from, const QString &to);
// Removes a file or link; never a folder.
std::optional<FileError> removeFile(const QString &path);
// Makes one folder with `mode` (EEXIST when the name is taken, by anything).
std::optional<FileError> makeFolder(const QString &path, uint mode);
// Makes a new file `path` (EEXIST when the name is taken) with `mode` and `contents`, flushed to
// disk. A file that could not be written whole is removed.
std::optional<FileError> createNew(const QString &path, const QByteArray &contents, uint mode);
// Opens a new, empty file `path` for writing and reading back (EEXIST when the name is taken, by
// anything, a link too) with `mode`.
std::variant<Descriptor, FileError> openNew(const QString &path, uint mode);
// Flushes a file and the folder entry that names it.
void syncFile(const QString &path);

// The desktop's file tags, kept in the extended attribute "user.xdg.tags".
inline constexpr char tagsAttribute[] = "user.xdg.tags";
std::optional<QByteArray> tags(const QString &path);
bool setTags(const QString &path, const QByteArray &value);

// Gives `to` the modification time of `from`; the access time is left as it is.
bool copyModificationTime(const QString &from, const QString &to);

} // namespace kbl::files
