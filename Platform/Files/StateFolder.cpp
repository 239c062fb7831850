/*
 * Checks the folder that holds state, and reads and writes the files in it. writeStateFile() goes
 * through prepareStateFolder() first and writes nothing when that gives a reason for refusal;
 * readStateList() and writePrivateFile() do not check the folder themselves. Writes go to a
 * temporary file that takes the real name on commit.
 */
#include "Files/StateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <sys/stat.h>
#include <unistd.h>

namespace kbl::files {

namespace {

QString refused(const QString &path, const QString &why)
{
    return QStringLiteral("state folder %1 refused: %2").arg(path, why);
}

} // namespace

std::optional<QString> prepareStateFolder(const QString &path, FileOperations &files)
{
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (auto error = makeMissingFolders(folder, files))
        return refused(folder, QStringLiteral("it cannot be made (%1)").arg(error->message));
    // Links are resolved so that the checks look at the real folder; the result is empty when the
    // path does not resolve.
    const QString resolved = QFileInfo(folder).canonicalFilePath();
    const auto status = files.status(resolved.isEmpty() ? folder : resolved);
    if (!status || status->kind != FileKind::directory)
        return refused(folder, QStringLiteral("it is not a folder"));
    if (status->owner != ::geteuid())
        return refused(folder, QStringLiteral("it belongs to another user"));
    // Mode 0755 passes, 0775 is refused for its group write bit.
    if (status->mode & (S_IWGRP | S_IWOTH))
        return refused(folder, QStringLiteral("other users can write to it"));
    return std::nullopt;
}

std::optional<QString> prepareStateFolder(const QString &path)
{
    SystemFileOperations files;
    return prepareStateFolder(path, files);
}

QStringList readStateList(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    // Text that does not parse gives an empty document, and so an empty list.
    const QJsonDocument document = QJsonDocument::fromJson(in.readAll());
    QStringList list;
    for (const QJsonValue &value : document.array()) {
        // One element of another type discards the whole list, not just that element.
        if (!value.isString())
            return {};
        list.append(value.toString());
    }
    return list;
}

bool writePrivateFile(const QString &file, const QByteArray &bytes)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // Set before any bytes are written, so the content is not readable by others in the meantime.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return out.write(bytes) == bytes.size() && out.commit(); // uncommitted, the old file stays
}

bool writeStateFile(const QString &stateFolder, const QString &file, const QByteArray &bytes)
{
    // A value here is the reason for refusal, so true means failure.
    if (prepareStateFolder(stateFolder)) // made when missing, never changed
        return false;
    return writePrivateFile(file, bytes);
}

} // namespace kbl::files
