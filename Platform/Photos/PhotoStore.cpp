/*
 * Runs a photo library kept in a folder, with a SQLite catalogue for the records and the video
 * files below "originals" and "cloud". An operation takes m_catalogueLock and opens a short-lived
 * Catalogue, so it may run on whichever thread calls it. A change goes from performChanges to
 * commit, which lets place store the files first, then writes the rows in one transaction; undo
 * takes the files back when either step fails. Only after the commit, with m_catalogueLock
 * released, does notify tell the observers, since they are likely to fetch again and need that
 * lock.
 */
#include "Photos/PhotoStore.h"

#include "Media/FrameGrabber.h"
#include "Media/MediaFile.h"
#include "Photos/Catalogue.h"
#include "Photos/Identifiers.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMultiHash>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

namespace kbl::photos {

using detail::Catalogue;
using detail::StoredAsset;
using detail::StoredResource;

namespace {

// The owner may read, write and enter, nobody else (mode 0700).
constexpr QFileDevice::Permissions privateFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
// 1 MiB: writeData copies in pieces of this size, so a long video is never in memory as a whole.
constexpr qint64 copyChunk = 1 << 20;
constexpr qsizetype longestName = 200; // bytes of UTF-8, leaving room for a "-<n>" suffix

const QString originalsFolder = QStringLiteral("originals");
const QString cloudFolder = QStringLiteral("cloud");

// Limited access counts as seeing; the fetches then narrow their filter to the selection.
bool canSee(AuthorizationStatus status)
{
    return status == AuthorizationStatus::authorized || status == AuthorizationStatus::limited;
}

// Qt's error texts begin with a capital; ours are lower case inside sentences.
QString lowerFirst(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

// The last path component without control characters; "video" when nothing usable is left.
QString safeFileName(const QString &name)
{
    // Only the part after the last slash counts: "../a/clip.mov" gives "clip.mov", and "a/" has
    // nothing left and gives "video".
    QString out;
    for (const QChar c : name.section(QLatin1Char('/'), -1))
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            out += c;
    out = out.trimmed();
    if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String(".."))
        return QStringLiteral("video");
    // Counts bytes, not characters, because file systems limit the encoded name. One character of
    // the base goes each round while the suffix stays: 296 letters plus ".mp4" are 300 bytes, and
    // after 100 rounds 196 letters plus ".mp4" make exactly 200.
    while (out.toUtf8().size() > longestName) {
        const QFileInfo info(out);
        // A suffix of 16 characters or more is treated as part of the name and shortened with it;
        // otherwise a long one could fill the limit and leave no base to cut.
        const QString suffix = info.suffix().size() < 16 ? info.suffix() : QString();
        QString base = suffix.isEmpty() ? out : out.left(out.size() - suffix.size() - 1);
        base.chop(1);
        out = suffix.isEmpty() ? base : base + QLatin1Char('.') + suffix;
    }
    return out;
}

// Numbers a taken name from 2 upwards, before the last suffix: with "clip.mp4" present the answer
// is "clip-2.mp4", then "clip-3.mp4". It only looks and reserves nothing, so the file has to be
// stored before the next name is asked for.
QString uniqueName(const QString &folder, const QString &name)
{
    if (!QFileInfo::exists(folder + QLatin1Char('/') + name))
        return name;
    const QFileInfo info(name);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 2;; ++n) {
        const QString candidate = base + QLatin1Char('-') + QString::number(n) + suffix;
        if (!QFileInfo::exists(folder + QLatin1Char('/') + candidate))
            return candidate;
    }
}

// Makes one level only, so the parent must exist. The second isDir() accepts a folder that someone
// else made between the first look and mkdir.
bool makeFolder(const QString &path)
{
    if (QFileInfo(path).isDir())
        return true;
    return QDir().mkdir(path, privateFolder) || QFileInfo(path).isDir();
}

// The displayed size and the duration of a movie file, or none when it is not one.
struct MovieInfo {
    qint64 width = 0;
    qint64 height = 0;
    double duration = 0;
};

std::optional<MovieInfo> movieInfo(const QString &path)
{
    const media::MediaFile file = media::MediaFile::open(path);
    if (!file)
        return std::nullopt;
    const media::Track *track = file.firstTrack(media::TrackType::Picture);
    if (!track)
        return std::nullopt;
    MovieInfo info;
    // A quarter turn either way leaves a remainder of 90 or -90, so width and height change
    // places: 1920 x 1080 turned by 90 degrees is displayed as 1080 x 1920. At 0 or 180 they stay.
    const bool turned = media::rotationDegrees(track->preferredTransform) % 180 != 0;
    info.width = std::llround(turned ? track->naturalHeight : track->naturalWidth);
    info.height = std::llround(turned ? track->naturalWidth : track->naturalHeight);
    // Falls back to the picture track's own length when the file gives none. An infinite,
    // undefined or negative length becomes 0, so the catalogue only gets finite durations.
    const double duration = file.duration().value_or(track->timeRange.duration);
    info.duration = std::isfinite(duration) ? std::max(0.0, duration) : 0.0;
    return info;
}

// The first resource of the version asked for.
std::optional<Resource> videoResource(const Asset &asset, VideoRequestOptions::Version version)
{
    // The current version is the edited full-size video if there is one, otherwise the original
    // below. Any other version goes straight to the original.
    if (version == VideoRequestOptions::Version::current)
        for (const Resource &r : asset.resources)
            if (r.type == ResourceType::fullSizeVideo)
                return r;
    for (const Resource &r : asset.resources)
        if (r.type == ResourceType::video)
            return r;
    return std::nullopt;
}

// The open store objects of each library in this process, by canonical folder, so that a change
// through one reaches the observers of all. Held while observers are told, so no store goes away
// during a notification; taken before any store's observer lock.
QMutex registryLock;
// Use it only with registryLock held. Being a function's static, it is made during the constructor
// of the first store that opens, and so outlives the static store of shared(), whose destructor
// still needs it.
QMultiHash<QString, PhotoStore *> &registry()
{
    static QMultiHash<QString, PhotoStore *> stores;
    return stores;
}

} // namespace

