#include "Trash/Trash.h"

#include "Files/StateFolder.h"
#include "WorkFolders/WorkFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QStandardPaths>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

namespace kbl::trash {

using files::FileError;
using files::FileKind;
using files::FileOperations;
using files::FileStatus;

namespace {

constexpr uint privateFolderMode = 0700;
constexpr uint recordMode = 0600;
constexpr qsizetype longestName = 255; // bytes in one name (NAME_MAX)
constexpr int mostNames = 10'000;      // names tried before giving up
const QLatin1String recordSuffix(".trashinfo");
const QLatin1String recordListName("trash-records.json");

QMutex movesLock; // one move at a time in this process, so the list of records is never raced

QString uid() { return QString::number(::getuid()); }

QString joined(const QString &folder, const QString &name)
{
    return folder == QLatin1String("/") ? QLatin1Char('/') + name : folder + QLatin1Char('/') + name;
}

bool isOwnFolder(const std::optional<FileStatus> &status)
{
    return status && status->kind == FileKind::directory && status->owner == ::geteuid();
}

// Failures that mean the Trash itself cannot be used, as opposed to a problem with the item.
bool meansNoTrash(int code)
{
    switch (code) {
    case EROFS:
    case EACCES:
    case EPERM:
    case EXDEV:
    case EEXIST:
    case ENOTDIR:
    case ELOOP:
        return true;
    default:
        return false;
    }
}

Outcome failure(const FileError &error)
{
    return {{}, error.code, meansNoTrash(error.code) ? QString::fromLatin1(noUsableTrash) : error.message};
}

// A folder of the user's at `path`: there already, or made (0700) when `make` is set. Answers
// what is wrong, or nothing; without `make` a missing folder counts as one that can be made.
std::optional<FileError> ownFolder(const QString &path, bool make, FileOperations &files)
{
    std::optional<FileStatus> status = files.status(path);
    if (!status) {
        if (!make)
            return std::nullopt;
        if (auto error = files.makeFolder(path, privateFolderMode); error && error->code != EEXIST)
            return error;
        status = files.status(path);
    }
    if (!isOwnFolder(status))
        return FileError::fromErrno(status && status->kind != FileKind::directory ? ENOTDIR : EPERM);
    return std::nullopt;
}

// A Trash folder with its "files" and "info".
std::optional<FileError> trashFolder(const QString &folder, bool make, FileOperations &files)
{
    for (const QString &path : {folder, folder + QLatin1String("/files"), folder + QLatin1String("/info")})
        if (auto error = ownFolder(path, make, files))
            return error;
    return std::nullopt;
}

// `path` with its links resolved as far as it exists, the missing rest appended as it is.
QString resolvedAsFarAsItExists(const QString &path)
{
    QString existing = QDir::cleanPath(path);
    QString rest;
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/") && existing.startsWith(QLatin1Char('/'))) {
        rest = QLatin1Char('/') + QFileInfo(existing).fileName() + rest;
        existing = QFileInfo(existing).path();
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return (canonical.isEmpty() ? existing : (canonical == QLatin1String("/") ? QString() : canonical)) + rest;
}

std::optional<quint64> deviceOfNearest(const QString &path, FileOperations &files)
{
    QString folder = path;
    for (;;) {
        if (const auto status = files.status(folder))
            return status->device;
        if (folder == QLatin1String("/") || !folder.startsWith(QLatin1Char('/')))
            return std::nullopt;
        folder = QFileInfo(folder).path();
    }
}

// The top folder of the volume that holds `folder` (an existing, resolved folder).
QString topOf(const QString &folder, quint64 device, FileOperations &files)
{
    QString top = folder;
    while (top != QLatin1String("/")) {
        const QString parent = QFileInfo(top).path();
        const auto status = files.status(parent);
        if (!status || status->device != device)
            break;
        top = parent;
    }
    return top;
}

struct Place {
    QString folder;               // holds "files" and "info"
    std::optional<QString> top;   // what record paths are relative to; none in the home Trash
};

struct Item {
    QString path;   // the original, its folder resolved
    QString folder; // that folder
    quint64 device = 0;
};

std::optional<Item> itemAt(const QString &path, FileOperations &files)
{
    if (!files.status(path))
        return std::nullopt;
    const QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    const QString name = info.fileName();
    const QString folder = QFileInfo(info.path()).canonicalFilePath();
    const auto folderStatus = folder.isEmpty() ? std::nullopt : files.status(folder);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || !folderStatus)
        return std::nullopt;
    return Item{joined(folder, name), folder, folderStatus->device};
}

// Where `item` goes: the home Trash on its volume, else the volume's own. With `make`, missing
// folders are made.
std::variant<Place, FileError> placeFor(const Item &item, bool make, FileOperations &files)
{
    // A Trash folder that is there must be on the item's volume, or nothing could be renamed into it.
    const auto usable = [&](const QString &folder) -> std::optional<FileError> {
        if (auto error = trashFolder(folder, make, files))
            return error;
        for (const QString &inside : {QStringLiteral("/files"), QStringLiteral("/info")})
            if (const auto status = files.status(folder + inside); status && status->device != item.device)
                return FileError::fromErrno(EXDEV);
        return std::nullopt;
    };

    const QString home = resolvedAsFarAsItExists(homeTrash());
    if (deviceOfNearest(home, files) == item.device) {
        if (make)
            if (auto error = files::makeMissingFolders(home, files))
                return *error;
        if (auto error = usable(home))
            return *error;
        return Place{home, std::nullopt};
    }

    const QString top = topOf(item.folder, item.device, files);
    // The administrator's shared Trash, only when it is a real folder with the sticky bit.
    const QString shared = joined(top, QStringLiteral(".Trash"));
    const auto sharedStatus = files.status(shared);
    if (sharedStatus && sharedStatus->kind == FileKind::directory && (sharedStatus->mode & S_ISVTX)) {
        const QString own = shared + QLatin1Char('/') + uid();
        if (!usable(own))
            return Place{own, top};
    }
    const QString own = joined(top, QStringLiteral(".Trash-") + uid());
    if (auto error = usable(own))
        return *error;
    return Place{own, top};
}

// The n-th name tried for `name` in the Trash: "clip.mov", "clip.2.mov", "clip.3.mov", …, short
// enough that its record's name fits in a folder entry.
std::optional<QString> candidate(const QString &name, int n)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString base = dot > 0 ? name.left(dot) : name;
    const QString rest = (n > 1 ? QLatin1Char('.') + QString::number(n) : QString()) + (dot > 0 ? name.mid(dot) : QString());
    while (!base.isEmpty() && QFile::encodeName(base + rest + recordSuffix).size() > longestName)
        base.chop(base.size() >= 2 && base.back().isLowSurrogate() ? 2 : 1);
    if (base.isEmpty())
        return std::nullopt;
    return base + rest;
}

