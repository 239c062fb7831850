#include "Trash/Trash.h"

#include "WorkFolders/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace kbl::trash {

namespace {

const QString cannotTrash = QStringLiteral("couldn't move it to the Trash");

bool makeFolder(const QString &path)
{
    if (QFileInfo(path).isDir())
        return true;
    if (!QDir().mkpath(path))
        return false;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

bool isTrashFolder(const QString &folder)
{
    const QFileInfo info(folder);
    const QString uid = QString::number(::getuid());
    if (info.fileName() == QLatin1String(".Trash-") + uid)
        return true;
    if (info.fileName() == uid && QFileInfo(info.path()).fileName() == QLatin1String(".Trash"))
        return true;
    const QString home = QFileInfo(homeTrash()).canonicalFilePath();
    return !home.isEmpty() && info.canonicalFilePath() == home;
}

// Where Qt's own info file for `trashed` would be, when it wrote one.
QString infoFileOf(const QString &trashed)
{
    const QFileInfo info(trashed);
    return QFileInfo(info.path()).path() + QLatin1String("/info/") + info.fileName() + QLatin1String(".trashinfo");
}

} // namespace

QString homeTrash()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1String("/Trash");
}

bool isTrashed(const QString &path)
{
    const QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    const QFileInfo files(info.path());
    if (files.fileName() != QLatin1String("files") || !isTrashFolder(files.path()))
        return false;
    return files::status(info.filePath()).has_value() && QFileInfo(infoFileOf(info.filePath())).isFile();
}

Outcome moveToTrash(const QString &path)
{
    const auto original = files::status(path);
    if (!original)
        return {{}, ENOENT, files::FileError::fromErrno(ENOENT).message};

    // Qt falls back to "files" in the current folder when it cannot set up the home Trash, so the
    // home Trash is made first, and a file on the home volume is never handed over without one.
    const QString home = homeTrash();
    const bool homeReady = makeFolder(home + QLatin1String("/files")) && makeFolder(home + QLatin1String("/info"));
    if (!homeReady) {
        const auto dataFolder = files::status(QFileInfo(home).path());
        if (!dataFolder || dataFolder->device == original->device)
            return {{}, 0, cannotTrash};
    }

    QFile file(path);
    if (!file.moveToTrash()) {
        const QString reason = file.error() == QFile::NoError ? QString() : file.errorString();
        return {{}, 0, reason.isEmpty() || reason == QLatin1String("Unknown error") ? cannotTrash : reason};
    }
    const QString trashed = QDir::cleanPath(QFileInfo(file.fileName()).absoluteFilePath());
    if (isTrashed(trashed))
        return {trashed, 0, {}};

    // It went somewhere that is not a Trash: put it back.
    if (files::renameNoReplace(trashed, path))
        return {trashed, 0, cannotTrash + QLatin1String("; it is now at ") + trashed};
    const QString info = infoFileOf(trashed);
    if (QFileInfo(info).isFile())
        QFile::remove(info);
    return {{}, 0, cannotTrash};
}

} // namespace kbl::trash