// One file that place() has stored. undo() needs both paths, as a moved file has to go back to its
// source while a copy is just removed.
struct PhotoStore::Placed {
    QString source;
    QString target;
    bool moved = false;
};

// Doesn't throw or report: when the folder or the catalogue can't be used, m_open stays false,
// m_openError holds the reason, and the other methods answer with nothing or that error.
PhotoStore::PhotoStore(QString root, Options options)
    : m_root(QDir::cleanPath(QFileInfo(root).absoluteFilePath()))
    , m_options(std::move(options))
{
    // Missing parents get the usual permissions; only the library folder itself is made private.
    // An existing folder keeps the permissions it has. Whether this worked is judged by isDir()
    // below.
    if (!QFileInfo(m_root).isDir()) {
        QDir().mkpath(QFileInfo(m_root).path());
        QDir().mkdir(m_root, privateFolder);
    }
    const QFileInfo info(m_root);
    if (!info.isDir()) {
        m_openError = QStringLiteral("the library folder couldn't be made");
        return;
    }
    // With links resolved, so that two stores opened through different paths to one library share
    // a registry key, and resolve() can compare real paths against it.
    m_canonicalRoot = info.canonicalFilePath();
    {
        QMutexLocker locker(&m_catalogueLock);
        Catalogue catalogue(catalogueFile());
        if (!catalogue.isOpen() || !catalogue.createSchema()) {
            m_openError = lowerFirst(catalogue.lastError());
            return;
        }
    }
    m_open = true;
    {
        // Both locks are released at the end of their blocks, because purge() below takes
        // m_catalogueLock and, through notify(), registryLock again.
        QMutexLocker locker(&registryLock);
        registry().insert(m_canonicalRoot, this);
    }
    if (isApplication())
        purge(false); // the application's store tidies itself; the owner purges when asked
}

PhotoStore::~PhotoStore()
{
    // Waits for a running notification, which may still be using this store. For a store that
    // never opened there is nothing to remove.
    QMutexLocker locker(&registryLock);
    registry().remove(m_canonicalRoot, this);
}

QString PhotoStore::defaultLocation()
{
    const QString chosen = qEnvironmentVariable("KBL_PHOTOS_LIBRARY");
    // A variable that is set but empty counts as not set.
    if (!chosen.isEmpty())
        return chosen;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Kobalin/Photos.kblphotos");
}

PhotoStore &PhotoStore::shared()
{
    static PhotoStore store(defaultLocation());
    return store;
}

QDateTime PhotoStore::now() const
{
    // The clock can be replaced through the options; it dates new assets and deletions and decides
    // what purge() finds due.
    return m_options.now ? m_options.now() : QDateTime::currentDateTimeUtc();
}

// --- Access ---

AuthorizationStatus PhotoStore::status(Catalogue &catalogue) const
{
    // The caller holds m_catalogueLock and passes its open catalogue. The owner's store is always
    // authorized, whatever the catalogue says.
    if (!isApplication())
        return AuthorizationStatus::authorized;
    return AuthorizationStatus(catalogue.authorization().value_or(int(AuthorizationStatus::notDetermined)));
}

AuthorizationStatus PhotoStore::authorizationStatus() const
{
    if (!m_open)
        return AuthorizationStatus::notDetermined;
    QMutexLocker locker(&m_catalogueLock);
    Catalogue catalogue(catalogueFile());
    // Answers what is stored for the application, even when the owner's store asks, unlike
    // status(). An answer never given or not readable counts as notDetermined.
    return AuthorizationStatus(catalogue.authorization().value_or(int(AuthorizationStatus::notDetermined)));
}

