/*
 * Walks the picked folders for large videos, probes them in parallel, and later puts each
 * converted file beside its original and clears that original by deleting or trashing it. A scan
 * takes a snapshot of the folder list, collects candidates, then turns the ones that probe well
 * into items. For one item the order is prepareSource, workURL, saveSync, then clearOriginalsSync,
 * which relies on the output path and sizes recorded in the item. The coroutine versions of scan,
 * save and clear run the blocking bodies on a worker thread. m_lock covers the folder list, the
 * held access and the registry file, while m_clearing keeps clearings apart.
 */
#include "FolderLibrary/FolderLibrary.h"

#include "Bookmarks/Bookmark.h"
#include "Conditions/ConditionsReader.h"
#include "Files/StateFolder.h"
#include "Json/Json.h"
#include "Library/FileThumbnail.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QThreadPool>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <cerrno>
#include <utility>
#include <vector>

namespace kbl {

using files::FileKind;

namespace {

const QLatin1String registryName("folder-work.json");
const QLatin1String convertedMark("(HEVC)");

// What is wrong with a new file that is to replace an original for good.
const QString sizeNotRecorded = QStringLiteral("the new file's size wasn't recorded");
const QString sizeChanged = QStringLiteral("the new file has changed since it was saved");
const QString originalChanged = QStringLiteral("the original has changed since it was converted");

// The name after its last dot, and before it ("clip.tar.mov" → "mov", "clip.tar").
QString extensionOf(const QString &name)
{
    // A dot at index 0 marks a hidden name, not an extension: ".mov" gives an empty string, as
    // does a name without a dot, where lastIndexOf returns -1.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? QString() : name.mid(dot + 1);
}

QString withoutExtension(const QString &name)
{
    // Uses the same test as extensionOf, so the two split a name at the same dot; ".mov" is
    // returned whole.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? name : name.left(dot);
}

QString childPath(const QString &folder, const QString &name)
{
    // The root already ends in a slash, so joining it the usual way would give "//clip.mov" and a
    // second spelling of the same path.
    return folder == QLatin1String("/") ? folder + name : folder + QLatin1Char('/') + name;
}

QString fileNameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

QString folderOf(const QString &path)
{
    return QFileInfo(path).path();
}

// The earlier of the two: Linux gives every copy a new birth time, while the modification time
// travels with the file (and is what saving carries over to the new file).
std::optional<QDateTime> dateOf(const files::FileStatus &status)
{
    if (status.created && status.modified)
        return std::min(*status.created, *status.modified);
    // With at most one of the two known, that one is used; with neither, the result is empty and
    // the item has no date.
    return status.created ? status.created : status.modified;
}

} // namespace

// A file that passed the walk's checks but has not been probed yet. Its size also stands in when
// the probe reports none.
struct FolderLibrary::Candidate {
    QString path; // standardized, as the walk reached it
    qint64 size = 0;
    std::optional<QDateTime> date;
};

const QSet<QString> &FolderLibrary::videoExtensions()
{
    // Built once, on first use, and then shared by the threads that scan. Callers lower-case an
    // extension before the lookup, so entries must be lower-case to match.
    static const QSet<QString> set{QStringLiteral("mov"), QStringLiteral("mp4"), QStringLiteral("m4v"),
                                   QStringLiteral("qt"), QStringLiteral("3gp")};
    return set;
}

const QSet<QString> &FolderLibrary::packageExtensions()
{
    static const QSet<QString> set{
        QStringLiteral("app"),           QStringLiteral("bundle"),        QStringLiteral("framework"),
        QStringLiteral("plugin"),        QStringLiteral("kext"),          QStringLiteral("rtfd"),
        QStringLiteral("photoslibrary"), QStringLiteral("photolibrary"),  QStringLiteral("aplibrary"),
        QStringLiteral("migratedphotolibrary"), QStringLiteral("imovielibrary"), QStringLiteral("fcpbundle"),
        QStringLiteral("tvlibrary"),     QStringLiteral("musiclibrary"),  QStringLiteral("kblphotos"),
    };
    return set;
}

// Members are initialized in the order the header declares them, and two steps rely on it: m_files
// reads stateDirectory before it is moved into m_stateDirectory, and m_workRegistry is built from
// the member, not from the parameter, which is empty by then.
FolderLibrary::FolderLibrary(QList<FolderSource> folders, QString stateDirectory, Options options)
    : m_files(options.files ? std::move(options.files) : std::make_shared<files::SystemFileOperations>(stateDirectory))
    , m_workFolders(std::move(options.cacheDirectory))
    , m_probe(options.probe ? std::move(options.probe) : ProbeFunction([](const QString &path) {
        return VideoProbe::probeSync(path);
    }))
    , m_stateDirectory(std::move(stateDirectory))
    , m_workRegistry(m_stateDirectory + QLatin1Char('/') + registryName)
    , m_folders(std::move(folders))
{
    QMutexLocker locker(&m_lock);
    startAccess();
}

FolderLibrary::~FolderLibrary()
{
    QMutexLocker locker(&m_lock);
    stopAccess();
}

void FolderLibrary::startAccess()
{
    for (const FolderSource &folder : std::as_const(m_folders)) {
        if (!folder.bookmark)
            continue;
        // A bookmark that doesn't resolve, or on which access is refused, is passed over without
        // an error. The folder stays in m_folders and is still scanned by its stored path.
        const auto resolved = bookmarks::resolve(*folder.bookmark);
        // The resolved path is kept, not folder.path, because stopAccess() must release exactly
        // what was acquired here, and the two can differ.
        if (resolved && bookmarks::startAccessing(*resolved))
            m_accessing.append(*resolved);
    }
}

void FolderLibrary::stopAccess()
{
    for (const QString &path : std::as_const(m_accessing))
        bookmarks::stopAccessing(path);
    // Emptied so that a second call, such as the destructor's after setFolders(), doesn't release
    // the same access twice.
    m_accessing.clear();
}

void FolderLibrary::setFolders(QList<FolderSource> folders)
{
    {
        QMutexLocker locker(&m_lock);
        stopAccess();
        m_folders = std::move(folders);
    }
    QMutexLocker locker(&m_lock);
    startAccess();
}

QList<FolderSource> FolderLibrary::currentFolders() const
{
    QMutexLocker locker(&m_lock);
    // Returns a copy made under the lock, so a scan keeps working on its own list while
    // setFolders() replaces this one.
    return m_folders;
}

QStringList FolderLibrary::accessedFolders() const
{
    QMutexLocker locker(&m_lock);
    return m_accessing;
}

bool FolderLibrary::owns(const SourceRef &ref) const
{
    return ref.isFile();
}

// ---- Scanning ------------------------------------------------------------------------------

QList<FolderLibrary::Candidate> FolderLibrary::candidates(const QList<FolderSource> &folders, qint64 minimumBytes)
{
    using Identity = std::pair<quint64, quint64>; // device, inode
    QList<Candidate> out;
    QSet<QString> seenPaths;
    QSet<Identity> seenFiles;      // the same file through another name or folder
    QSet<Identity> walkedFolders;  // bind mounts can make a folder its own descendant

    // One open folder on the way down: its listing and the position to go on from. A stack of
    // these replaces recursion, so a deep tree grows the vector and not the thread's call stack.
    struct Level {
        QString folder;
        QList<files::FolderEntry> entries;
        qsizetype next = 0;
    };

    for (const FolderSource &source : folders) {
        const QString root = standardizedPath(source.path);
        std::vector<Level> stack;
        // A folder that can't be listed pushes nothing, so the loop below ends at once and the
        // next source is tried.
        if (auto entries = m_files->folderEntries(root))
            stack.push_back({root, std::move(*entries)});

        while (!stack.empty()) {
            // This reference points into the vector, so a push_back may leave it dangling. Entry
            // and path are therefore copied out before anything is pushed.
            Level &level = stack.back();
            if (level.next >= level.entries.size()) {
                stack.pop_back();
                continue;
            }
            // The position moves on before any check, so each `continue` below skips just this
            // entry and the loop always makes progress.
            const files::FolderEntry entry = level.entries.at(level.next++);
            if (entry.name.startsWith(QLatin1Char('.')))
                continue;
            const QString path = childPath(level.folder, entry.name);

            if (entry.kind == FileKind::directory) {
                // The extension is checked before the status call, so a package costs no further
                // file access.
                if (packageExtensions().contains(extensionOf(entry.name).toLower()))
                    continue;
                const auto status = m_files->status(path);
                if (!status || status->kind != FileKind::directory)
                    continue;
                // The set is shared by all sources. A picked root itself isn't entered in it, so a
                // folder picked both directly and through its parent can be listed twice;
                // seenFiles then drops the repeated videos.
                if (walkedFolders.contains({status->device, status->inode}))
                    continue;
                walkedFolders.insert({status->device, status->inode});
                if (auto entries = m_files->folderEntries(path))
                    stack.push_back({path, std::move(*entries)}); // `level` is not used past this point
                continue;
            }

            if (!videoExtensions().contains(extensionOf(entry.name).toLower()))
                continue;
            if (withoutExtension(entry.name).endsWith(convertedMark))
                continue;
            const auto status = m_files->status(path);
            // The limit is inclusive: a file of exactly minimumBytes is kept.
            if (!status || status->kind != FileKind::regular || status->size < minimumBytes)
                continue;
            // Hard links share device and inode, so two names of one video give one candidate. The
            // name met first wins, which makes the order of the folders matter.
            const Identity identity{status->device, status->inode};
            if (seenPaths.contains(path) || seenFiles.contains(identity))
                continue;
            seenPaths.insert(path);
            seenFiles.insert(identity);
            out.append({path, status->size, dateOf(*status)});
        }
    }
    return out;
}

// Blocks until the last probe has finished. The walk runs first on the calling thread, and just
// the probes are spread over a pool of its own.
QList<VideoItem> FolderLibrary::scanSync(qint64 minimumBytes, const std::function<void(qint64)> &found)
{
    const QList<FolderSource> folders = currentFolders();
    const QList<Candidate> list = candidates(folders, minimumBytes);

    Counter counter;
    QMutex resultsLock;
    QList<VideoItem> results; // in the order the probes finish
    QThreadPool pool;         // starts the next probe as soon as one finishes
    pool.setMaxThreadCount(probesAtOnce);
    for (const Candidate &candidate : list) {
        // The candidate is captured by value because the loop variable ends with its iteration.
        // The other locals are captured by reference, which holds only because waitForDone() below
        // keeps them alive.
        pool.start([&, candidate] {
            const ProbeResult probed = m_probe(candidate.path);
            // A file that can't be probed is left out of the results and isn't counted in the
            // progress either.
            if (!probed)
                return;
            VideoFacts facts = *probed;
            // A probe that reports 0 bytes for a file the walk measured at 5000000 yields 5000000,
            // so later size comparisons have a real value.
            if (facts.fileBytes == 0)
                facts.fileBytes = candidate.size;
            const qint64 count = counter.next();
            // Called on a pool thread without resultsLock held, so calls can overlap and arrive
            // out of order; the callback has to cope with both.
            if (found)
                found(count);

            VideoItem item;
            item.ref = SourceRef::file(candidate.path);
            item.fileName = fileNameOf(candidate.path);
            item.title = withoutExtension(item.fileName);
            item.date = candidate.date;
            item.origin = VideoOrigin::guess(item.fileName, folderOf(candidate.path));
            item.facts = facts;
            QMutexLocker locker(&resultsLock);
            results.append(std::move(item));
        });
    }
    // Must come before the return: until then running probes still append to results and use the
    // counter and the callback.
    pool.waitForDone();
    return results;
}

// The worker thread that runs scanSync() waits there for the probes, which have their own pool, so
// several scans at once can't starve each other's probes. `this` is captured as a plain pointer:
// the library must outlive the task.
QCoro::Task<Expected<QList<VideoItem>, LibraryError>> FolderLibrary::scan(qint64 minimumBytes,
                                                                           std::function<void(qint64)> found)
{
    // The future is named: GCC 12 destroys temporaries of an awaited full expression twice.
    QFuture<QList<VideoItem>> work =
        QtConcurrent::run([this, minimumBytes, found] { return scanSync(minimumBytes, found); });
    QList<VideoItem> items = co_await work;
    co_return items;
}

// The ref is taken by value, so the coroutine itself holds it while the image is awaited. A ref
// that isn't a file gives no image.
QCoro::Task<std::optional<QImage>> FolderLibrary::thumbnail(SourceRef ref, qint64 maxPixels)
{
    const auto *file = ref.asFile();
    if (!file)
        co_return std::nullopt;
    std::optional<QImage> image = co_await FileThumbnail::image(file->path, maxPixels);
    co_return image;
}

// ---- Sources and work files ----------------------------------------------------------------

QCoro::Task<Expected<PreparedSource, LibraryError>> FolderLibrary::prepareSource(QueueItem item)
{
    const auto *file = item.sourceRef.asFile();
    if (!file)
        co_return LibraryError::notFound();
    const auto status = m_files->status(file->path);
    // A file that is gone, isn't a regular file or can't be read gives the same notFound. On
    // success the original's own path is handed out, with no copy made.
    if (!status || status->kind != FileKind::regular || !m_files->isReadable(file->path))
        co_return LibraryError::notFound();
    co_return PreparedSource(file->path);
}

// Chooses a folder in three steps: a private one near the original, then the shared folder, then
// the shared folder's bare path. A path is returned even if no folder could be made, as this
// method has no way to report failure.
QString FolderLibrary::workURL(const QueueItem &item, const QString &fileExtension)
{
    const auto *file = item.sourceRef.asFile();
    std::optional<QString> folder = m_workFolders.makeFolderNear(file ? file->path : m_workFolders.cacheWorkRoot());
    if (!folder)
        folder = m_workFolders.sharedFolder();
    const QString path = folder.value_or(m_workFolders.sharedFolderPath());
    // Recorded before the path is handed out, so removeWorkFiles() can find the folder even in a
    // later run if this one ends early.
    registerWorkFolder(path);
    // The random name keeps two conversions in one folder apart. The extension is passed without
    // its dot: "mp4" gives "<UUID>.mp4".
    return path + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('.')
        + fileExtension;
}

void FolderLibrary::registerWorkFolder(const QString &folder)
{
    // The lock covers reading, appending and writing together; otherwise two threads registering
    // at once could each write a list without the other's folder.
    QMutexLocker locker(&m_lock);
    QStringList list = files::readStateList(m_workRegistry);
    if (list.contains(folder))
        return;
    list.append(folder);
    if (const auto bytes = json::encode(QJsonArray::fromStringList(list)))
        files::writeStateFile(m_stateDirectory, m_workRegistry, *bytes);
}

void FolderLibrary::removeWorkFiles()
{
    QMutexLocker locker(&m_lock);
    for (const QString &folder : files::readStateList(m_workRegistry))
        files::WorkFolders::remove(folder); // only folders of ours; anything else stays
    // The list goes last, so a removal cut short still leaves it for the next call. The lock is
    // held throughout, so no folder can be registered between the loop and this line and then be
    // forgotten.
    QFile::remove(m_workRegistry);
}

namespace {

// Where a new file of the item goes: the original's folder.
QString destinationFolder(const QueueItem &item)
{
    const auto *file = item.sourceRef.asFile();
    return file ? folderOf(file->path) : folderOf(QDir::homePath());
}

} // namespace

qint64 FolderLibrary::freeSpace(const QueueItem &item)
{
    // Measured on the original's folder, not the work folder, since that is where saveSync() puts
    // the new file.
    return ConditionsReader::freeSpace(destinationFolder(item));
}

std::optional<VolumeID> FolderLibrary::spaceVolume(const QueueItem &item)
{
    // Asks about the same folder as freeSpace(), so both answers concern one volume.
    return ConditionsReader::volume(destinationFolder(item));
}

// ---- Saving --------------------------------------------------------------------------------

void FolderLibrary::copyFileDetails(const QString &from, const QString &to)
{
    // With the original gone there is nothing to copy, and the new file keeps its own date.
    if (!files::status(from))
        return;
    files::copyModificationTime(from, to);
    if (const auto tags = files::tags(from); tags && !tags->isEmpty())
        files::setTags(to, *tags);
}

// Tries numbered names in the original's folder until one is free. For "/v/clip.mov" and a work
// file ending in ".mp4" these are "clip (HEVC).mp4", "clip (HEVC 2).mp4", "clip (HEVC 3).mp4" and
// so on. The work file is moved if possible and copied otherwise.
Expected<OutputRef, LibraryError> FolderLibrary::saveSync(const QString &workFile, const QueueItem &item)
{
    const auto *file = item.sourceRef.asFile();
    if (!file)
        return LibraryError::notFound();
    const QString original = file->path;
    const QString folder = folderOf(original);
    const QString name = withoutExtension(fileNameOf(original));
    const QString extension = extensionOf(fileNameOf(workFile));
    const QString dotExtension = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;

    // Far beyond any real folder; only a file system that answers "taken" to everything gets here.
    constexpr int lastNumber = 100000;
    std::optional<files::FileError> failure;
    for (int n = 1; n <= lastNumber; ++n) {
        const QString destination = folder + QLatin1Char('/') + name
            + (n == 1 ? QStringLiteral(" (HEVC)") : QStringLiteral(" (HEVC %1)").arg(n)) + dotExtension;
        // Just a cheap skip of names known to be taken. It can't reserve a name, so the steps
        // below must refuse a taken one themselves.
        if (m_files->status(destination))
            continue;
        // Both steps refuse a taken name, so a file that appears meanwhile only moves us on.
        failure = m_files->renameNoReplace(workFile, destination);
        if (failure && failure->code == EEXIST)
            continue;
        // Any failure but a taken name leads to a copy, for example EXDEV when the work folder
        // lies on another device and a rename can't cross over.
        if (failure) {
            failure = m_files->copyNoReplace(workFile, destination);
            if (failure && failure->code == EEXIST)
                continue;
            // The work file is still in place here, so a failed copy doesn't lose the conversion.
            if (failure)
                return LibraryError::saveFailed(failure->message);
            // Comes after the copy has succeeded. The result is ignored: a leftover work file
            // doesn't make the save fail.
            m_files->removeFile(workFile);
        }
        // Reads the original, so it has to happen while that still exists, before any clearing.
        // The sync follows it, once the file's contents and details are written.
        copyFileDetails(original, destination);
        files::syncFile(destination);
        return OutputRef::file(destination);
    }
    // If the status check found every name taken, no rename was tried and failure is empty; the
    // EEXIST text stands in for it.
    return LibraryError::saveFailed(failure ? failure->message : files::FileError::fromErrno(EEXIST).message);
}

// Both arguments are copied into the worker's lambda, so the caller's objects may go away while
// the save runs.
QCoro::Task<Expected<OutputRef, LibraryError>> FolderLibrary::save(QString workFile, QueueItem item)
{
    QFuture<Expected<OutputRef, LibraryError>> work =
        QtConcurrent::run([this, workFile, item] { return saveSync(workFile, item); });
    Expected<OutputRef, LibraryError> result = co_await work;
    co_return result;
}

// ---- Clearing ------------------------------------------------------------------------------

namespace {

// Why the original is not the file that was converted, by its size and, where it was recorded,
// its modification time; none when it is.
std::optional<files::FileError> changedSinceConverted(const QueueItem &item, const files::FileStatus &original)
{
    // A sourceBytes of 0 means no size was recorded, so the size isn't compared.
    const bool sizeDiffers = item.sourceBytes > 0 && item.sourceBytes != original.size;
    // Compared in whole seconds, as a stored time may have lost its fraction: 12:00:05.200 and
    // 12:00:05.900 count as equal, 12:00:05 and 12:00:06 don't. A time missing on either side
    // doesn't count as a difference.
    const bool timeDiffers = item.sourceModified && original.modified
        && item.sourceModified->toSecsSinceEpoch() != original.modified->toSecsSinceEpoch();
    if (sizeDiffers || timeDiffers)
        return files::FileError{0, originalChanged};
    return std::nullopt;
}

// Why the original of a converted item is not to be deleted for good; none when it may go.
std::optional<files::FileError> deletionRefused(const QueueItem &item, const files::FileStatus &newFile,
                                                const files::FileStatus &original)
{
    // Deleting can't be undone, so an unknown size refuses instead of passing. The new file is
    // checked before the original, and the first check that fails supplies the message.
    if (!item.outputBytes)
        return files::FileError{0, sizeNotRecorded};
    if (*item.outputBytes != newFile.size)
        return files::FileError{0, sizeChanged};
    return changedSinceConverted(item, original);
}

// The name a new file takes when its original is cleared: the original's, with the new file's
// own extension.
QString takenName(const QString &original, const QString &newFile)
{
    // "/v/clip.mov" with "clip (HEVC).mp4" gives "/v/clip.mp4". With "clip (HEVC).mov" it gives
    // "/v/clip.mov", the original's own path, which is free only after the original has gone.
    return folderOf(original) + QLatin1Char('/') + withoutExtension(fileNameOf(original)) + QLatin1Char('.')
        + extensionOf(fileNameOf(newFile));
}

} // namespace

std::optional<FolderLibrary::ClearingFiles> FolderLibrary::clearingFiles(const QueueItem &item) const
{
    const auto *source = item.sourceRef.asFile();
    const auto *output = item.outputRef ? item.outputRef->asFile() : nullptr;
    if (!source || !output)
        return std::nullopt;
    ClearingFiles found{source->path, output->path, {}, std::nullopt};
    // The original is never touched without its new file in place.
    const auto newFile = m_files->status(found.output);
    if (!newFile || newFile->kind != FileKind::regular)
        return std::nullopt;
    found.newFile = *newFile;
    // An original that is gone is not a reason to return none: the caller then skips the removal
    // and goes on to the rename, which finishes a clearing that stopped between the two.
    found.original = m_files->status(found.originalPath);
    if (found.original && (found.originalPath == found.output || found.original->sameFile(*newFile)))
        return std::nullopt; // the "original" is the new file itself
    return found;
}

std::optional<QString> FolderLibrary::clearedBefore(const QueueItem &item) const
{
    const auto *source = item.sourceRef.asFile();
    const auto *output = item.outputRef ? item.outputRef->asFile() : nullptr;
    // The recorded size is the evidence that the file under the target name is the new one, so
    // without it nothing can be concluded. An output still at its old path means the rename hasn't
    // happened.
    if (!source || !output || !item.outputBytes || m_files->status(output->path))
        return std::nullopt;
    const QString target = takenName(source->path, output->path);
    // Under another extension the original had a name of its own, which must be free now.
    if (target != source->path && m_files->status(source->path))
        return std::nullopt;
    const auto moved = m_files->status(target);
    if (!moved || moved->kind != FileKind::regular || moved->size != *item.outputBytes)
        return std::nullopt;
    return target;
}

std::optional<VolumeID> FolderLibrary::volumeFreedByClearing(const QueueItem &item, OriginalsChoice choice)
{
    // A freedesktop Trash always lies on the trashed file's own volume: trashing frees nothing.
    if (choice != OriginalsChoice::deleteAfterCheck)
        return std::nullopt;
    const auto found = clearingFiles(item);
    // Applies the same deletionRefused() test as the clearing itself, so space isn't promised for
    // an original that would then be kept.
    if (!found || !found->original || found->original->kind != FileKind::regular
        || deletionRefused(item, found->newFile, *found->original))
        return std::nullopt;
    return found->original->device;
}

Expected<ClearedOutputs, LibraryError> FolderLibrary::clearOriginalsSync(const QList<QueueItem> &items,
                                                                         OriginalsChoice choice,
                                                                         const ClearedItem &cleared)
{
    // Held for the whole list, so a second clearing waits for this one. The callback runs under it
    // too, and the mutex isn't recursive: calling clearOriginalsSync() from the callback on the
    // same thread would deadlock.
    QMutexLocker single(&m_clearing);
    ClearedOutputs result;
    std::optional<QString> firstError;
    const auto remember = [&](const QString &message) {
        if (!firstError)
            firstError = message;
    };
    // Reports an item as soon as it is done, so the caller knows of it before the next original is
    // touched.
    const auto record = [&](const QString &id, const QString &path) {
        result.insert(id, OutputRef::file(path));
        if (cleared)
            cleared(id, OutputRef::file(path));
    };

    for (const QueueItem &item : items) {
        const auto found = clearingFiles(item);
        if (!found) {
            // Without a new file at its recorded path, the item either was renamed by an earlier
            // clearing and is reported again, or is left alone and missing from the result.
            if (const auto moved = clearedBefore(item))
                record(item.id, *moved);
            continue;
        }
        const QString &original = found->originalPath;
        QString finalPath = found->output;

        if (const auto &old = found->original) {
            std::optional<files::FileError> error;
            // A folder now standing at the original's path is refused under both choices, before
            // anything could be removed.
            if (old->kind == FileKind::directory)
                error = files::FileError::fromErrno(EISDIR);
            else if (choice == OriginalsChoice::deleteAfterCheck)
                error = deletionRefused(item, found->newFile, *old);
            else
                error = changedSinceConverted(item, *old); // the Trash would keep what the new file lacks
            // Reached with no error only after the checks above have passed. This is the step that
            // takes the original away.
            if (!error)
                error = choice == OriginalsChoice::deleteAfterCheck ? m_files->removeFile(original)
                                                                     : m_files->moveToTrash(original);
            // The item is left out of the result and its new file keeps the "(HEVC)" name; the
            // remaining items are still worked on.
            if (error) {
                remember(error->message);
                continue;
            }
        }

        // The new file takes the original's name (with its own extension) when that is free.
        const QString target = takenName(original, finalPath);
        // Has to follow the removal, since the target may be the original's own path. A taken name
        // or failed rename isn't an error: the original is already cleared, so the item is
        // recorded under the name the new file has now.
        if (target != finalPath && !m_files->status(target) && !m_files->renameNoReplace(finalPath, target))
            finalPath = target;
        record(item.id, finalPath);
    }

    // An error is returned only if nothing was cleared. With two items cleared and one refused,
    // the caller gets the two and must notice the third by its absence. An empty list gives an
    // empty success.
    if (result.isEmpty() && firstError)
        return LibraryError::clearFailed(*firstError);
    return result;
}

// The cleared callback runs on the worker thread, not on the caller's.
QCoro::Task<Expected<ClearedOutputs, LibraryError>> FolderLibrary::clearOriginals(QList<QueueItem> items,
                                                                                  OriginalsChoice choice,
                                                                                  ClearedItem cleared)
{
    QFuture<Expected<ClearedOutputs, LibraryError>> work =
        QtConcurrent::run([this, items, choice, cleared] { return clearOriginalsSync(items, choice, cleared); });
    Expected<ClearedOutputs, LibraryError> result = co_await work;
    co_return result;
}

} // namespace kbl
