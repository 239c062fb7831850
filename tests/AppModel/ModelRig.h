#pragma once

// An app model wired to the real engine with the demonstration processor, libraries whose scans
// the test completes, an in-memory settings store and virtual time.

#include "../support/FakeLibrary.h"
#include "../support/ParkedHandle.h"
#include "../support/VirtualClock.h"
#include "AppModel/AppModel.h"
#include "Demo/DemoProcessor.h"
#include "Settings/SettingsStore.h"

#include <QHash>
#include <QTemporaryDir>
#include <coroutine>
#include <memory>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace kbl::testing {

// Answers `result` at once, or, while `gated`, only when the test calls finish(). Keeps the report
// function of its last scan so the test can report whenever it likes.
class ScanLibrary final : public FakeLibrary {
public:
    using FakeLibrary::FakeLibrary;

    QCoro::Task<Expected<QList<VideoItem>, LibraryError>> scan(qint64 minimumBytes,
                                                                std::function<void(qint64)> found) override
    {
        floors.append(minimumBytes);
        report = std::move(found);
        if (gated)
            co_await ParkIn{&m_waiting};
        auto answer = result; // QCoro 0.8 moves from a named non-const lvalue given to co_return
        co_return answer;
    }

    // Lets a gated scan return; false when none waits.
    bool finish()
    {
        if (!m_waiting)
            return false;
        auto handle = std::exchange(m_waiting, nullptr);
        handle.resume();
        return true;
    }
    bool waiting() const { return bool(m_waiting); }

    QCoro::Task<Expected<ClearedOutputs, LibraryError>> clearOriginals(QList<QueueItem> items, OriginalsChoice,
                                                                       ClearedItem) override
    {
        ++clearCalls;
        if (clearError)
            co_return *clearError;
        ClearedOutputs out;
        for (const QueueItem &item : items)
            out.insert(item.id, OutputRef::file(item.id + QStringLiteral(".hevc")));
        co_return out;
    }

    QCoro::Task<std::optional<QImage>> thumbnail(SourceRef ref, qint64 maxPixels) override
    {
        const QString key = ref.key();
        thumbnailRequests.append({key, maxPixels});
        if (thumbnailsGated) {
            struct Gate {
                ScanLibrary *library;
                const QString *key; // no QString in the awaiter: GCC 12 destroys it twice
                bool await_ready() const noexcept { return false; }
                void await_suspend(std::coroutine_handle<> handle) { library->m_thumbnailWaits.insert(*key, handle); }
                void await_resume() const noexcept {}
            };
            co_await Gate{this, &key};
        }
        auto answer = images.contains(key) ? std::optional(images.value(key)) : image;
        co_return answer;
    }

    // Lets the oldest gated thumbnail request for the key return; false when none waits.
    bool finishThumbnail(const QString &key)
    {
        const QList<std::coroutine_handle<>> waiting = m_thumbnailWaits.values(key);
        if (waiting.isEmpty())
            return false;
        m_thumbnailWaits.remove(key, waiting.last()); // values() lists the newest first
        waiting.last().resume();
        return true;
    }

    Expected<QList<VideoItem>, LibraryError> result = QList<VideoItem>{};
    bool gated = false;
    QList<qint64> floors;
    std::function<void(qint64)> report;
    std::optional<LibraryError> clearError;
    int clearCalls = 0;
    std::optional<QImage> image;
    QHash<QString, QImage> images; // answers by key before `image`
    bool thumbnailsGated = false;  // thumbnails answer only through finishThumbnail()
    QList<std::pair<QString, qint64>> thumbnailRequests;

private:
    std::coroutine_handle<> m_waiting;
    QMultiHash<QString, std::coroutine_handle<>> m_thumbnailWaits;
};

