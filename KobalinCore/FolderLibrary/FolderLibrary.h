#pragma once

// The media library over the folders the user picked: finds the big videos in them, and saves
// each new file next to its original and clears the originals. Any thread may call any operation.
//
// Work files are made in private work folders on the original's device, remembered in
// "folder-work.json" in the state folder until `removeWorkFiles()`. Saving never replaces a file;
// clearing never touches an original whose new file is not in place.

#include "FolderLibrary/FolderSource.h"
#include "Library/MediaLibrary.h"
#include "Probe/VideoProbe.h"
#include "WorkFolders/FileOperations.h"
#include "WorkFolders/WorkFolders.h"

#include <QMutex>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>

namespace kbl {

class FolderLibrary final : public MediaLibrary {
public:
    using ProbeFunction = std::function<ProbeResult(const QString &path)>;

    struct Options {
        std::shared_ptr<files::FileOperations> files; // none: the system's
        QString cacheDirectory;                       // where private work folders go; empty: the user's cache
        ProbeFunction probe;                          // runs on a worker thread; none: VideoProbe::probeSync
    };

    static constexpr int probesAtOnce = 6;

    // Lower-case extensions of the files a scan looks at: mov, mp4, m4v, qt, 3gp.
    static const QSet<QString> &videoExtensions();
    // Folders with these extensions are packages (application bundles, photo and editing
    // libraries): a scan never looks inside them.
    static const QSet<QString> &packageExtensions();

    FolderLibrary(QList<FolderSource> folders, QString stateDirectory, Options options = {});
    ~FolderLibrary() override;
    FolderLibrary(const FolderLibrary &) = delete;
    FolderLibrary &operator=(const FolderLibrary &) = delete;

    void setFolders(QList<FolderSource> folders);
    QList<FolderSource> currentFolders() const;
    // The folders resolved from bookmarks on which access is held, in list order.
    QStringList accessedFolders() const;
    // "folder-work.json" in the state folder.
    const QString &workRegistry() const { return m_workRegistry; }

    bool owns(const SourceRef &ref) const override;
    QCoro::Task<Expected<QList<VideoItem>, LibraryError>> scan(qint64 minimumBytes,
                                                                std::function<void(qint64)> found) override;
    QCoro::Task<Expected<PreparedSource, LibraryError>> prepareSource(QueueItem item) override;
    QString workURL(const QueueItem &item, const QString &fileExtension) override;
    QCoro::Task<Expected<OutputRef, LibraryError>> save(QString workFile, QueueItem item) override;
    // Reports each item as it is cleared. An item found cleared already (its original gone, its
    // new file under the original's name with its recorded size, as a clearing cut short leaves
    // it) counts as cleared.
    QCoro::Task<Expected<ClearedOutputs, LibraryError>> clearOriginals(QList<QueueItem> items,
                                                                       OriginalsChoice choice,
                                                                       ClearedItem cleared) override;
    qint64 freeSpace(const QueueItem &item) override;
    std::optional<VolumeID> spaceVolume(const QueueItem &item) override;
    // Only deleting frees space, on the original's volume, and only where clearing would delete.
    std::optional<VolumeID> volumeFreedByClearing(const QueueItem &item, OriginalsChoice choice) override;
    void removeWorkFiles() override;
    QCoro::Task<std::optional<QImage>> thumbnail(SourceRef ref, qint64 maxPixels) override;

    // The blocking bodies of the operations above, for callers already on a worker thread.
    QList<VideoItem> scanSync(qint64 minimumBytes, const std::function<void(qint64)> &found);
    Expected<OutputRef, LibraryError> saveSync(const QString &workFile, const QueueItem &item);
    Expected<ClearedOutputs, LibraryError> clearOriginalsSync(const QList<QueueItem> &items, OriginalsChoice choice,
                                                              const ClearedItem &cleared = {});

    // Gives `to` the modification date and the tags of `from`. Linux keeps no settable creation
    // date. Failures are ignored.
    static void copyFileDetails(const QString &from, const QString &to);

private:
    struct Candidate;
    // The files clearing an item acts on.
    struct ClearingFiles {
        QString originalPath;
        QString output;
        files::FileStatus newFile;
        std::optional<files::FileStatus> original; // none: gone already
    };

    // None when clearing leaves the item alone: not a folder item, or its new file not in place.
    std::optional<ClearingFiles> clearingFiles(const QueueItem &item) const;
    // Where the new file of an item whose new file is not in place went, when an earlier clearing
    // did all its work: the original is gone and the new file has the name it would take.
    std::optional<QString> clearedBefore(const QueueItem &item) const;

    void startAccess();   // m_lock held
    void stopAccess();    // m_lock held
    void registerWorkFolder(const QString &folder);
    QList<Candidate> candidates(const QList<FolderSource> &folders, qint64 minimumBytes);

    const std::shared_ptr<files::FileOperations> m_files;
    const files::WorkFolders m_workFolders;
    const ProbeFunction m_probe;
    const QString m_stateDirectory;
    const QString m_workRegistry;

    // m_lock guards m_folders, m_accessing and the registry file.
    mutable QMutex m_lock;
    QList<FolderSource> m_folders;
    QStringList m_accessing;

    QMutex m_clearing; // one clearing at a time
};

} // namespace kbl