QByteArray record(const Item &item, const Place &place)
{
    QString original = item.path;
    if (place.top)
        original = *place.top == QLatin1String("/") ? original.mid(1) : original.mid(place.top->size() + 1);
    const QByteArray date =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1();
    return QByteArrayLiteral("[Trash Info]\nPath=") + QFile::encodeName(original).toPercentEncoding("/")
        + QByteArrayLiteral("\nDeletionDate=") + date + '\n';
}

// The records of ours whose items may not have moved yet: a JSON array of their paths in the
// state folder, removed when it empties. Failures to read or write it are ignored.
class RecordList {
public:
    explicit RecordList(const QString &stateDirectory)
        : m_folder(stateDirectory)
        , m_path(stateDirectory.isEmpty() ? QString() : stateDirectory + QLatin1Char('/') + recordListName)
        , m_records(m_path.isEmpty() ? QStringList() : files::readStateList(m_path))
    {
    }

    // Removes the listed records of `trashFolder` whose items are not in its "files".
    void tidy(const QString &trashFolder, FileOperations &files)
    {
        const QString infoFolder = trashFolder + QLatin1String("/info/");
        const qsizetype before = m_records.size();
        m_records.removeIf([&](const QString &record) {
            if (!record.startsWith(infoFolder) || !record.endsWith(recordSuffix))
                return false;
            const QString name = record.mid(infoFolder.size()).chopped(recordSuffix.size());
            if (!name.isEmpty() && !name.contains(QLatin1Char('/'))
                && !files.status(trashFolder + QLatin1String("/files/") + name))
                files.removeFile(record);
            return true;
        });
        if (m_records.size() != before)
            write();
    }

