#pragma once

// Our own photo library: a folder "Photos.kblphotos" with the catalogue "library.sqlite" and the
// files under "originals/<id>/" (data kept only "in the cloud" under "cloud/<id>/").
//
// Two kinds of client: the application, which sees what its access allows and must have every
// deletion confirmed by the user, and the owner (the command-line tool), which sees everything.
// Deleted assets stay in Recently Deleted for 30 days, then are purged when the application's
// store opens (or by the owner's purge).
//
// Every member may be called from any thread. Members that return values block on the
// catalogue or on files: keep them off the GUI thread where that matters. Coroutines run their
// blocking work on worker threads and resume on the calling thread, which needs an event loop;
// the prompts run there too. Every path read from the catalogue is checked to stay inside the
// library folder.

#include "Photos/PhotoChanges.h"
#include "Photos/PhotoTypes.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QMutex>
#include <QSize>
#include <functional>

namespace kbl::photos {

namespace detail {
class Catalogue;
struct StoredAsset;
} // namespace detail

class ChangeObserver {
public:
    virtual ~ChangeObserver() = default;
    // Called on a thread of the store's after a change is stored; must not (un)register observers.
    virtual void photoLibraryDidChange(const ChangeDetails &details) = 0;
};

enum class Client { application, owner };

// What the user answered when asked for access; `selection` is what a limited answer allows.
struct AccessAnswer {
    AuthorizationStatus status = AuthorizationStatus::notDetermined;
    QStringList selection;
};

struct VideoRequestOptions {
    enum class Version { current, original };
    Version version = Version::current;
    bool networkAccessAllowed = false;
};

struct ResourceRequestOptions {
    bool networkAccessAllowed = false;
};

enum class ContentMode { aspectFit, aspectFill };

struct ImageRequestOptions {
    bool networkAccessAllowed = false;
};

class PhotoStore {
public:
    struct Options {
        Client client = Client::application;
        std::function<QDateTime()> now; // wall clock for deletion dates; the system's when empty
    };

    // Opens the library at `root`, creating it (mode 0700) when missing.
    explicit PhotoStore(QString root, Options options);
    explicit PhotoStore(QString root) : PhotoStore(std::move(root), Options{}) {}
    ~PhotoStore();
    PhotoStore(const PhotoStore &) = delete;
    PhotoStore &operator=(const PhotoStore &) = delete;

    // $KBL_PHOTOS_LIBRARY, else $XDG_DATA_HOME/Kobalin/Photos.kblphotos.
    static QString defaultLocation();
    // The application's store at defaultLocation(), opened on first use.
    static PhotoStore &shared();

    static constexpr int keepDeletedDays = 30;

    const QString &root() const { return m_root; }
    bool isOpen() const { return m_open; }
    const QString &openError() const { return m_openError; }

    // --- Access ---
    using AuthorizationPrompt = std::function<QCoro::Task<AccessAnswer>()>;

    // The application's access as stored; the owner is never bound by it.
    AuthorizationStatus authorizationStatus() const;
    // Asks the user through the prompt when access is not determined yet and keeps the answer;
    // otherwise, or without a prompt, answers the current status.
    QCoro::Task<AuthorizationStatus> requestAuthorization();
    // The application fills this with its own dialog.
    void setAuthorizationPrompt(AuthorizationPrompt prompt);
    // The user's own setting of the application's access (the tool, tests).
    bool setAuthorization(AuthorizationStatus status, const QStringList &selection = {});

    // --- Fetching ---
    // Newest first by creation date (undated last). The application sees neither hidden nor
    // deleted assets, and under limited access only its selection.
    QList<Asset> fetchVideoAssets() const;
    qint64 fetchVideoAssetCount() const;
    // By identifier, in the order asked; hidden assets included, deleted and unknown ones left out.
    QList<Asset> fetchAssets(const QStringList &localIdentifiers) const;
    std::optional<Asset> fetchAsset(const QString &localIdentifier) const;
    // The albums holding the asset, oldest album first.
    QList<Album> albumsContaining(const QString &localIdentifier) const;
    QList<Album> albums() const;

