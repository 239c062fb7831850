/*
 * Creates, recognizes and deletes private work folders. The object holds only the base path inside
 * the cache. Making a folder compares device numbers, takes the cache when they match and
 * otherwise climbs to the top of the file's mount; in both cases the parent is secured before a
 * uniquely named child is added. Recognition works from names, file type and ownership, without
 * the object, and deletion refuses whatever it does not recognize.
 */
#include "WorkFolders/WorkFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace kbl::files {

namespace {

const QLatin1String appFolder("Kobalin");
// The header spells out this name and `kbl-work` itself; a change has to be made in both places,
// or isWorkFolder no longer knows the folders that are made.
const QLatin1String cacheWorkFolder("work");
const QLatin1String sharedName("kbl-work");
const QLatin1String uniquePrefix("kbl-");

QString volumeFolderName()
{
    // Users sharing a volume each get their own folder: uid 1000 gives `.kbl-work-1000`.
    return QLatin1String(".kbl-work-") + QString::number(::geteuid());
}

bool isUniqueName(const QString &name)
{
    // Matches what mkdtemp puts in place of XXXXXX: six letters or digits.
    static const QRegularExpression pattern(QStringLiteral("^kbl-[A-Za-z0-9]{6}$"));
    return pattern.match(name).hasMatch();
}

std::optional<struct stat> lstatOf(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return st;
}

std::optional<struct stat> statOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return st;
}

bool isOwnRealFolder(const QString &path)
{
    const auto st = lstatOf(path);
    return st && S_ISDIR(st->st_mode) && st->st_uid == ::geteuid();
}

// The top folder of the mount that holds `path`, which must exist.
std::optional<QString> mountRootOf(const QString &path)
{
    // Links are resolved first, so that each step up leads to a real parent. For
    // /mnt/usb/Videos/a.mov with a volume mounted at /mnt/usb, the climb starts at Videos and
    // stops at /mnt/usb, because /mnt has another device number.
    QString folder = QFileInfo(path).canonicalFilePath();
    const auto here = statOf(folder);
    if (folder.isEmpty() || !here)
        return std::nullopt;
    if (!S_ISDIR(here->st_mode))
        folder = QFileInfo(folder).path();
    while (folder != QLatin1String("/")) {
        const QString parent = QFileInfo(folder).path();
        const auto up = statOf(parent);
        if (!up || up->st_dev != here->st_dev)
            break;
        folder = parent;
    }
    return folder;
}

std::optional<QString> makeUnique(const QString &parent)
{
    if (!ensurePrivateFolder(parent))
        return std::nullopt;
    // mkdtemp writes the final name into this buffer, so it has to be modifiable.
    QByteArray pattern = QFile::encodeName(parent + QLatin1Char('/') + uniquePrefix + QLatin1String("XXXXXX"));
    if (!::mkdtemp(pattern.data())) // made 0700
        return std::nullopt;
    return QFile::decodeName(pattern);
}

} // namespace

bool ensurePrivateFolder(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    if (!clean.startsWith(QLatin1Char('/')))
        return false;
    // Missing parts are made one by one so that each new one gets 0700.
    QString partial;
    for (const QString &part : clean.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        partial += QLatin1Char('/') + part;
        // EEXIST means that something took the name after the lstat; the check after the loop
        // still decides.
        if (!lstatOf(partial) && ::mkdir(QFile::encodeName(partial).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // Parents such as /home may belong to others; only the last part has to be ours. lstat makes a
    // link fail here.
    const auto st = lstatOf(clean);
    if (!st || !S_ISDIR(st->st_mode) || st->st_uid != ::geteuid())
        return false;
    // 0755 & 077 is 055, so such a folder is narrowed to 0700.
    if ((st->st_mode & 077) != 0 && ::chmod(QFile::encodeName(clean).constData(), 0700) != 0)
        return false;
    return true;
}

WorkFolders::WorkFolders(QString cacheDirectory)
{
    if (cacheDirectory.isEmpty())
        cacheDirectory = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    m_base = QDir::cleanPath(cacheDirectory) + QLatin1Char('/') + appFolder;
}

std::optional<QString> WorkFolders::makeFolderNear(const QString &path) const
{
    const bool cacheReady = ensurePrivateFolder(cacheWorkRoot());
    // A file that is gone still has a volume: the one of its nearest existing folder.
    QString existing = QDir::cleanPath(path);
    // With only /a existing, /a/gone/x.mov climbs to /a.
    while (!statOf(existing) && existing.startsWith(QLatin1Char('/')) && existing != QLatin1String("/"))
        existing = QFileInfo(existing).path();
    const auto target = statOf(existing);
    if (!target)
        return std::nullopt;
    if (cacheReady) {
        const auto cache = statOf(cacheWorkRoot());
        if (cache && cache->st_dev == target->st_dev)
            return makeUnique(cacheWorkRoot());
    }
    const auto root = mountRootOf(existing);
    if (!root)
        return std::nullopt;
    // A root of "/" is replaced by nothing, which gives /.kbl-work-1000 without a double slash.
    const QString volumeFolder = (*root == QLatin1String("/") ? QString() : *root) + QLatin1Char('/') + volumeFolderName();
    return makeUnique(volumeFolder);
}

std::optional<QString> WorkFolders::sharedFolder() const
{
    const QString folder = sharedFolderPath();
    if (!ensurePrivateFolder(folder))
        return std::nullopt;
    return folder;
}

bool WorkFolders::isWorkFolder(const QString &folder)
{
    // A path with `..`, a double or a trailing slash is refused, since the names below are
    // compared as text.
    if (!folder.startsWith(QLatin1Char('/')) || QDir::cleanPath(folder) != folder)
        return false;
    const QFileInfo info(folder);
    const QString name = info.fileName();
    const QString parent = info.path();
    const QString parentName = QFileInfo(parent).fileName();
    const bool named = (isUniqueName(name) && parentName == cacheWorkFolder
                        && QFileInfo(QFileInfo(parent).path()).fileName() == appFolder)
        || (isUniqueName(name) && parentName == volumeFolderName())
        || (name == sharedName && parentName == appFolder);
    return named && isOwnRealFolder(folder) && isOwnRealFolder(parent);
}

bool WorkFolders::remove(const QString &folder)
{
    if (!isWorkFolder(folder))
        return false;
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(folder).toStdString()), error);
    const QString parent = QFileInfo(folder).path();
    if (QFileInfo(parent).fileName() == volumeFolderName())
        ::rmdir(QFile::encodeName(parent).constData()); // only when empty
    return !error;
}

} // namespace kbl::files
