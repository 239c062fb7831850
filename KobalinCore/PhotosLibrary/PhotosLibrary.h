#pragma once

// The media library over our photo store: the application's access, the scan and each found
// video's item with its origin and title, readable sources (in place, or exported into the work
// folder), new assets that keep the original's date, location, flags and user albums, and
// clearing into Recently Deleted after the user confirms.
//
// Holds nothing but its work folder and the store; every operation asks the store afresh. Any
// thread may call it.

#include "Library/MediaLibrary.h"
#include "Media/MediaFile.h"
#include "Photos/PhotoStore.h"

#include <memory>

namespace kbl {

class PhotosLibrary final : public MediaLibrary {
public:
    // Keeps the folder (exported sources and work files) and the store; creates nothing.
    explicit PhotosLibrary(QString workDirectory, photos::PhotoStore &store = photos::PhotoStore::shared());

    // The private per-user work folder the shell gives the library (shared with the folder
    // library's fallback).
    static QString defaultWorkDirectory();
    const QString &workDirectory() const { return m_workDirectory; }

    // --- Access ---
    static LibraryAccess accessFrom(int platformStatus);
    static LibraryAccess access(photos::PhotoStore &store = photos::PhotoStore::shared());
    // Asks the user when access is not determined yet; never fails.
    static QCoro::Task<LibraryAccess> requestAccess(photos::PhotoStore &store = photos::PhotoStore::shared());
    static qint64 visibleVideoCount(photos::PhotoStore &store = photos::PhotoStore::shared());

    // --- MediaLibrary ---
    bool owns(const SourceRef &ref) const override;
    QCoro::Task<Expected<QList<VideoItem>, LibraryError>> scan(qint64 minimumBytes,
                                                                std::function<void(qint64)> found) override;
    QCoro::Task<Expected<PreparedSource, LibraryError>> prepareSource(QueueItem item) override;
    QString workURL(const QueueItem &item, const QString &fileExtension) override;
    QCoro::Task<Expected<OutputRef, LibraryError>> save(QString workFile, QueueItem item) override;
    QCoro::Task<Expected<ClearedOutputs, LibraryError>> clearOriginals(QList<QueueItem> items,
                                                                       OriginalsChoice choice,
                                                                       ClearedItem cleared) override;
    qint64 freeSpace(const QueueItem &item) override;
    std::optional<VolumeID> spaceVolume(const QueueItem &item) override;
    // None: deleted assets stay in the store's Recently Deleted, so clearing frees nothing.
    std::optional<VolumeID> volumeFreedByClearing(const QueueItem &item, OriginalsChoice choice) override;
    void removeWorkFiles() override;
    QCoro::Task<std::optional<QImage>> thumbnail(SourceRef ref, qint64 maxPixels) override;

    // --- Pieces of the scan ---
    // An asset that passed the scan's filter, with its video resource.
    struct Candidate {
        photos::Asset asset;
        photos::Resource resource;
        qint64 size = 0;
        bool cloudOnly = false;
    };
    // None for slow-motion and cinematic videos, edited ones, ones without a video resource and
    // ones below the floor. Reads only the fetched values.
    static std::optional<Candidate> candidate(const photos::Asset &asset, qint64 minimumBytes);
    // Always makes an item; probed facts for a local asset that opens and probes, else estimated.
    static QCoro::Task<std::optional<VideoItem>> makeItem(photos::PhotoStore &store, Candidate candidate);
    static std::optional<VideoItem> makeItemSync(photos::PhotoStore &store, const Candidate &candidate,
                                                 const QDateTime &now);
    // The asset's original video, opened, when its file is on this machine; none otherwise. The
    // store never streams, so `network` only matters to what the store may fetch in the future.
    static QCoro::Task<std::shared_ptr<const media::MediaFile>> requestAVAsset(photos::PhotoStore &store,
                                                                             photos::Asset asset, bool network);
    static std::shared_ptr<const media::MediaFile> requestAVAssetSync(photos::PhotoStore &store,
                                                                      const photos::Asset &asset, bool network);
    static VideoFacts estimatedFacts(const photos::Asset &asset, qint64 size);
    static VideoOrigin origin(const photos::Asset &asset, const QString &fileName);
    static QString title(const photos::Asset &asset, VideoOrigin origin,
                         const QDateTime &now = QDateTime::currentDateTime());

private:
    const QString m_workDirectory;
    photos::PhotoStore *const m_store;
};

} // namespace kbl