void PhotoStore::setAuthorizationPrompt(AuthorizationPrompt prompt)
{
    QMutexLocker locker(&m_hooksLock);
    m_authorizationPrompt = std::move(prompt);
}

QCoro::Task<AuthorizationStatus> PhotoStore::requestAuthorization()
{
    // The user is asked only while no answer is stored; later calls return that answer without a
    // prompt.
    const AuthorizationStatus current = authorizationStatus();
    if (current != AuthorizationStatus::notDetermined)
        co_return current;
    AuthorizationPrompt prompt;
    {
        // The prompt is copied so that the lock isn't held while the user decides. The copy lives
        // in this coroutine, which keeps the prompt's captured values alive even if another prompt
        // is set meanwhile.
        QMutexLocker locker(&m_hooksLock);
        prompt = m_authorizationPrompt;
    }
    if (!prompt)
        co_return current;
    QCoro::Task<AccessAnswer> asking = prompt();
    const AccessAnswer answer = co_await asking;
    if (answer.status != AuthorizationStatus::notDetermined)
        setAuthorization(answer.status, answer.selection);
    // Read again instead of returning the prompt's answer: if storing it failed, the caller sees
    // the status that really applies.
    co_return authorizationStatus();
}

bool PhotoStore::setAuthorization(AuthorizationStatus status, const QStringList &selection)
{
    if (!m_open)
        return false;
    // Entries that aren't in identifier form are dropped silently; the others are stored without
    // checking that such an asset exists.
    QStringList chosen;
    for (const QString &id : selection)
        if (detail::isIdentifier(id))
            chosen << id;
    {
        QMutexLocker locker(&m_catalogueLock);
        Catalogue catalogue(catalogueFile());
        // The sequence grows in the same transaction as the new status, so that a CatalogueWatch
        // in another process notices it.
        if (!catalogue.begin() || !catalogue.setAuthorization(int(status), chosen) || !catalogue.noteChange()) {
            catalogue.rollback();
            return false;
        }
        if (!catalogue.commit())
            return false;
    }
    // No asset is named, but what a fetch returns may now differ, so observers are told all the
    // same.
    notify(ChangeDetails{});
    return true;
}

// --- Fetching ---

QList<Asset> PhotoStore::fetchVideoAssets() const
{
    if (!m_open)
        return {};
    QMutexLocker locker(&m_catalogueLock);
    Catalogue catalogue(catalogueFile());
    const AuthorizationStatus access = status(catalogue);
    if (!canSee(access))
        return {};
    detail::AssetFilter filter;
    // The application's list leaves hidden assets out, the owner's shows them.
    // fetchVideoAssetCount() must set the same filter, or the count and the list would disagree.
    filter.includeHidden = !isApplication();
    filter.selectionOnly = access == AuthorizationStatus::limited;
    return catalogue.assets(filter).value_or(QList<Asset>());
}

qint64 PhotoStore::fetchVideoAssetCount() const
{
    if (!m_open)
        return 0;
    QMutexLocker locker(&m_catalogueLock);
    Catalogue catalogue(catalogueFile());
    const AuthorizationStatus access = status(catalogue);
    if (!canSee(access))
        return 0;
    detail::AssetFilter filter;
    filter.includeHidden = !isApplication();
    filter.selectionOnly = access == AuthorizationStatus::limited;
    return catalogue.count(filter).value_or(0);
}

QList<Asset> PhotoStore::fetchAssets(const QStringList &localIdentifiers) const
{
    // Malformed and repeated identifiers are dropped here: B, A, B becomes B, A.
    QStringList wanted;
    for (const QString &id : localIdentifiers)
        if (detail::isIdentifier(id) && !wanted.contains(id))
            wanted << id;
    if (!m_open || wanted.isEmpty())
        return {};
    QList<Asset> found;
    {
        QMutexLocker locker(&m_catalogueLock);
        Catalogue catalogue(catalogueFile());
        const AuthorizationStatus access = status(catalogue);
        if (!canSee(access))
            return {};
        // includeHidden keeps its default, so a hidden asset can be fetched by identifier although
        // the application's list omits it.
        detail::AssetFilter filter;
        filter.selectionOnly = access == AuthorizationStatus::limited;
        filter.identifiers = wanted;
        found = catalogue.assets(filter).value_or(QList<Asset>());
    }
    // The catalogue answers in no particular order, so the result is put back into the order asked
    // for. Assets that weren't found are left out, and the result can be shorter than the request.
    QList<Asset> ordered;
    for (const QString &id : wanted) {
        const auto it = std::find_if(found.cbegin(), found.cend(),
                                     [&](const Asset &a) { return a.localIdentifier == id; });
        if (it != found.cend())
            ordered << *it;
    }
    return ordered;
}

