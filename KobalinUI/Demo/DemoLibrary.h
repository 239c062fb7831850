#pragma once

// Built-in videos for demonstration mode: a library that scans a fixed list, saves nowhere and
// clears nothing, so a whole batch can run without touching the user's files.

#include "Engine/EngineClock.h"
#include "Library/MediaLibrary.h"

#include <QDateTime>

namespace kbl {

class DemoLibrary final : public MediaLibrary {
public:
    struct Storage {
        qint64 total = 0;
        qint64 free = 0;
    };
    // The disk figures shown in demonstration mode.
    static constexpr Storage storage{128'000'000'000, 24'000'000'000};

    // `photosStyle` makes the videos photo-library assets ("demo-<i>") instead of files
    // ("/demo/<i>.mov"). Sleeps and the current year come from `clock` (the real one when null).
    // Work paths lie in `workDirectory`, a private folder (the user's cache when empty).
    explicit DemoLibrary(bool photosStyle, EngineClock *clock = nullptr, QString workDirectory = {});

    bool photosStyle() const { return m_photosStyle; }

    // The 38 built-in videos, in list order, dated in the local year of `now`.
    static QList<VideoItem> items(bool photosStyle, const QDateTime &now = QDateTime::currentDateTime());

    bool owns(const SourceRef &ref) const override;
    // Reports 0, 4, 8 … over the whole list, 40 ms apart, then answers the videos at or above the floor.
    QCoro::Task<Expected<QList<VideoItem>, LibraryError>> scan(qint64 minimumBytes,
                                                                std::function<void(qint64)> found) override;
    // No built-in video has a readable file.
    QCoro::Task<Expected<PreparedSource, LibraryError>> prepareSource(QueueItem item) override;
    // A fresh path in the private work folder; nothing is ever written there.
    QString workURL(const QueueItem &item, const QString &fileExtension) override;
    // "/demo/out/<id>", leaving the work file alone.
    QCoro::Task<Expected<OutputRef, LibraryError>> save(QString workFile, QueueItem item) override;
    // Every item with an output keeps it; nothing is deleted.
    QCoro::Task<Expected<ClearedOutputs, LibraryError>> clearOriginals(QList<QueueItem> items,
                                                                       OriginalsChoice choice,
                                                                       ClearedItem cleared) override;
    qint64 freeSpace(const QueueItem &item) override;
    // The fixed figures belong to no volume, and clearing frees nothing.
    std::optional<VolumeID> spaceVolume(const QueueItem &item) override;
    std::optional<VolumeID> volumeFreedByClearing(const QueueItem &item, OriginalsChoice choice) override;
    void removeWorkFiles() override;
    QCoro::Task<std::optional<QImage>> thumbnail(SourceRef ref, qint64 maxPixels) override;

private:
    const bool m_photosStyle;
    EngineClock *const m_clock;
    const QString m_workDirectory;
};

} // namespace kbl