    void add(const QString &record)
    {
        if (m_path.isEmpty())
            return;
        m_records.append(record);
        write();
    }

    void drop(const QString &record)
    {
        if (m_records.removeAll(record) > 0)
            write();
    }

private:
    void write() const
    {
        if (m_records.isEmpty())
            QFile::remove(m_path);
        else // on disk before the record it lists is made
            files::writeStateFile(m_folder, m_path,
                                  QJsonDocument(QJsonArray::fromStringList(m_records)).toJson(QJsonDocument::Compact));
    }

    QString m_folder;
    QString m_path; // empty: no list is kept
    QStringList m_records;
};

} // namespace

QString homeTrash()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1String("/Trash");
}

bool isTrashed(const QString &path)
{
    const QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    const QFileInfo filesFolder(info.path());
    if (filesFolder.fileName() != QLatin1String("files"))
        return false;
    const QFileInfo trash(filesFolder.path());
    const bool named = trash.fileName() == QLatin1String(".Trash-") + uid()
        || (trash.fileName() == uid() && QFileInfo(trash.path()).fileName() == QLatin1String(".Trash"))
        || trash.canonicalFilePath() == QFileInfo(homeTrash()).canonicalFilePath();
    return named && files::status(info.filePath()).has_value()
        && QFileInfo(trash.filePath() + QLatin1String("/info/") + info.fileName() + recordSuffix).isFile();
}

std::optional<QString> folderFor(const QString &path, FileOperations &files)
{
    const auto item = itemAt(path, files);
    if (!item)
        return std::nullopt;
    const auto place = placeFor(*item, false, files);
    if (const auto *found = std::get_if<Place>(&place))
        return found->folder;
    return std::nullopt;
}

std::optional<QString> folderFor(const QString &path)
{
    files::SystemFileOperations files;
    return folderFor(path, files);
}

Outcome moveToTrash(const QString &path, FileOperations &files, const QString &stateDirectory)
{
    QMutexLocker locker(&movesLock);
    const auto item = itemAt(path, files);
    if (!item)
        return failure(FileError::fromErrno(ENOENT));
    const auto found = placeFor(*item, true, files);
    if (const auto *error = std::get_if<FileError>(&found))
        return failure(*error);
    const Place &place = std::get<Place>(found);
    const QByteArray contents = record(*item, place);
    RecordList ours(stateDirectory);
    ours.tidy(place.folder, files);

    const QString name = QFileInfo(item->path).fileName();
    for (int n = 1; n <= mostNames; ++n) {
        const auto entry = candidate(name, n);
        if (!entry)
            return failure(FileError::fromErrno(ENAMETOOLONG));
        const QString target = place.folder + QLatin1String("/files/") + *entry;
        const QString info = place.folder + QLatin1String("/info/") + *entry + recordSuffix;
        if (files.status(target) || files.status(info))
            continue;
        // The record claims the name; only then does the item move.
        ours.add(info);
        if (auto error = files.createNew(info, contents, recordMode)) {
            ours.drop(info);
            if (error->code == EEXIST)
                continue;
            return failure(*error);
        }
        auto moved = files.renameNoReplace(item->path, target);
        if (!moved) {
            ours.drop(info);
            return {target, 0, {}};
        }
        if (!files.removeFile(info))
            ours.drop(info); // a record that stays is tidied the next time
        if (moved->code == EXDEV)
            return failure(*moved);
        if (moved->code != EEXIST)
            return {{}, moved->code, moved->message}; // the item's own trouble, such as its folder's permissions
    }
    return failure(FileError::fromErrno(EEXIST));
}

Outcome moveToTrash(const QString &path)
{
    files::SystemFileOperations files;
    return moveToTrash(path, files);
}

} // namespace kbl::trash