std::optional<Asset> PhotoStore::fetchAsset(const QString &localIdentifier) const
{
    const QList<Asset> found = fetchAssets({localIdentifier});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QList<Album> PhotoStore::albumsContaining(const QString &localIdentifier) const
{
    if (!m_open || !detail::isIdentifier(localIdentifier))
        return {};
    QMutexLocker locker(&m_catalogueLock);
    Catalogue catalogue(catalogueFile());
    if (!canSee(status(catalogue)))
        return {};
    return catalogue.albums(localIdentifier).value_or(QList<Album>());
}

QList<Album> PhotoStore::albums() const
{
    if (!m_open)
        return {};
    QMutexLocker locker(&m_catalogueLock);
    Catalogue catalogue(catalogueFile());
    if (!canSee(status(catalogue)))
        return {};
    return catalogue.albums(std::nullopt).value_or(QList<Album>());
}

// --- Data ---

std::optional<QString> PhotoStore::resolve(const QString &relativePath) const
{
    // Turns a path stored in the catalogue into a real file inside the library, or none. First the
    // text is checked: absolute paths, empty parts as in "a//b", and "." or ".." are refused
    // before the file system is touched.
    if (!m_open || relativePath.isEmpty() || relativePath.startsWith(QLatin1Char('/'))
        || relativePath.contains(QChar(0)))
        return std::nullopt;
    for (const QString &part : relativePath.split(QLatin1Char('/')))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return std::nullopt;
    const QFileInfo info(m_root + QLatin1Char('/') + relativePath);
    const QString real = info.canonicalFilePath(); // empty when missing or a dangling link
    // Then the links are followed, and the real file must still lie below the library. The slash
    // after the root matters: without it "/photos2/x" would pass as being inside "/photos".
    if (real.isEmpty() || !real.startsWith(m_canonicalRoot + QLatin1Char('/')) || !QFileInfo(real).isFile())
        return std::nullopt;
    return real;
}

std::optional<QString> PhotoStore::dataFile(const Resource &resource, bool networkAccessAllowed) const
{
    if (!m_open || !detail::isIdentifier(resource.assetIdentifier))
        return std::nullopt;
    std::optional<StoredResource> stored;
    {
        QMutexLocker locker(&m_catalogueLock);
        Catalogue catalogue(catalogueFile());
        // Of the caller's resource only the asset identifier and the index are used; path and
        // availability come fresh from the catalogue, since the caller's copy may be old.
        stored = catalogue.resource(resource.assetIdentifier, resource.index);
    }
    // Unknown availability counts as local. Data marked as cloud-only is given out only when
    // network access is allowed.
    if (!stored || (!stored->resource.locallyAvailable.value_or(true) && !networkAccessAllowed))
        return std::nullopt;
    return resolve(stored->path);
}

std::optional<QString> PhotoStore::requestVideo(const Asset &asset, const VideoRequestOptions &options) const
{
    const std::optional<Resource> resource = videoResource(asset, options.version);
    if (!resource)
        return std::nullopt;
    // Network access is never allowed here, so a video that is only in the cloud gives none;
    // writeData() with the matching option can still deliver it.
    return dataFile(*resource, false);
}

std::optional<PhotosError> PhotoStore::writeData(const Resource &resource, const QString &destination,
                                                 const ResourceRequestOptions &options) const
{
    if (!m_open)
        return PhotosError::make(ErrorCode::storageFailed, m_openError);
    std::optional<StoredResource> stored;
    if (detail::isIdentifier(resource.assetIdentifier)) {
        QMutexLocker locker(&m_catalogueLock);
        Catalogue catalogue(catalogueFile());
        stored = catalogue.resource(resource.assetIdentifier, resource.index);
    }
    if (!stored)
        return PhotosError::make(ErrorCode::notFound, QStringLiteral("the video isn't in the library any more"));
    if (!stored->resource.locallyAvailable.value_or(true) && !options.networkAccessAllowed)
        return PhotosError::make(ErrorCode::networkNotAllowed,
                                 QStringLiteral("it is only in the cloud and downloading isn't allowed"));
    const std::optional<QString> source = resolve(stored->path);
    if (!source)
        return PhotosError::make(ErrorCode::transferFailed, QStringLiteral("its data is missing"));

    QFile in(*source);
    if (!in.open(QIODevice::ReadOnly))
        return PhotosError::make(ErrorCode::transferFailed, lowerFirst(in.errorString()));
    QFile out(destination);
    // NewOnly refuses an existing destination. That is also why the clean-up below may remove the
    // destination: from here on it is a file this call made.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return PhotosError::make(ErrorCode::storageFailed, lowerFirst(out.errorString()));
    // The callers build the error text before this runs, so closing the file can't change the
    // message.
    auto failed = [&](int code, const QString &text) {
        out.close();
        QFile::remove(destination);
        return PhotosError::make(code, text);
    };
    qint64 copied = 0;
    while (true) {
        const QByteArray chunk = in.read(copyChunk);
        // An empty chunk means either the end or a read error; only error() tells them apart, and
        // a failed read must not pass for a complete copy.
        if (chunk.isEmpty()) {
            if (in.error() != QFileDevice::NoError)
                return failed(ErrorCode::transferFailed, lowerFirst(in.errorString()));
            break;
        }
        if (out.write(chunk) != chunk.size())
            return failed(ErrorCode::storageFailed, lowerFirst(out.errorString()));
        copied += chunk.size();
    }
    // Compares with the size recorded when the file was stored, so a file that has been cut short
    // since is reported and not delivered. Without a recorded size there is no check.
    if (stored->resource.fileSize && copied != *stored->resource.fileSize)
        return failed(ErrorCode::transferFailed, QStringLiteral("the download was incomplete"));
    // Written data may still sit in Qt's buffer, so a full disk can show up only now. Success is
    // answered after both the flush and the close went well.
    if (!out.flush())
        return failed(ErrorCode::storageFailed, lowerFirst(out.errorString()));
    out.close();
    if (out.error() != QFileDevice::NoError)
        return failed(ErrorCode::storageFailed, lowerFirst(out.errorString()));
    return std::nullopt;
}

std::optional<QImage> PhotoStore::requestImage(const Asset &asset, QSize target, ContentMode mode,
                                               const ImageRequestOptions &options) const
{
    const std::optional<Resource> resource = videoResource(asset, VideoRequestOptions::Version::current);
    if (!resource || target.isEmpty())
        return std::nullopt;
    const std::optional<QString> path = dataFile(*resource, options.networkAccessAllowed);
    if (!path)
        return std::nullopt;
    media::MediaFile file = media::MediaFile::open(*path);
    if (!file)
        return std::nullopt;

    media::GrabRequest request;
    const double duration = file.duration().value_or(0);
    // Takes a picture a third of the way in, but at most one second: 1.5 s gives 0.5 s, a minute
    // gives 1 s, an unknown length gives the start.
    request.time = std::isfinite(duration) ? std::clamp(duration / 3.0, 0.0, 1.0) : 0.0;
    request.toleranceBefore = 2.0;
    request.toleranceAfter = 2.0;
    request.appliesPreferredTransform = true;
    if (asset.pixelWidth > 0 && asset.pixelHeight > 0) {
        const double w = double(asset.pixelWidth);
        const double h = double(asset.pixelHeight);
        const double sx = target.width() / w;
        const double sy = target.height() / h;
        // Filling takes the larger ratio, fitting the smaller, and neither enlarges. For 1920 x
        // 1080 into 200 x 200 the ratios are 0.104 and 0.185, so the longer side becomes 356 when
        // filling and 200 when fitting. Without a known size no limit is set.
        const double scale = std::min(1.0, mode == ContentMode::aspectFill ? std::max(sx, sy) : std::min(sx, sy));
        request.maxPixels = std::max<std::int64_t>(1, std::llround(std::max(w, h) * scale));
    }
    media::FrameGrabber grabber(file);
    auto frame = grabber.frameAt(request);
    if (!frame)
        return std::nullopt;
    return std::move(frame->image);
}

// --- Changes ---

void PhotoStore::setDeletionPrompt(DeletionPrompt prompt)
{
    QMutexLocker locker(&m_hooksLock);
    m_deletionPrompt = std::move(prompt);
}

QCoro::Task<std::optional<PhotosError>> PhotoStore::performChanges(ChangeBlock block)
{
    // The constructor is private to this class's friendship, which std::make_shared can't use. The
    // requests are shared because both this coroutine and the worker thread need them.
    auto changes = std::shared_ptr<ChangeRequests>(new ChangeRequests(!isApplication()));
    if (block)
        block(*changes);

    if (!changes->m_deletions.isEmpty()) {
        const QStringList asked = changes->m_deletions;
        QFuture<QList<Asset>> fetching = QtConcurrent::run([this, asked] { return fetchAssets(asked); });
        const QList<Asset> doomed = co_await fetching;
        // The deletions are narrowed to assets that exist, aren't deleted yet and are visible to
        // this store, so the user is asked about exactly what will be moved. If none remain, there
        // is no question.
        changes->m_deletions.clear();
        for (const Asset &asset : doomed)
            changes->m_deletions << asset.localIdentifier;
        if (!doomed.isEmpty()) {
            DeletionPrompt prompt;
            {
                QMutexLocker locker(&m_hooksLock);
                prompt = m_deletionPrompt;
            }
            // Without a prompt the answer is no. A refusal abandons the whole change, its new
            // assets and albums included; no file has been touched at this point.
            bool confirmed = false;
            if (prompt) {
                QCoro::Task<bool> asking = prompt(doomed);
                confirmed = co_await asking;
            }
            if (!confirmed)
                co_return PhotosError::make(ErrorCode::userDeclined, QStringLiteral("the deletion was declined"));
        }
    }

    // Copying and the catalogue work run on a pool thread, and so do the observers, which are told
    // before the caller's task finishes. The store must outlive the task, as the worker uses it.
    QFuture<std::optional<PhotosError>> work = QtConcurrent::run([this, changes] {
        ChangeDetails details;
        std::optional<PhotosError> error = commit(*changes, details);
        if (!error && !changes->isEmpty())
            notify(details);
        return error;
    });
    std::optional<PhotosError> result = co_await work;
    co_return result;
}

std::optional<PhotosError> PhotoStore::place(const ChangeRequests &changes, QList<Placed> &placed,
                                             QList<StoredAsset> &created) const
{
    // Fills `placed` file by file and leaves it filled when it fails, since earlier files may
    // already lie in the library; the caller passes it to undo().
    for (const AssetCreationRequest &request : changes.m_creations) {
        if (request.m_resources.isEmpty())
            continue; // nothing to create; the request gave no placeholder
        const QString id = request.m_identifier;
        const auto video = std::find_if(request.m_resources.cbegin(), request.m_resources.cend(),
                                        [](const auto &r) { return r.type == ResourceType::video; });
        if (video == request.m_resources.cend())
            return PhotosError::make(ErrorCode::invalidResource, QStringLiteral("a new video needs a video file"));
        // Read before anything of this asset is stored, so an unreadable file is neither moved nor
        // copied. Size and duration come from the original video even if the request also brings
        // an edited one.
        const std::optional<MovieInfo> info = movieInfo(video->file);
        if (!info)
            return PhotosError::make(ErrorCode::invalidResource,
                                     QStringLiteral("the file isn't a video the library can read"));

        StoredAsset stored;
        stored.asset.localIdentifier = id;
        stored.asset.mediaSubtypes = request.mediaSubtypes;
        stored.asset.duration = info->duration;
        stored.asset.pixelWidth = info->width;
        stored.asset.pixelHeight = info->height;
        stored.asset.creationDate = request.creationDate;
        stored.asset.isFavorite = request.isFavorite;
        stored.asset.isHidden = request.isHidden;
        stored.asset.sourceType = request.sourceType;
        stored.asset.location = request.location;

        for (qsizetype i = 0; i < request.m_resources.size(); ++i) {
            const auto &pending = request.m_resources[i];
            const QString area = pending.options.cloudOnly ? cloudFolder : originalsFolder;
            const QString folder = m_root + QLatin1Char('/') + area + QLatin1Char('/') + id;
            // The area comes first, as makeFolder() makes a single level.
            if (!makeFolder(m_root + QLatin1Char('/') + area) || !makeFolder(folder))
                return PhotosError::make(ErrorCode::storageFailed, QStringLiteral("the library folder can't be written"));
            const QString originalName = pending.options.originalFilename.isEmpty()
                ? QFileInfo(pending.file).fileName()
                : pending.options.originalFilename;
            const QString name = uniqueName(folder, safeFileName(originalName));
            const QString target = folder + QLatin1Char('/') + name;
            const bool ok = pending.options.shouldMoveFile ? QFile::rename(pending.file, target)
                                                           : QFile::copy(pending.file, target);
            if (!ok) {
                // uniqueName() found no file of this name, so whatever lies there now was left by
                // this attempt.
                QFile::remove(target); // a copy that failed part-way
                return PhotosError::make(ErrorCode::storageFailed, QStringLiteral("the file couldn't be stored"));
            }
            placed << Placed{pending.file, target, pending.options.shouldMoveFile};
            StoredResource resource;
            resource.resource.assetIdentifier = id;
            // The position in the request is the key by which dataFile() and writeData() find this
            // resource again.
            resource.resource.index = int(i);
            resource.resource.type = pending.type;
            // Keeps the name as it was given; the cleaned and numbered one appears only in the
            // path.
            resource.resource.originalFilename = originalName;
            // Measured on the stored file; writeData() later checks its copy against it.
            resource.resource.fileSize = QFileInfo(target).size();
            resource.resource.locallyAvailable = !pending.options.cloudOnly;
            resource.path = area + QLatin1Char('/') + id + QLatin1Char('/') + name;
            stored.resources << resource;
        }
        created << stored;
    }
    return std::nullopt;
}

void PhotoStore::undo(const QList<Placed> &placed) const
{
    // Goes backwards through the files. An asset's folder disappears with its last file, as rmdir
    // refuses while others remain.
    for (auto it = placed.crbegin(); it != placed.crend(); ++it) {
        if (it->moved)
            QFile::rename(it->target, it->source);
        else
            QFile::remove(it->target);
        QDir().rmdir(QFileInfo(it->target).path()); // only when empty: never drop a file we could not move back
    }
}

std::optional<PhotosError> PhotoStore::commit(ChangeRequests &changes, ChangeDetails &details)
{
    if (!m_open)
        return PhotosError::make(ErrorCode::storageFailed, m_openError);
    // authorizationStatus() takes m_catalogueLock itself, so it is asked before that lock is taken
    // below.
    if (isApplication() && !canSee(authorizationStatus()))
        return PhotosError::make(ErrorCode::notAuthorized, QStringLiteral("access to the library wasn't allowed"));
    if (changes.isEmpty())
        return std::nullopt;

    QList<Placed> placed;
    QList<StoredAsset> created;
    // Done before the lock is taken, so that copying a large video doesn't hold up other fetches
    // on this store.
    if (auto error = place(changes, placed, created)) {
        undo(placed);
        return error;
    }

    std::optional<PhotosError> error;
    {
        QMutexLocker locker(&m_catalogueLock);
        Catalogue catalogue(catalogueFile());
        // Rolls back and records the error. Every later step looks at `error` first, so nothing
        // more is written after a failure.
        auto failed = [&](int code, const QString &text) {
            catalogue.rollback();
            error = PhotosError::make(code, text);
        };
        // One moment for the whole change: new assets and deletions get the same time.
        const qint64 nowMs = now().toMSecsSinceEpoch();
        QStringList newIds;
        if (!catalogue.isOpen() || !catalogue.begin()) {
            error = PhotosError::make(ErrorCode::storageFailed, lowerFirst(catalogue.lastError()));
        } else {
            for (const StoredAsset &stored : std::as_const(created)) {
                if (!catalogue.insertAsset(stored, nowMs)) {
                    failed(ErrorCode::storageFailed, lowerFirst(catalogue.lastError()));
                    break;
                }
                newIds << stored.asset.localIdentifier;
            }
        }
        for (const AlbumChangeRequest &request : changes.m_albums) {
            // The breaks in the inner loop leave only that loop; this check stops the remaining
            // albums.
            if (error)
                break;
            if (request.m_create
                && !catalogue.insertAlbum(Album{request.m_album, request.m_title, request.m_acceptsContent})) {
                failed(ErrorCode::storageFailed, lowerFirst(catalogue.lastError()));
                break;
            }
            // Read back within the transaction, so an album made just above passes the same check
            // as an existing one. The owner may add to any album.
            const std::optional<Album> album = catalogue.album(request.m_album);
            if (!album || (!album->canAddContent && isApplication())) {
                failed(ErrorCode::notFound, QStringLiteral("the album can't take new videos"));
                break;
            }
            for (const QString &asset : request.m_added) {
                detail::AssetFilter exists;
                exists.identifiers = QStringList{asset};
                // Accepts an asset made in this change or one in the catalogue. The filter's
                // default leaves out deleted assets, so one in Recently Deleted is refused and the
                // whole change fails.
                if (!newIds.contains(asset) && catalogue.count(exists).value_or(0) == 0) {
                    failed(ErrorCode::notFound, QStringLiteral("a video to add to the album isn't in the library"));
                    break;
                }
                if (!catalogue.addToAlbum(album->localIdentifier, asset)) {
                    failed(ErrorCode::storageFailed, lowerFirst(catalogue.lastError()));
                    break;
                }
                // New assets are reported as inserted, not as changed as well.
                if (!newIds.contains(asset))
                    details.changedAssets << asset;
            }
        }
        if (!error && !changes.m_deletions.isEmpty()) {
            // Only the identifiers that were really moved are reported as removed.
            const auto deleted = catalogue.markDeleted(changes.m_deletions, nowMs);
            if (!deleted)
                failed(ErrorCode::storageFailed, lowerFirst(catalogue.lastError()));
            else
                details.removedAssets = *deleted;
        }
        // Under limited access what the application makes becomes part of its selection.
        if (!error && isApplication() && status(catalogue) == AuthorizationStatus::limited
            && !catalogue.addToSelection(newIds))
            failed(ErrorCode::storageFailed, lowerFirst(catalogue.lastError()));
        // Inside the transaction, so the sequence moves exactly when the change is stored.
        if (!error && !catalogue.noteChange())
            failed(ErrorCode::storageFailed, lowerFirst(catalogue.lastError()));
        if (!error && !catalogue.commit())
            error = PhotosError::make(ErrorCode::storageFailed, lowerFirst(catalogue.lastError()));
        if (!error)
            details.insertedAssets = newIds;
    }
    // The rows are gone or were never written, so the files must go back too.
    if (error)
        undo(placed);
    return error;
}

// --- Recently Deleted ---

QList<Asset> PhotoStore::deletedAssets() const
{
    // Recently Deleted is shown to the owner's store only.
    if (!m_open || isApplication())
        return {};
    QMutexLocker locker(&m_catalogueLock);
    Catalogue catalogue(catalogueFile());
    detail::AssetFilter filter;
    filter.deleted = true;
    return catalogue.assets(filter).value_or(QList<Asset>());
}

int PhotoStore::restore(const QStringList &localIdentifiers)
{
    if (!m_open)
        return 0;
    QStringList restored;
    {
        QMutexLocker locker(&m_catalogueLock);
        Catalogue catalogue(catalogueFile());
        if (!catalogue.begin())
            return 0;
        const auto done = catalogue.restore(localIdentifiers);
        // When nothing was restored the sequence stays put, and other processes aren't woken for
        // nothing.
        if (!done || (!done->isEmpty() && !catalogue.noteChange()) || !catalogue.commit()) {
            catalogue.rollback();
            return 0;
        }
        restored = *done;
    }
    if (!restored.isEmpty())
        notify(ChangeDetails{restored, {}, {}});
    return int(restored.size());
}

int PhotoStore::purge(bool everything)
{
    if (!m_open)
        return 0;
    QStringList purged;
    {
        QMutexLocker locker(&m_catalogueLock);
        Catalogue catalogue(catalogueFile());
        // No cutoff means everything in Recently Deleted. Otherwise an asset is due once
        // keepDeletedDays have passed; one deleted exactly at the cutoff is included.
        std::optional<qint64> cutoff;
        if (!everything)
            cutoff = now().addDays(-keepDeletedDays).toMSecsSinceEpoch();
        const auto due = catalogue.deletedIdentifiers(cutoff);
        if (!due || due->isEmpty() || !catalogue.begin())
            return 0;
        if (!catalogue.removeAssets(*due) || !catalogue.noteChange() || !catalogue.commit()) {
            catalogue.rollback();
            return 0;
        }
        purged = *due;
    }
    // The catalogue goes first, so it never points at files that are gone.
    for (const QString &id : std::as_const(purged))
        removeAssetFiles(id);
    notify(ChangeDetails{{}, {}, purged});
    return int(purged.size());
}

void PhotoStore::removeAssetFiles(const QString &identifier) const
{
    // Guards a recursive removal: an empty identifier would otherwise name the whole "originals"
    // folder.
    if (!detail::isIdentifier(identifier))
        return;
    // Both areas are visited, since one asset can have local and cloud-only resources.
    for (const QString &area : {originalsFolder, cloudFolder}) {
        const QString folder = m_root + QLatin1Char('/') + area + QLatin1Char('/') + identifier;
        const QFileInfo info(folder);
        // Asked before isDir(), which follows links and would treat a link to a folder as the
        // folder.
        if (info.isSymLink())
            QFile::remove(folder); // the link, never what it points at
        else if (info.isDir() && info.canonicalFilePath().startsWith(m_canonicalRoot + QLatin1Char('/')))
            QDir(folder).removeRecursively();
    }
}

// --- Observers ---

std::optional<qint64> PhotoStore::changeSequence() const
{
    if (!m_open)
        return std::nullopt;
    QMutexLocker locker(&m_catalogueLock);
    Catalogue catalogue(catalogueFile());
    return catalogue.changeSequence();
}

void PhotoStore::registerChangeObserver(ChangeObserver *observer)
{
    QMutexLocker locker(&m_observersLock);
    // A null or already registered observer is ignored, so nobody is told twice. The store keeps
    // only the pointer; unregister the observer before it is destroyed.
    if (observer && !m_observers.contains(observer))
        m_observers << observer;
}

void PhotoStore::unregisterChangeObserver(ChangeObserver *observer)
{
    // Waits while tellObservers() is running on another thread; once this returns, the observer is
    // no longer called by this store.
    QMutexLocker locker(&m_observersLock);
    m_observers.removeAll(observer);
}

void PhotoStore::notify(const ChangeDetails &details) const
{
    // registryLock is held through every callback and isn't recursive, so an observer must not
    // open or destroy a store, or directly cause another notification, on the same thread. This
    // store is among those told.
    QMutexLocker locker(&registryLock);
    for (PhotoStore *store : registry().values(m_canonicalRoot))
        store->tellObservers(details);
}

void PhotoStore::tellObservers(const ChangeDetails &details)
{
    QMutexLocker locker(&m_observersLock);
    for (ChangeObserver *observer : std::as_const(m_observers))
        observer->photoLibraryDidChange(details);
}

} // namespace kbl::photos
