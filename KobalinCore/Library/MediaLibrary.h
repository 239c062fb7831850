#pragma once

// What every source of videos offers, and the small pieces shared around it.

#include "Json/Expected.h"
#include "Models/ConversionSettings.h"
#include "Models/VideoRecords.h"
#include "Queue/QueueFile.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace kbl {

class LibraryError {
public:
    enum class Kind { saveFailed, clearFailed, downloadFailed, notFound, notAllowed, declined };

    static LibraryError saveFailed(QString message) { return {Kind::saveFailed, std::move(message)}; }
    static LibraryError clearFailed(QString message) { return {Kind::clearFailed, std::move(message)}; }
    static LibraryError downloadFailed(QString message) { return {Kind::downloadFailed, std::move(message)}; }
    static LibraryError notFound() { return {Kind::notFound, {}}; }
    static LibraryError notAllowed() { return {Kind::notAllowed, {}}; }
    static LibraryError declined() { return {Kind::declined, {}}; }

    Kind kind() const { return m_kind; }
    // The underlying failure's own text, for the cases that carry one.
    const QString &message() const { return m_message; }
    // The text users see.
    QString errorDescription() const;

    bool operator==(const LibraryError &) const = default;

private:
    LibraryError(Kind kind, QString message) : m_kind(kind), m_message(std::move(message)) {}
    Kind m_kind;
    QString m_message;
};

enum class LibraryAccess { notDetermined, full, limited, denied };

// A readable file of a video and what undoes its preparation. The clean-up runs at most once,
// whichever copy of the value calls it.
class PreparedSource {
public:
    PreparedSource() : PreparedSource(QString()) {}
    explicit PreparedSource(QString url, std::function<void()> cleanup = {});

    const QString &url() const { return m_url; }
    void cleanup() const;

private:
    struct Once;
    QString m_url;
    std::shared_ptr<Once> m_once;
};

// The running count of one scan, shared by its workers.
class Counter {
public:
    // Adds one and answers the new count; callers report it outside the lock.
    qint64 next();

private:
    QMutex m_lock;
    qint64 m_value = 0; // guarded by m_lock
};

using ClearedOutputs = QHash<QString, OutputRef>; // item id → where its new video now is
// Told of an item as soon as its original is cleared, with where its new video now is; called on
// any thread, before clearOriginals answers. The answer still holds every cleared item.
using ClearedItem = std::function<void(const QString &id, const OutputRef &output)>;

// A volume, as the file system numbers it: the paths of one volume share their free space.
using VolumeID = quint64;

// The seam between the rest of the system and the places videos come from. Asynchronous
// operations run their slow work off the calling thread; they take their arguments by value,
// since a coroutine outlives the caller's temporaries.
class MediaLibrary {
public:
    virtual ~MediaLibrary() = default;

    // Decided from the reference alone, quickly; called under the router's lock.
    virtual bool owns(const SourceRef &ref) const = 0;
    // Videos of at least `minimumBytes`; `found` gets the running count, from any thread.
    virtual QCoro::Task<Expected<QList<VideoItem>, LibraryError>> scan(qint64 minimumBytes,
                                                                        std::function<void(qint64)> found) = 0;
    virtual QCoro::Task<Expected<PreparedSource, LibraryError>> prepareSource(QueueItem item) = 0;
    // A path that does not exist yet, in a place this library owns and cleans.
    virtual QString workURL(const QueueItem &item, const QString &fileExtension) = 0;
    virtual QCoro::Task<Expected<OutputRef, LibraryError>> save(QString workFile, QueueItem item) = 0;
    virtual QCoro::Task<Expected<ClearedOutputs, LibraryError>> clearOriginals(QList<QueueItem> items,
                                                                               OriginalsChoice choice,
                                                                               ClearedItem cleared) = 0;
    // Free bytes where the item's new file goes; 0 means no room. Must answer at once.
    virtual qint64 freeSpace(const QueueItem &item) = 0;
    // The volume whose free bytes freeSpace(item) answers; none when it cannot be told.
    virtual std::optional<VolumeID> spaceVolume(const QueueItem &item) = 0;
    // The volume on which clearing this done item's original with `choice` would free space;
    // none when clearing it would free none, as when the original only moves to a Trash or a
    // Recently Deleted album on its own volume. Must answer at once.
    virtual std::optional<VolumeID> volumeFreedByClearing(const QueueItem &item, OriginalsChoice choice) = 0;
    virtual void removeWorkFiles() = 0;
    virtual QCoro::Task<std::optional<QImage>> thumbnail(SourceRef ref, qint64 maxPixels) = 0;
};

// Finds the library that owns a reference; earlier libraries win.
class LibraryRouter final {
public:
    explicit LibraryRouter(QList<MediaLibrary *> libraries) : m_libraries(std::move(libraries)) {}

    MediaLibrary *library(const SourceRef &ref) const;
    const QList<MediaLibrary *> &libraries() const { return m_libraries; }

private:
    const QList<MediaLibrary *> m_libraries; // not owned; they outlive the router
    mutable QMutex m_lock;                   // held for the whole of every search
};

} // namespace kbl