// A 30 s 1080p video: its planned size at the defaults is about 20.5 MB, so 100 MB would be well worth
// converting (below the default limit of 200 MB, though) and 25 MB is already compact.
inline VideoItem video(const QString &name, qint64 bytes = 100'000'000, VideoOrigin origin = VideoOrigin::other,
                       std::optional<QDateTime> date = std::nullopt, qint64 width = 1920, qint64 height = 1080)
{
    VideoItem item;
    item.ref = SourceRef::file(QStringLiteral("/videos/") + name);
    item.title = name.section(QLatin1Char('.'), 0, 0);
    item.fileName = name;
    item.date = date;
    item.origin = origin;
    item.facts = VideoFacts{width, height, 0, 30, 30, QStringLiteral("avc1"), 2e7, 128000, 1, false, false, bytes};
    return item;
}

inline VideoItem photo(const QString &id, qint64 bytes = 100'000'000)
{
    VideoItem item = video(id + QStringLiteral(".mov"), bytes);
    item.ref = SourceRef::photos(id);
    return item;
}

inline QStringList keys(const QList<VideoItem> &items)
{
    QStringList out;
    for (const VideoItem &item : items)
        out.append(item.ref.key());
    return out;
}

inline QSet<QString> keySet(const QList<VideoItem> &items)
{
    const QStringList list = keys(items);
    return QSet<QString>(list.cbegin(), list.cend());
}

template <class T>
QCoro::Task<> finishInto(QCoro::Task<T> task, std::optional<T> &out)
{
    out = co_await std::move(task);
}

inline QCoro::Task<> finishInto(QCoro::Task<> task, bool &done)
{
    co_await std::move(task);
    done = true;
}

struct ModelRig {
    QTemporaryDir dir;
    VirtualClock clock;
    bool photosOwned = true; // false: no library owns photo-library references
    ScanLibrary files{[](const SourceRef &r) { return r.isFile(); }};
    ScanLibrary photos{[this](const SourceRef &r) { return photosOwned && r.isPhotos(); }};
    LibraryRouter router{{&files, &photos}};
    QueueStore store{dir.path()};
    DemoProcessor processor{10, &clock};
    ConversionEngine engine{&router, &store, &processor,
                            [] { return DeviceConditions{DeviceConditions::Thermal::nominal, std::nullopt, true}; },
                            &clock};
    settings::MemorySettings defaults;
    QList<MediaLibrary *> scanOrder{&files, &photos};
    StorageFigures disk{1'000'000'000'000, 400'000'000'000};
    int probes = 0;
    bool taskDone = false; // for tasks that may outlive the test's own locals
    std::unique_ptr<AppModel> model;

    explicit ModelRig(bool build = true)
    {
        files.free = photos.free = 1'000'000'000'000;
        if (build)
            make();
    }

    void make(LibraryAccess access = LibraryAccess::full)
    {
        model = std::make_unique<AppModel>(PlatformCopy::mac(), &router, &engine, access, &defaults,
                                           [this] { return scanOrder; },
                                           [this] {
                                               ++probes;
                                               return disk;
                                           },
                                           &clock);
    }

    // Runs a scan of libraries that answer at once.
    void scanNow(const QList<VideoItem> &fileVideos, const QList<VideoItem> &photoVideos = {})
    {
        files.result = fileVideos;
        photos.result = photoVideos;
        model->scan();
        clock.settle();
    }

    // Starts a batch of the given videos and lets it run to its end.
    void runBatch(const QList<VideoItem> &items, OriginalsChoice originals = OriginalsChoice::trash)
    {
        model->openSheet(items);
        ConversionSettings s = model->sheetSettings();
        s.originals = originals;
        model->setSheetSettings(s);
        model->start();
        clock.advanceUntil([this] { return engine.phase().kind() == EnginePhase::Kind::finished; }, 3600, 1);
    }

    ~ModelRig()
    {
        model.reset();
        files.finish();
        photos.finish();
        engine.stopForQuit();
        clock.advance(1000);
    }
};

} // namespace kbl::testing
