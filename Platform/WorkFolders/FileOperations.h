#pragma once

// The file operations whose failures matter to a user, behind one interface so that tests can
// fault any of them (tests run as root, where permissions never fail). `SystemFileOperations`
// is the real thing; a test derives from it and overrides the one operation it breaks.

#include "WorkFolders/FileSystem.h"

#include <QString>
#include <optional>

namespace kbl::files {

class FileOperations {
public:
    virtual ~FileOperations() = default;

    virtual std::optional<FileStatus> status(const QString &path) = 0;
    virtual std::optional<QList<FolderEntry>> folderEntries(const QString &folder) = 0;
    virtual bool isReadable(const QString &path) = 0;
    virtual std::optional<FileError> renameNoReplace(const QString &from, const QString &to) = 0;
    virtual std::optional<FileError> copyNoReplace(const QString &from, const QString &to) = 0;
    virtual std::optional<FileError> removeFile(const QString &path) = 0;
    virtual std::optional<FileError> makeFolder(const QString &path, uint mode) = 0;
    virtual std::optional<FileError> createNew(const QString &path, const QByteArray &contents, uint mode) = 0;
    virtual std::variant<Descriptor, FileError> openNew(const QString &path, uint mode) = 0;
    virtual std::optional<FileError> moveToTrash(const QString &path) = 0;
};

class SystemFileOperations : public FileOperations {
public:
    // `stateDirectory`: where the Trash lists its records until their items have moved; empty:
    // no list is kept.
    explicit SystemFileOperations(QString stateDirectory = {}) : m_stateDirectory(std::move(stateDirectory)) {}

    std::optional<FileStatus> status(const QString &path) override;
    std::optional<QList<FolderEntry>> folderEntries(const QString &folder) override;
    bool isReadable(const QString &path) override;
    std::optional<FileError> renameNoReplace(const QString &from, const QString &to) override;
    std::optional<FileError> copyNoReplace(const QString &from, const QString &to) override;
    std::optional<FileError> removeFile(const QString &path) override;
    std::optional<FileError> makeFolder(const QString &path, uint mode) override;
    std::optional<FileError> createNew(const QString &path, const QByteArray &contents, uint mode) override;
    std::variant<Descriptor, FileError> openNew(const QString &path, uint mode) override;
    // Through the operations above, so a fault in any of them reaches the Trash as well.
    std::optional<FileError> moveToTrash(const QString &path) override;

private:
    QString m_stateDirectory;
};

// Makes each missing folder of `path`, mode 0700; the folders already there are left as they are.
std::optional<FileError> makeMissingFolders(const QString &path, FileOperations &files);

} // namespace kbl::files