    // --- Data ---
    // The local file of the asset's video (the rendered edit for `current`), or none when its data
    // is only in the cloud or missing; the store never streams.
    std::optional<QString> requestVideo(const Asset &asset, const VideoRequestOptions &options) const;
    // Writes the resource's bytes to a new file at `destination` (which must not exist). On any
    // failure nothing is left at `destination`.
    std::optional<PhotosError> writeData(const Resource &resource, const QString &destination,
                                         const ResourceRequestOptions &options) const;
    // A still of the video fitted to or filling `target`, never enlarged; none without data.
    std::optional<QImage> requestImage(const Asset &asset, QSize target, ContentMode mode,
                                       const ImageRequestOptions &options) const;

    // --- Changes ---
    using ChangeBlock = std::function<void(ChangeRequests &)>;
    // Asked with the assets before a change that deletes any; true lets the change go ahead.
    using DeletionPrompt = std::function<QCoro::Task<bool>(QList<Asset>)>;

    // Runs the block on the calling thread, asks the user to confirm deletions (no prompt set,
    // or a no, is ErrorCode::userDeclined), then stores everything or nothing and tells the
    // observers. The store must outlive the task.
    QCoro::Task<std::optional<PhotosError>> performChanges(ChangeBlock block);
    void setDeletionPrompt(DeletionPrompt prompt);

    // --- Recently Deleted (the owner's) ---
    QList<Asset> deletedAssets() const;
    // Back out of Recently Deleted; answers how many came back.
    int restore(const QStringList &localIdentifiers);
    // Removes for good what was deleted `keepDeletedDays` ago or more, or everything deleted.
    int purge(bool everything = false);

    // --- Observers ---
    // Told of every change made through any store object of this library in this process.
    // Changes of other processes show in the change sequence (see CatalogueWatch).
    void registerChangeObserver(ChangeObserver *observer);
    // Returns once no notification of this observer is running.
    void unregisterChangeObserver(ChangeObserver *observer);

    // Grows with every change stored in this library by any process; none when unreadable.
    std::optional<qint64> changeSequence() const;
    // The catalogue file; its write-ahead journal is this name with "-wal" appended.
    QString catalogueFile() const { return m_root + QStringLiteral("/library.sqlite"); }

    // The file of a catalogue path when it exists inside the library folder (links resolved);
    // none for anything else.
    std::optional<QString> resolve(const QString &relativePath) const;

private:
    struct Placed;

    QDateTime now() const;
    bool isApplication() const { return m_options.client == Client::application; }
    AuthorizationStatus status(detail::Catalogue &catalogue) const;
    std::optional<PhotosError> commit(ChangeRequests &changes, ChangeDetails &details);
    std::optional<PhotosError> place(const ChangeRequests &changes, QList<Placed> &placed,
                                     QList<detail::StoredAsset> &created) const;
    void undo(const QList<Placed> &placed) const;
    void removeAssetFiles(const QString &identifier) const;
    std::optional<QString> dataFile(const Resource &resource, bool networkAccessAllowed) const;
    void notify(const ChangeDetails &details) const;
    void tellObservers(const ChangeDetails &details);

    const QString m_root;
    const Options m_options;
    QString m_canonicalRoot;
    bool m_open = false;
    QString m_openError;

    mutable QMutex m_catalogueLock; // one catalogue operation at a time in this process
    mutable QMutex m_hooksLock;     // guards the two prompts
    AuthorizationPrompt m_authorizationPrompt;
    DeletionPrompt m_deletionPrompt;
    QMutex m_observersLock; // guards m_observers; held while they are told
    QList<ChangeObserver *> m_observers;
};

} // namespace kbl::photos
