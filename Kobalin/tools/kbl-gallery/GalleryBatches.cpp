/*
 * Builds app models that stand at a chosen point of a conversion, without converting anything.
 * batchOf() makes the queue as data, Batch saves it to a temporary folder and lets the engine
 * restore it from there, so the model gets its state the way it would after a restart. An item
 * that the engine then starts is held by HoldProcessor until it is cancelled. The batches are kept
 * by name until the GalleryBatches object goes.
 */
#include "GalleryBatches.h"

#include "Demo/DemoLibrary.h"
#include "Engine/EngineClock.h"
#include "Engine/ItemProcessor.h"
#include "Engine/ConversionEngine.h"
#include "Queue/QueueStore.h"
#include "Settings/SettingsStore.h"

#include <QQmlEngine>
#include <QTemporaryDir>

namespace kbl::gallery {

namespace {

enum class Kind { converting, paused, done, cleared };

std::optional<Kind> kindNamed(const QString &name)
{
    if (name == u"converting")
        return Kind::converting;
    if (name == u"paused")
        return Kind::paused;
    if (name == u"done")
        return Kind::done;
    if (name == u"cleared")
        return Kind::cleared;
    return std::nullopt;
}

QueueFile batchOf(Kind kind)
{
    // An hour back, so that all the times below lie in the past: the twelfth video finishes after
    // 720 seconds and the batch after 1260.
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-3600);
    const QList<VideoItem> videos = DemoLibrary::items(false).mid(0, 12);
    const bool finished = kind == Kind::done || kind == Kind::cleared;
    QList<QueueItem> items;
    for (qsizetype i = 0; i < videos.size(); ++i) {
        QueueItem item(videos.at(i), ConversionSettings::defaults());
        // A finished batch marks all its items here; a running or paused one marks the first five,
        // leaving the rest in their initial state.
        if (finished || i < 5) {
            item.state = kind == Kind::cleared ? ItemState::cleared : ItemState::done;
            item.outputBytes = item.estBytes;
            item.outputRef = OutputRef::file(QStringLiteral("/demo/out/%1").arg(i));
            item.finishedAt = start.addSecs(60 * (i + 1));
            item.convertSeconds = 60;
        }
        // Overrides the result set just above, so the output has to be taken back. With twelve
        // videos, "done" ends up with ten done, this one failed and the one at index 7 already
        // compact.
        if (kind != Kind::cleared && i == 2) {
            item.state = ItemState::kept;
            item.outputBytes.reset();
            item.outputRef.reset();
            item.reason = QStringLiteral("its sound came out a different length");
        }
        if (finished && kind != Kind::cleared && i == 7) {
            item.state = ItemState::kept;
            item.outputBytes.reset();
            item.outputRef.reset();
            item.alreadyCompact = true;
        }
        items.append(item);
    }
    QueueFile batch(ConversionSettings::defaults(), items, start);
    batch.activeSeconds = finished ? 1260 : 45;
    batch.userPaused = kind == Kind::paused;
    if (finished)
        batch.finishedAt = start.addSecs(1260);
    return batch;
}

// Holds the video it is given at 42 % until the engine stops it.
class HoldProcessor final : public ItemProcessor {
public:
    QCoro::Task<ProcessResult> process(QueueItem, ConversionSettings, MediaLibrary *,
                                       std::shared_ptr<ProcessControl> control, ProgressFunction progress) override
    {
        auto token = TaskToken::make();
        if (progress)
            progress(0.42);
        // Progress is reported once, so the figure stands still; a cancel is noticed at the next
        // check, about 0.05 seconds later at most.
        while (!control->isCancelled())
            co_await TaskToken::sleep(token, EngineClock::system(), 0.05);
        co_return ProcessResult::interrupted();
    }
};

} // namespace

// Members are built in this order and destroyed in reverse: the folder comes first because the
// library and the store have paths in it, and the engine and the model come after what they point
// to.
struct GalleryBatches::Batch {
    QTemporaryDir dir;
    DemoLibrary library{false, nullptr, dir.filePath(QStringLiteral("work"))};
    LibraryRouter router{{&library}};
    QueueStore store{dir.filePath(QStringLiteral("state"))};
    HoldProcessor processor;
    ConversionEngine engine{&router, &store, &processor,
                            [] { return DeviceConditions{DeviceConditions::Thermal::nominal, std::nullopt, true}; }};
    settings::MemorySettings defaults;
    AppModel model{PlatformCopy::desktop(), &router, &engine, LibraryAccess::full, &defaults,
                   [this] { return QList<MediaLibrary *>{&library}; },
                   [] { return StorageFigures{DemoLibrary::storage.total, DemoLibrary::storage.free}; }};

    explicit Batch(Kind kind)
    {
        // Has to come before restore(), which finds the batch in the store. The model already
        // exists by then.
        store.save(batchOf(kind));
        engine.restore();
    }
    // Runs before any member is destroyed, so the engine can cancel the held item while the
    // processor and the store still exist.
    ~Batch() { engine.stopForQuit(); }
};

GalleryBatches::GalleryBatches(QObject *parent) : QObject(parent) {}

// Defined here because Batch is incomplete in the header and the map has to be able to delete it.
GalleryBatches::~GalleryBatches() = default;

AppModel *GalleryBatches::model(const QString &name)
{
    const auto kind = kindNamed(name);
    if (!kind)
        return nullptr;
    auto found = m_batches.find(name);
    if (found == m_batches.end()) {
        found = m_batches.emplace(name, std::make_unique<Batch>(*kind)).first;
        // Without this the QML engine may take over a parentless object returned from a call and
        // garbage-collect it, but this one is a member of its Batch.
        QQmlEngine::setObjectOwnership(&found->second->model, QQmlEngine::CppOwnership); // ours, not QML's
    }
    return &found->second->model;
}

} // namespace kbl::gallery
