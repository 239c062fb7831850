/*
 * Puts the FileOperations interface on the real file system. The plain overrides pass their
 * arguments straight to the free functions of the same name, while moveToTrash hands this object
 * to the Trash code, which calls back into those overrides. makeMissingFolders takes any
 * implementation, and the Trash uses it for its home folder.
 */
#include "WorkFolders/FileOperations.h"

#include "Trash/Trash.h"

#include <QDir>
#include <cerrno>

namespace kbl::files {

std::optional<FileStatus> SystemFileOperations::status(const QString &path)
{
    // The qualifier matters: a bare status(path) would find this method and call itself without
    // end.
    return files::status(path);
}

std::optional<QList<FolderEntry>> SystemFileOperations::folderEntries(const QString &folder)
{
    return files::folderEntries(folder);
}

bool SystemFileOperations::isReadable(const QString &path)
{
    return files::isReadable(path);
}

std::optional<FileError> SystemFileOperations::renameNoReplace(const QString &from, const QString &to)
{
    return files::renameNoReplace(from, to);
}

std::optional<FileError> SystemFileOperations::copyNoReplace(const QString &from, const QString &to)
{
    return files::copyNoReplace(from, to);
}

std::optional<FileError> SystemFileOperations::removeFile(const QString &path)
{
    return files::removeFile(path);
}

std::optional<FileError> SystemFileOperations::makeFolder(const QString &path, uint mode)
{
    return files::makeFolder(path, mode);
}

std::optional<FileError> SystemFileOperations::createNew(const QString &path, const QByteArray &contents, uint mode)
{
    return files::createNew(path, contents, mode);
}

std::variant<Descriptor, FileError> SystemFileOperations::openNew(const QString &path, uint mode)
{
    return files::openNew(path, mode);
}

std::optional<FileError> SystemFileOperations::moveToTrash(const QString &path)
{
    const trash::Outcome outcome = trash::moveToTrash(path, *this, m_stateDirectory);
    if (outcome.ok())
        return std::nullopt;
    return FileError{outcome.code, outcome.error};
}

std::optional<FileError> makeMissingFolders(const QString &path, FileOperations &files)
{
    QString partial;
    for (const QString &part : QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // "/a//b/" is tried as "/a", then "/a/b", parents first because mkdir makes one level
        // only.
        partial += QLatin1Char('/') + part;
        if (files.status(partial))
            continue;
        // EEXIST means the name appeared after the check above, which serves as well.
        if (auto error = files.makeFolder(partial, 0700); error && error->code != EEXIST)
            return error;
    }
    return std::nullopt;
}

} // namespace kbl::files
