/*
 * Answers every library call from memory: no coroutine here awaits anything, and no file is read,
 * moved or deleted. A test sets the public fields before the call that reads them and checks the
 * counters afterwards.
 */
#pragma once

// A media library for tests: owns what its predicate says, answers from fields the test sets.

#include "Library/MediaLibrary.h"

#include <functional>

namespace kbl::testing {

class FakeLibrary : public MediaLibrary {
public:
    // The predicate must not be empty: owns() calls it unchecked, and an empty std::function
    // throws std::bad_function_call.
    explicit FakeLibrary(std::function<bool(const SourceRef &)> owner) : m_owner(std::move(owner)) {}

    bool owns(const SourceRef &ref) const override
    {
        ++ownsCalls;
        return m_owner(ref);
    }
    // Both arguments are ignored, so the callback is never called; repeated scans give the same
    // answer until scanResult is changed.
    QCoro::Task<Expected<QList<VideoItem>, LibraryError>> scan(qint64, std::function<void(qint64)>) override
    {
        auto answer = scanResult; // `co_return member` would move the member out
        co_return answer;
    }
    QCoro::Task<Expected<PreparedSource, LibraryError>> prepareSource(QueueItem item) override
    {
        // A reference without a file path still succeeds, with an empty path instead of an error.
        co_return PreparedSource(item.sourceRef.filePath().value_or(QString()));
    }
    // Id "a" with ext "mp4" gives "a.mp4", with no folder in front.
    QString workURL(const QueueItem &item, const QString &ext) override { return item.id + QLatin1Char('.') + ext; }
    QCoro::Task<Expected<OutputRef, LibraryError>> save(QString work, QueueItem) override
    {
        // The work path itself becomes the output.
        co_return OutputRef::file(work);
    }
    QCoro::Task<Expected<ClearedOutputs, LibraryError>> clearOriginals(QList<QueueItem>, OriginalsChoice, ClearedItem) override
    {
        co_return ClearedOutputs{};
    }
    qint64 freeSpace(const QueueItem &) override { return free; }
    std::optional<VolumeID> spaceVolume(const QueueItem &) override { return volume; }
    std::optional<VolumeID> volumeFreedByClearing(const QueueItem &, OriginalsChoice) override { return freedVolume; }
    void removeWorkFiles() override { ++removeWorkFilesCalls; }
    QCoro::Task<std::optional<QImage>> thumbnail(SourceRef, qint64) override { co_return std::nullopt; }

    Expected<QList<VideoItem>, LibraryError> scanResult = QList<VideoItem>{};
    // Zero until set, so a test that needs room must raise it.
    qint64 free = 0;
    // By default everything lies on one volume, where clearing frees space.
    std::optional<VolumeID> volume = 1;
    std::optional<VolumeID> freedVolume = 1;
    // Mutable because owns() is const.
    mutable int ownsCalls = 0;
    int removeWorkFilesCalls = 0;

private:
    std::function<bool(const SourceRef &)> m_owner;
};

} // namespace kbl::testing
