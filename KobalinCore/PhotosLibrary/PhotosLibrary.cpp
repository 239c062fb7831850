/*
 * Carries out the photo-library side of a conversion run against a photo store: it filters the
 * stored videos into items, hands out a readable source for each, saves the converted file as a
 * new asset and then deletes the originals. Blocking store calls run on worker threads through
 * QtConcurrent, and the coroutines await their futures. The static helpers feed one another during
 * a scan: the filter yields candidates, and each candidate becomes an item with facts, origin and
 * title. Clearing relies on a save having come first, because an item without an output reference
 * is skipped. Operations share only the store pointer and the work folder path, both fixed at
 * construction.
 */
#include "PhotosLibrary/PhotosLibrary.h"

#include "Conditions/ConditionsReader.h"
#include "Formatting/Format.h"
#include "Probe/VideoProbe.h"
#include "WorkFolders/WorkFolders.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QThreadPool>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

// Worker lambdas go into named futures, never inside a co_await expression: g++ 12 destroys
// such temporaries twice.

namespace kbl {

namespace {

// Upper bound on the threads of the scan's own pool, and so on the videos opened and probed at the
// same moment.
constexpr int makersAtOnce = 4;
constexpr double estimatedFps = 30;
// Lower bound for a duration in seconds, so the bitrate division in estimatedFacts never divides
// by zero.
constexpr double shortestDuration = 0.1;
constexpr double estimatedAudioBitrate = 128000;

QString newUuid()
{
    // A fresh identifier for each work file keeps parallel or repeated runs in the same folder
    // from overwriting each other's files.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Only plain extensions become part of a work file's name.
bool isPlainExtension(const QString &extension)
{
    // Built once, on the first call. An empty extension fails the pattern, so callers then fall
    // back to "mov".
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    return form.match(extension).hasMatch();
}

// Looks at the last path component only, so a dot in a folder name doesn't count: "a.b/clip" gives
// an empty string and "clip.tar.gz" gives "gz". A dot in first place marks a hidden file, not an
// extension, so ".mov" gives an empty string too.
QString pathExtension(const QString &fileName)
{
    const QString last = fileName.section(QLatin1Char('/'), -1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? last.mid(dot + 1) : QString();
}

// Takes the first match in the asset's own order. The scan's filter and the export in
// prepareSource both use it, so they settle on the same resource for an asset whose resources
// haven't changed.
std::optional<photos::Resource> firstVideoResource(const photos::Asset &asset)
{
    for (const photos::Resource &r : asset.resources)
        if (r.type == photos::ResourceType::video)
            return r;
    return std::nullopt;
}

// Compares the domain as well as the code, since an error code has meaning only within its domain.
// clearOriginals uses this to tell a refusal by the user from a real failure.
bool isDeclined(const photos::PhotosError &error)
{
    return error.domain == photos::errorDomain && error.code == photos::ErrorCode::userDeclined;
}

} // namespace

// cleanPath drops a trailing slash, and later code depends on that. QFileInfo("/a/work").path() is
// "/a", the parent that the space queries want, while "/a/work/" would give "/a/work" itself.
PhotosLibrary::PhotosLibrary(QString workDirectory, photos::PhotoStore &store)
    : m_workDirectory(QDir::cleanPath(std::move(workDirectory)))
    , m_store(&store)
{
}

QString PhotosLibrary::defaultWorkDirectory()
{
    return files::WorkFolders().sharedFolderPath();
}

// --- Access ---

LibraryAccess PhotosLibrary::accessFrom(int platformStatus)
{
    // The status arrives as a plain int, so a value outside the known cases can reach the default
    // branch and is treated as no access.
    switch (platformStatus) {
    case int(photos::AuthorizationStatus::notDetermined):
        return LibraryAccess::notDetermined;
    case int(photos::AuthorizationStatus::authorized):
        return LibraryAccess::full;
    case int(photos::AuthorizationStatus::limited):
        return LibraryAccess::limited;
    default: // restricted, denied and anything unknown
        return LibraryAccess::denied;
    }
}

LibraryAccess PhotosLibrary::access(photos::PhotoStore &store)
{
    return accessFrom(int(store.authorizationStatus()));
}

QCoro::Task<LibraryAccess> PhotosLibrary::requestAccess(photos::PhotoStore &store)
{
    QCoro::Task<photos::AuthorizationStatus> asking = store.requestAuthorization();
    const photos::AuthorizationStatus status = co_await asking;
    co_return accessFrom(int(status));
}

qint64 PhotosLibrary::visibleVideoCount(photos::PhotoStore &store)
{
    return store.fetchVideoAssetCount();
}

bool PhotosLibrary::owns(const SourceRef &ref) const
{
    return ref.isPhotos();
}

// --- Scan ---

std::optional<PhotosLibrary::Candidate> PhotosLibrary::candidate(const photos::Asset &asset, qint64 minimumBytes)
{
    using namespace photos;
    // Checked first because it needs nothing but the flags; either subtype bit is enough to reject
    // the asset.
    if (asset.mediaSubtypes & (MediaSubtype::highFrameRateVideo | MediaSubtype::cinematicVideo))
        return std::nullopt;
    if (asset.resources.isEmpty())
        return std::nullopt;
    // The whole resource list is searched before a video is picked, because one adjustment or
    // full-size video resource anywhere in it marks the asset as edited.
    for (const Resource &r : asset.resources)
        if (r.type == ResourceType::adjustmentData || r.type == ResourceType::fullSizeVideo)
            return std::nullopt; // edited
    const std::optional<Resource> video = firstVideoResource(asset);
    if (!video)
        return std::nullopt;
    // An unknown size counts as 0, so such an asset is dropped under any positive floor and passes
    // with a floor of 0. A size equal to the floor passes as well.
    const qint64 size = video->fileSize.value_or(0);
    if (size < minimumBytes)
        return std::nullopt;
    // Unknown availability counts as local. makeItemSync then tries to open the file and keeps the
    // estimate if that fails.
    return Candidate{asset, *video, size, !video->locallyAvailable.value_or(true)};
}

VideoFacts PhotosLibrary::estimatedFacts(const photos::Asset &asset, qint64 size)
{
    // NaN and infinity are caught before std::max, which doesn't handle NaN reliably. These, like
    // zero and negative durations, become 0.1 seconds.
    const double duration = std::isfinite(asset.duration) ? std::max(asset.duration, shortestDuration) : shortestDuration;
    VideoFacts facts;
    facts.width = asset.pixelWidth;
    facts.height = asset.pixelHeight;
    facts.rotation = 0;
    facts.fps = estimatedFps;
    facts.duration = duration;
    facts.videoCodec = QStringLiteral("????");
    // Total bits per second minus the assumed audio share. 10,000,000 bytes over 10 seconds make
    // 8,000,000 bits per second, less 128,000 for audio, so 7,872,000. A tiny file, say 1,000
    // bytes over 10 seconds, would go negative and is held at 0.
    facts.videoBitrate = std::max(0.0, double(size) * 8.0 / duration - estimatedAudioBitrate);
    facts.audioBitrate = estimatedAudioBitrate;
    facts.audioTrackCount = 1;
    facts.isTenBit = false;
    facts.isHDR = false;
    facts.fileBytes = size;
    return facts;
}

// Guesses where a video came from; the first matching rule wins, so the order matters. The store's
// own screen recording flag outranks the file name, and the name outranks the asset's source and
// location.
VideoOrigin PhotosLibrary::origin(const photos::Asset &asset, const QString &fileName)
{
    if (asset.mediaSubtypes & photos::MediaSubtype::screenRecordingVideo)
        return VideoOrigin::screenRecording;
    // Lower-casing lets one set of patterns cover every spelling: "VID-WA0007.mp4" contains "-wa0"
    // and counts as WhatsApp, while "IMG_0001.MOV" falls through to the camera prefixes.
    const QString name = fileName.toLower();
    if (name.contains(QLatin1String("whatsapp")) || name.contains(QLatin1String("-wa0")))
        return VideoOrigin::whatsapp;
    if (name.startsWith(QLatin1String("rpreplay")) || name.startsWith(QLatin1String("screen")))
        return VideoOrigin::screenRecording;
    if (name.startsWith(QLatin1String("img_")) || name.startsWith(QLatin1String("vid_"))
        || name.startsWith(QLatin1String("pxl_")))
        return VideoOrigin::camera;
    // With no telling name, a location on an asset from the user's own library is taken as a sign
    // of the camera. Both conditions must hold, otherwise the video counts as a download.
    if ((asset.sourceType & photos::SourceType::userLibrary) && asset.location)
        return VideoOrigin::camera;
    return VideoOrigin::downloads;
}

QString PhotosLibrary::title(const photos::Asset &asset, VideoOrigin origin, const QDateTime &now)
{
    // Left empty when the asset has no creation date; the cases below that use it then fall back
    // to a fixed label, so the title is never blank. `now` is passed in so that one scan formats
    // all its dates against the same moment.
    const QString d = asset.creationDate ? Format::shortDate(*asset.creationDate, now) : QString();
    const QString separator = QStringLiteral(" \u00B7 ");
    switch (origin) {
    case VideoOrigin::screenRecording:
        return QStringLiteral("Screen recording");
    case VideoOrigin::whatsapp:
        return d.isEmpty() ? QStringLiteral("WhatsApp video") : d + separator + QStringLiteral("WhatsApp");
    case VideoOrigin::downloads:
        return d.isEmpty() ? QStringLiteral("Downloads") : d + separator + QStringLiteral("Downloads");
    case VideoOrigin::camera:
    case VideoOrigin::other:
        break;
    }
    return d.isEmpty() ? QStringLiteral("Video") : d;
}

// Blocks while the store finds the file and the file is opened, so the coroutines here run it on a
// worker thread. A missing path and a file that doesn't open both give a null pointer, and callers
// can't tell the two apart.
std::shared_ptr<const media::MediaFile> PhotosLibrary::requestAVAssetSync(photos::PhotoStore &store,
                                                                         const photos::Asset &asset, bool network)
{
    photos::VideoRequestOptions options;
    options.version = photos::VideoRequestOptions::Version::original;
    options.networkAccessAllowed = network;
    const std::optional<QString> path = store.requestVideo(asset, options);
    if (!path)
        return nullptr;
    auto file = std::make_shared<media::MediaFile>(media::MediaFile::open(*path));
    if (!file->isOpen())
        return nullptr;
    return file;
}

QCoro::Task<std::shared_ptr<const media::MediaFile>> PhotosLibrary::requestAVAsset(photos::PhotoStore &store,
                                                                                 photos::Asset asset, bool network)
{
    // The worker captures this pointer and its own copy of the asset, not the coroutine's
    // parameters. The store itself must outlive the task.
    photos::PhotoStore *s = &store;
    QFuture<std::shared_ptr<const media::MediaFile>> opening =
        QtConcurrent::run([s, asset, network] { return requestAVAssetSync(*s, asset, network); });
    std::shared_ptr<const media::MediaFile> file = co_await opening;
    co_return file;
}

std::optional<VideoItem> PhotosLibrary::makeItemSync(photos::PhotoStore &store, const Candidate &candidate,
                                                     const QDateTime &now)
{
    VideoItem item;
    item.fileName = candidate.resource.originalFilename;
    // The estimate goes in first, so every later failure to open or probe simply leaves it
    // standing and the video still appears in the scan.
    item.facts = estimatedFacts(candidate.asset, candidate.size);
    item.sizeIsEstimated = true;
    if (!candidate.cloudOnly) {
        // Network access is off here, so building an item doesn't ask the store to download
        // anything.
        if (const auto file = requestAVAssetSync(store, candidate.asset, false)) {
            ProbeResult probed = VideoProbe::probeSync(*file, candidate.size);
            if (probed) {
                item.facts = *probed;
                // Cleared only together with the probed facts, so the flag tells whether `facts`
                // was measured or estimated.
                item.sizeIsEstimated = false;
            }
        }
    }
    // Must come before the title, which is worded according to the origin.
    item.origin = origin(candidate.asset, item.fileName);
    item.title = title(candidate.asset, item.origin, now);
    item.ref = SourceRef::photos(candidate.asset.localIdentifier);
    item.date = candidate.asset.creationDate;
    item.isFavorite = candidate.asset.isFavorite;
    item.isCloudOnly = candidate.cloudOnly;
    return item;
}

QCoro::Task<std::optional<VideoItem>> PhotosLibrary::makeItem(photos::PhotoStore &store, Candidate candidate)
{
    photos::PhotoStore *s = &store;
    const QDateTime now = QDateTime::currentDateTime();
    QFuture<std::optional<VideoItem>> making = QtConcurrent::run([s, candidate, now] { return makeItemSync(*s, candidate, now); });
    std::optional<VideoItem> item = co_await making;
    co_return item;
}

QCoro::Task<Expected<QList<VideoItem>, LibraryError>> PhotosLibrary::scan(qint64 minimumBytes,
                                                                           std::function<void(qint64)> found)
{
    // A local copy of the pointer lets the worker lambdas capture the store without capturing
    // `this`.
    photos::PhotoStore *store = m_store;
    const LibraryAccess allowed = access(*store);
    // Limited access is enough to scan; the result then holds what the store returns under that
    // access.
    if (allowed != LibraryAccess::full && allowed != LibraryAccess::limited)
        co_return LibraryError::notAllowed();

    QFuture<QList<photos::Asset>> fetching = QtConcurrent::run([store] { return store->fetchVideoAssets(); });
    const QList<photos::Asset> assets = co_await fetching;
    QList<Candidate> candidates;
    for (const photos::Asset &asset : assets)
        if (auto c = candidate(asset, minimumBytes))
            candidates << std::move(*c);

    // Items are made four at a time, started in candidate order, kept in completion order.
    struct Made {
        QMutex lock;
        QList<VideoItem> items; // guarded by lock
        Counter counter;
    };
    // Shared between this coroutine and the workers, each of which holds its own reference.
    auto made = std::make_shared<Made>();
    const QDateTime now = QDateTime::currentDateTime();
    // A pool of its own limits this scan to four makers without changing the limit of the global
    // pool.
    QThreadPool makers;
    makers.setMaxThreadCount(makersAtOnce);
    QList<QFuture<void>> children;
    for (const Candidate &c : std::as_const(candidates)) {
        children << QtConcurrent::run(&makers, [store, c, now, made, found] {
            std::optional<VideoItem> item = makeItemSync(*store, c, now);
            if (!item)
                return;
            // Numbers finished items, not candidates. `found` runs on the worker thread and
            // outside the lock, so it must cope with concurrent calls, and a higher count may
            // arrive before a lower one.
            const qint64 count = made->counter.next();
            if (found)
                found(count);
            QMutexLocker locker(&made->lock);
            made->items << std::move(*item);
        });
    }
    // Waits for the workers in start order; the list is complete only after the last of them has
    // finished.
    for (QFuture<void> &child : children)
        co_await child;
    QMutexLocker locker(&made->lock);
    co_return made->items;
}

// --- Sources and work files ---

QCoro::Task<Expected<PreparedSource, LibraryError>> PhotosLibrary::prepareSource(QueueItem item)
{
    const SourceRef::Photos *ref = item.sourceRef.asPhotos();
    if (!ref)
        co_return LibraryError::notFound();
    photos::PhotoStore *store = m_store;
    const QString id = ref->localIdentifier;
    QFuture<std::optional<photos::Asset>> fetching = QtConcurrent::run([store, id] { return store->fetchAsset(id); });
    const std::optional<photos::Asset> asset = co_await fetching;
    if (!asset)
        co_return LibraryError::notFound();

    // Allows the network only for an item that the scan marked as cloud-only.
    QCoro::Task<std::shared_ptr<const media::MediaFile>> requesting = requestAVAsset(*store, *asset, item.isCloudOnly);
    const std::shared_ptr<const media::MediaFile> playable = co_await requesting;
    // No cleanup function goes with this source, because the file belongs to the store and must
    // not be deleted after reading.
    if (playable)
        co_return PreparedSource(playable->path()); // read in place

    // Reached when the original couldn't be opened in place; its video resource is then exported
    // to a file in the work folder.
    const std::optional<photos::Resource> resource = firstVideoResource(*asset);
    if (!resource)
        co_return LibraryError::notFound();
    const QString folder = m_workDirectory;
    if (!files::ensurePrivateFolder(folder))
        co_return LibraryError::downloadFailed(QStringLiteral("the work folder isn't private"));
    QString extension = pathExtension(resource->originalFilename);
    // The original file name is outside data, so its extension is checked before it goes into a
    // path. "clip." or a name without a dot ends up as "mov".
    if (!isPlainExtension(extension))
        extension = QStringLiteral("mov");
    const QString destination = folder + QStringLiteral("/src-") + newUuid() + QLatin1Char('.') + extension;

    const photos::Resource wanted = *resource;
    QFuture<std::optional<photos::PhotosError>> exporting = QtConcurrent::run([store, wanted, destination] {
        photos::ResourceRequestOptions options;
        options.networkAccessAllowed = true;
        return store->writeData(wanted, destination, options);
    });
    const std::optional<photos::PhotosError> error = co_await exporting;
    if (error) {
        QFile::remove(destination); // never leave a partial export behind
        co_return LibraryError::downloadFailed(error->localizedDescription);
    }
    // The source carries the function that deletes its export, which sets it apart from the one
    // read in place.
    co_return PreparedSource(destination, [destination] { QFile::remove(destination); });
}

// Only picks a name and prepares the folder; the file itself isn't created here. Each call gives a
// different path, even for the same item, so the caller has to keep the result.
QString PhotosLibrary::workURL(const QueueItem &, const QString &fileExtension)
{
    files::ensurePrivateFolder(m_workDirectory);
    const QString extension = isPlainExtension(fileExtension) ? fileExtension : QStringLiteral("mov");
    return m_workDirectory + QLatin1Char('/') + newUuid() + QLatin1Char('.') + extension;
}

qint64 PhotosLibrary::freeSpace(const QueueItem &)
{
    // Asks about the parent folder, since the work folder may not exist yet or may have been
    // removed by removeWorkFiles.
    return ConditionsReader::freeSpace(QFileInfo(m_workDirectory).path());
}

std::optional<VolumeID> PhotosLibrary::spaceVolume(const QueueItem &)
{
    // Uses the same parent path as freeSpace, so the volume and the free space describe the same
    // place.
    return ConditionsReader::volume(QFileInfo(m_workDirectory).path());
}

std::optional<VolumeID> PhotosLibrary::volumeFreedByClearing(const QueueItem &, OriginalsChoice)
{
    return std::nullopt;
}

void PhotosLibrary::removeWorkFiles()
{
    // The link test has to come first: isDir follows links and would also be true for a link to a
    // folder. A path that doesn't exist matches neither branch and nothing happens.
    const QFileInfo info(m_workDirectory);
    if (info.isSymLink())
        QFile::remove(m_workDirectory); // the link, never what it points at
    else if (info.isDir())
        QDir(m_workDirectory).removeRecursively();
}

// --- Saving and clearing ---

QCoro::Task<Expected<OutputRef, LibraryError>> PhotosLibrary::save(QString workFile, QueueItem item)
{
    const SourceRef::Photos *ref = item.sourceRef.asPhotos();
    if (!ref)
        co_return LibraryError::notFound();
    photos::PhotoStore *store = m_store;
    const QString id = ref->localIdentifier;
    QFuture<std::optional<photos::Asset>> fetching = QtConcurrent::run([store, id] { return store->fetchAsset(id); });
    // The original is fetched afresh, because its date, location and flags are copied to the new
    // asset. If it has gone since the scan, nothing is saved.
    const std::optional<photos::Asset> original = co_await fetching;
    if (!original)
        co_return LibraryError::notFound();
    QFuture<QList<photos::Album>> collecting = QtConcurrent::run([store, id] { return store->albumsContaining(id); });
    const QList<photos::Album> containing = co_await collecting;
    QList<photos::Album> albums;
    // Albums that don't accept additions are left out before the change, so they don't take part
    // in it.
    for (const photos::Album &album : containing)
        if (album.canAddContent)
            albums << album;

    // Held by a shared pointer so that the change block and this coroutine reach the same string;
    // it stays empty if the block gets no placeholder.
    auto created = std::make_shared<QString>(); // the new asset's identifier, written inside the change
    const QString fileName = item.fileName;
    const photos::Asset from = *original;
    QCoro::Task<std::optional<photos::PhotosError>> changing =
        store->performChanges([created, workFile, fileName, from, albums](photos::ChangeRequests &changes) {
            photos::AssetCreationRequest &request = changes.creationRequestForAsset();
            photos::ResourceOptions options;
            options.shouldMoveFile = true;
            // Without this the asset would be offered under the work file's generated name instead
            // of the item's own file name.
            options.originalFilename = fileName;
            request.addResource(photos::ResourceType::video, workFile, options);
            request.creationDate = from.creationDate;
            request.location = from.location;
            request.isFavorite = from.isFavorite;
            request.isHidden = from.isHidden;
            // The placeholder identifies the asset while the change is still being put together,
            // which lets the album additions belong to the same change as the creation.
            if (const std::optional<QString> placeholder = request.placeholderForCreatedAsset()) {
                *created = *placeholder;
                for (const photos::Album &album : albums)
                    if (photos::AlbumChangeRequest *change = changes.changeRequest(album))
                        change->addAssets({*placeholder});
            }
        });
    const std::optional<photos::PhotosError> error = co_await changing;
    if (error)
        co_return LibraryError::saveFailed(error->localizedDescription);
    // A change that made no asset is no save: the work file stays for the caller to delete.
    if (created->isEmpty())
        co_return LibraryError::saveFailed(QStringLiteral("the library made no new video"));
    // Runs only after a confirmed save. If the store has already moved the file, the removal finds
    // nothing and its result is ignored.
    QFile::remove(workFile); // normally moved already
    co_return OutputRef::photos(*created);
}

// Works in three steps: collect the originals that have a surviving new copy, delete them in one
// change, then look each one up again to report what is really gone.
QCoro::Task<Expected<ClearedOutputs, LibraryError>> PhotosLibrary::clearOriginals(QList<QueueItem> items,
                                                                                  OriginalsChoice, ClearedItem)
{
    photos::PhotoStore *store = m_store;
    struct Taken {
        QStringList identifiers;
        QHash<QString, OutputRef> outputs; // by the original's identifier
        QList<photos::Asset> originals;
    };
    QFuture<Taken> taking = QtConcurrent::run([store, items] {
        Taken t;
        for (const QueueItem &item : items) {
            const SourceRef::Photos *ref = item.sourceRef.asPhotos();
            // An item without an output has no replacement in the library, so its original must
            // not be deleted.
            if (!ref || !item.outputRef)
                continue;
            if (const OutputRef::Photos *made = item.outputRef->asPhotos(); made && !store->fetchAsset(made->localIdentifier))
                continue; // the user deleted the new asset: keep the original
            // Two items that name the same original add its identifier once, so it is requested
            // for deletion once.
            if (!t.identifiers.contains(ref->localIdentifier))
                t.identifiers << ref->localIdentifier;
            t.outputs.insert(ref->localIdentifier, *item.outputRef);
        }
        if (!t.identifiers.isEmpty())
            t.originals = store->fetchAssets(t.identifiers);
        return t;
    });
    const Taken taken = co_await taking;
    // With nothing to clear, the result is an empty success and no change is requested from the
    // store.
    if (taken.identifiers.isEmpty())
        co_return ClearedOutputs();

    const QList<photos::Asset> originals = taken.originals;
    QCoro::Task<std::optional<photos::PhotosError>> changing =
        store->performChanges([originals](photos::ChangeRequests &changes) { changes.deleteAssets(originals); });
    const std::optional<photos::PhotosError> error = co_await changing;
    if (error) {
        // A refusal gets its own error, so the caller can tell it from a deletion that failed.
        if (isDeclined(*error))
            co_return LibraryError::declined();
        co_return LibraryError::clearFailed(error->localizedDescription);
    }

    QFuture<ClearedOutputs> checking = QtConcurrent::run([store, items, taken] {
        ClearedOutputs cleared;
        for (const QueueItem &item : items) {
            const SourceRef::Photos *ref = item.sourceRef.asPhotos();
            if (!ref || !taken.outputs.contains(ref->localIdentifier))
                continue;
            // Success of the change isn't taken as proof for each item: an original that can still
            // be fetched is left out of the result. One that had already gone before the change
            // counts as cleared.
            if (!store->fetchAsset(ref->localIdentifier))
                cleared.insert(item.id, taken.outputs.value(ref->localIdentifier));
        }
        return cleared;
    });
    ClearedOutputs cleared = co_await checking;
    co_return cleared;
}

QCoro::Task<std::optional<QImage>> PhotosLibrary::thumbnail(SourceRef ref, qint64 maxPixels)
{
    const SourceRef::Photos *photosRef = ref.asPhotos();
    // A reference from another library or a size of zero or less gives no image, before any worker
    // is started.
    if (!photosRef || maxPixels <= 0)
        co_return std::nullopt;
    photos::PhotoStore *store = m_store;
    const QString id = photosRef->localIdentifier;
    // Capped at 65,536 before the cast, so a large 64-bit request can't overflow the int: 100,000
    // becomes 65,536, while 300 stays 300.
    const int side = int(std::min<qint64>(maxPixels, 1 << 16));
    // The return type is spelled out so that the lambda can return either nullopt or an image.
    QFuture<std::optional<QImage>> drawing = QtConcurrent::run([store, id, side]() -> std::optional<QImage> {
        const std::optional<photos::Asset> asset = store->fetchAsset(id);
        if (!asset)
            return std::nullopt;
        photos::ImageRequestOptions options;
        // Unlike the scan, a thumbnail may use the network, so cloud-only videos are requested in
        // the same way as local ones.
        options.networkAccessAllowed = true;
        return store->requestImage(*asset, QSize(side, side), photos::ContentMode::aspectFill, options);
    });
    std::optional<QImage> image = co_await drawing;
    co_return image;
}

} // namespace kbl
