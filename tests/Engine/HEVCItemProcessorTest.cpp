#include "../support/AwaitTask.h"
#include "../support/FakeLibrary.h"
#include "../support/FullDisk.h"
#include "Engine/ConversionEngine.h"
#include "Engine/HEVCItemProcessor.h"
#include "MediaFixtures.h"
#include "Probe/VideoProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <coroutine>
#include <gtest/gtest.h>

using namespace kbl;
using namespace kbl::fixtures;
using namespace kbl::testing;

namespace {

// Serves real files: the source is the item's path, work files go to a folder of the test, saving
// moves the work file into an "out" folder. Each step can be made to fail.
class FileLibrary final : public FakeLibrary {
public:
    explicit FileLibrary(QString root)
        : FakeLibrary([](const SourceRef &r) { return r.isFile(); })
        , m_root(std::move(root))
    {
        QDir().mkpath(m_root + QStringLiteral("/work"));
        QDir().mkpath(m_root + QStringLiteral("/out"));
    }

    QCoro::Task<Expected<PreparedSource, LibraryError>> prepareSource(QueueItem item) override
    {
        if (prepareError)
            co_return *prepareError;
        co_return PreparedSource(*item.sourceRef.filePath(), [this] { ++cleanups; });
    }
    QString workURL(const QueueItem &, const QString &extension) override
    {
        workAsked = m_root + QStringLiteral("/work/new.") + extension;
        return workAsked;
    }
    QCoro::Task<Expected<OutputRef, LibraryError>> save(QString work, QueueItem item) override
    {
        if (saveError)
            co_return *saveError;
        const QString target = m_root + QStringLiteral("/out/") + QFileInfo(item.fileName).completeBaseName()
                               + QStringLiteral(" (HEVC).") + QFileInfo(work).suffix();
        if (!QFile::rename(work, target))
            co_return LibraryError::saveFailed(QStringLiteral("rename failed"));
        co_return OutputRef::file(target);
    }

    std::optional<LibraryError> prepareError;
    std::optional<LibraryError> saveError;
    QString workAsked;
    int cleanups = 0;

private:
    QString m_root;
};

// Holds a coroutine until the test opens it, then resumes it inside open().
class Gate {
public:
    bool isWaiting() const { return bool(m_waiting); }
    void open()
    {
        m_open = true;
        if (m_waiting)
            std::exchange(m_waiting, {}).resume();
    }

    auto operator co_await()
    {
        struct Awaiter {
            Gate *gate;
            bool await_ready() const noexcept { return gate->m_open; }
            void await_suspend(std::coroutine_handle<> handle) { gate->m_waiting = handle; }
            void await_resume() const noexcept {}
        };
        return Awaiter{this};
    }

private:
    bool m_open = false;
    std::coroutine_handle<> m_waiting;
};

// Serves one real file, prepared once the gate opens; the clean-up counts into the test's counter.
class GatedLibrary final : public FakeLibrary {
public:
    GatedLibrary(QString source, Gate &gate, std::shared_ptr<int> cleanups)
        : FakeLibrary([](const SourceRef &r) { return r.isFile(); })
        , m_source(std::move(source))
        , m_gate(gate)
        , m_cleanups(std::move(cleanups))
    {
        free = 1'000'000'000'000;
    }

    QCoro::Task<Expected<PreparedSource, LibraryError>> prepareSource(QueueItem) override
    {
        // Nothing of this object is touched once the gate has let the task on.
        const QString source = m_source;
        auto cleanups = m_cleanups;
        Gate &gate = m_gate;
        co_await gate;
        co_return PreparedSource(source, [cleanups] { ++*cleanups; });
    }
    QString workURL(const QueueItem &, const QString &extension) override { return m_source + QStringLiteral(".work.") + extension; }

private:
    QString m_source;
    Gate &m_gate;
    std::shared_ptr<int> m_cleanups;
};

class HEVCItemProcessorTest : public ::testing::Test {
protected:
    QString clip(const QString &name, ClipSpec spec)
    {
        const QString path = dir.filePath(name);
        EXPECT_EQ(makeClip(path, spec), std::nullopt) << qPrintable(name);
        return path;
    }

    QueueItem itemFor(const QString &path, qint64 sourceBytes = 0)
    {
        auto facts = VideoProbe::probeSync(path);
        VideoItem video{SourceRef::file(path), QFileInfo(path).fileName(), QFileInfo(path).fileName(), std::nullopt,
                        VideoOrigin::other, facts ? *facts : VideoFacts{}, false, false, false};
        QueueItem item(video, ConversionSettings::defaults());
        if (sourceBytes)
            item.sourceBytes = sourceBytes;
        return item;
    }

    ProcessResult run(const QueueItem &item, std::shared_ptr<ProcessControl> control = std::make_shared<ProcessControl>(),
                      ConversionSettings settings = ConversionSettings::defaults())
    {
        auto result = awaitTask(processor.process(item, settings, &library, control, [](double) {}), 120);
        EXPECT_TRUE(result);
        return result.value_or(ProcessResult::interrupted());
    }

    // A clip big enough that the HEVC copy passes the size rule.
    ClipSpec big() { return ClipSpec{.width = 320, .height = 240, .seconds = 2, .sound = {SoundTrack{}}, .bitRate = 3'000'000}; }

    QTemporaryDir dir;
    FileLibrary library{dir.filePath(QStringLiteral("lib"))};
    HEVCItemProcessor processor;
};

} // namespace

TEST_F(HEVCItemProcessorTest, ConvertsChecksAndSaves)
{
    const QString source = clip(QStringLiteral("IMG_0001.MOV"), big());
    const QByteArray original = [&] { QFile f(source); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    const QueueItem item = itemFor(source);
    const ProcessResult result = run(item);
    const auto *done = result.as<ProcessResult::Done>();
    ASSERT_TRUE(done) << (result.as<ProcessResult::Kept>() ? qPrintable(result.as<ProcessResult::Kept>()->reason) : "interrupted");
    const QString saved = done->output.asFile()->path;
    EXPECT_TRUE(saved.endsWith(QStringLiteral("IMG_0001 (HEVC).mov")));
    EXPECT_EQ(done->outputBytes, QFileInfo(saved).size());
    EXPECT_EQ(done->sourceBytes, QFileInfo(source).size());
    EXPECT_EQ(done->sourceModified, QDateTime::fromSecsSinceEpoch(QFileInfo(source).lastModified().toSecsSinceEpoch(), Qt::UTC));
    EXPECT_GT(done->seconds, 0);
    EXPECT_EQ(VideoProbe::probeSync(saved)->videoCodec, QStringLiteral("hvc1"));
    EXPECT_EQ(library.cleanups, 1);
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), original); // the source is never written
}

TEST_F(HEVCItemProcessorTest, EveryFailureIsAWordedResult)
{
    const QString source = clip(QStringLiteral("a.mp4"), big());

    // Preparing fails: kept, or interrupted when the control was cancelled meanwhile.
    library.prepareError = LibraryError::downloadFailed(QStringLiteral("offline"));
    const ProcessResult unprepared = run(itemFor(source));
    const auto *notPrepared = unprepared.as<ProcessResult::Kept>();
    ASSERT_TRUE(notPrepared);
    EXPECT_EQ(notPrepared->reason, QStringLiteral("it couldn't be downloaded (offline)"));
    auto cancelled = std::make_shared<ProcessControl>();
    cancelled->cancel();
    EXPECT_EQ(run(itemFor(source), cancelled), ProcessResult::interrupted());
    EXPECT_EQ(library.cleanups, 0);
    library.prepareError.reset();

    // Cancelled after preparing: interrupted, cleaned up, nothing converted.
    EXPECT_EQ(run(itemFor(source), cancelled), ProcessResult::interrupted());
    EXPECT_EQ(library.cleanups, 1);
    EXPECT_TRUE(library.workAsked.isEmpty());

    // A source that does not probe.
    const QString text = dir.filePath(QStringLiteral("notes.mov"));
    ASSERT_EQ(writeTextFile(text, QStringLiteral("#EXTM3U\n")), std::nullopt);
    QueueItem textItem = itemFor(source);
    textItem.sourceRef = SourceRef::file(text);
    const ProcessResult unprobed = run(textItem);
    const auto *kept = unprobed.as<ProcessResult::Kept>();
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->reason.startsWith(QStringLiteral("it can't be opened ("))) << qPrintable(kept->reason);
    EXPECT_FALSE(kept->alreadyCompact);
    EXPECT_EQ(library.cleanups, 2);
    EXPECT_TRUE(library.workAsked.isEmpty());

    // Saving fails: the library's text, and no work file is left.
    library.saveError = LibraryError::saveFailed(QStringLiteral("disk full"));
    const ProcessResult unsaved = run(itemFor(source));
    const auto *notSaved = unsaved.as<ProcessResult::Kept>();
    ASSERT_TRUE(notSaved);
    EXPECT_EQ(notSaved->reason, QStringLiteral("the new file couldn't be saved (disk full)"));
    EXPECT_TRUE(library.workAsked.endsWith(QStringLiteral(".mp4")));
    EXPECT_FALSE(QFileInfo::exists(library.workAsked));
    EXPECT_EQ(library.cleanups, 3);
}

// A volume that has run out of room keeps nothing: the item is to be done again, without its
// work file, and converts once there is room.
TEST_F(HEVCItemProcessorTest, AWorkFileWithoutRoomIsDoneAgainLater)
{
    const QString source = clip(QStringLiteral("a.mov"), big());
    auto disk = std::make_shared<FullDisk>();
    disk->fullFromTheStart = true;
    HEVCItemProcessor onFullDisk(disk);
    const QueueItem item = itemFor(source);
    const auto runOnDisk = [&] {
        return awaitTask(onFullDisk.process(item, ConversionSettings::defaults(), &library,
                                            std::make_shared<ProcessControl>(), [](double) {}),
                         120);
    };
    EXPECT_EQ(runOnDisk(), ProcessResult::outOfSpace());
    EXPECT_EQ(disk->opened, 1);
    EXPECT_FALSE(QFileInfo::exists(library.workAsked));
    EXPECT_EQ(library.cleanups, 1);

    disk->fullFromTheStart = false;
    const auto again = runOnDisk();
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->as<ProcessResult::Done>());
    EXPECT_EQ(library.cleanups, 2);
}

TEST_F(HEVCItemProcessorTest, AlreadyCompactAndCancelledConversions)
{
    // A small HEVC source: its new copy can't be three quarters of it.
    const QString small = clip(QStringLiteral("small.mov"), ClipSpec{.codec = VideoCodec::Hevc, .width = 160, .height = 90, .seconds = 1, .bitRate = 40'000});
    const ProcessResult compact = run(itemFor(small));
    const auto *kept = compact.as<ProcessResult::Kept>();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->reason, QStringLiteral("it was already compact"));
    EXPECT_TRUE(kept->alreadyCompact);
    EXPECT_FALSE(QFileInfo::exists(library.workAsked));

    // A probe that reports no size takes the item's; a name without extension takes the file's.
    const QString noName = clip(QStringLiteral("b.m4v"), big());
    QueueItem item = itemFor(noName);
    item.fileName = QStringLiteral("holiday");
    const ProcessResult converted = run(item);
    const auto *done = converted.as<ProcessResult::Done>();
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->output.asFile()->path.endsWith(QStringLiteral(".m4v")));

    // Cancelled while converting: interrupted, the work file removed.
    auto control = std::make_shared<ProcessControl>();
    control->setPaused(true); // starts paused, so the cancel lands mid-conversion
    std::optional<ProcessResult> out;
    detail::store(processor.process(itemFor(noName), ConversionSettings::defaults(), &library, control, [](double) {}), out);
    spinUntil([&] { return QFileInfo::exists(library.workAsked) || out.has_value(); }, 30);
    control->cancel();
    ASSERT_TRUE(spinUntil([&] { return out.has_value(); }, 30));
    EXPECT_EQ(*out, ProcessResult::interrupted());
    EXPECT_FALSE(QFileInfo::exists(library.workAsked));
}

TEST_F(HEVCItemProcessorTest, ACancelAlsoStopsTheCheckAndTheSave)
{
    const QString source = clip(QStringLiteral("a.mov"), big());
    auto control = std::make_shared<ProcessControl>();
    // The last report comes once the new file is finished, so the cancel lands before the check.
    std::optional<ProcessResult> out;
    detail::store(processor.process(itemFor(source), ConversionSettings::defaults(), &library, control,
                                    [control](double fraction) {
                                        if (fraction >= 1.0)
                                            control->cancel();
                                    }),
                  out);
    ASSERT_TRUE(spinUntil([&] { return out.has_value(); }, 60));
    EXPECT_EQ(*out, ProcessResult::interrupted());
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("lib/out"))).isEmpty()); // nothing saved
    EXPECT_FALSE(QFileInfo::exists(library.workAsked));
    EXPECT_EQ(library.cleanups, 1);
}

// The engine hands the processor a library it does not own: whether the engine is torn down or
// stopped for quitting, the processor has ended before the call returns, so a library let go
// right after is never used again (AddressSanitizer reports any use).
TEST_F(HEVCItemProcessorTest, TheProcessorEndsBeforeTheEngineLetsGo)
{
    const QString source = clip(QStringLiteral("a.mov"), big());
    const QueueItem item = itemFor(source);
    const VideoItem video{item.sourceRef, item.title, item.fileName, std::nullopt, VideoOrigin::other, item.facts,
                          false, false, false};
    for (const bool quitting : {false, true}) {
        SCOPED_TRACE(quitting ? "stopped for quitting" : "torn down");
        Gate gate;
        auto cleanups = std::make_shared<int>(0);
        auto gated = std::make_unique<GatedLibrary>(source, gate, cleanups);
        LibraryRouter router({gated.get()});
        QueueStore store(dir.filePath(QStringLiteral("state")));
        auto engine = std::make_unique<ConversionEngine>(&router, &store, &processor, [] {
            return DeviceConditions{DeviceConditions::Thermal::nominal, std::nullopt, true};
        });
        engine->start({video}, ConversionSettings::defaults(), {});
        ASSERT_TRUE(spinUntil([&] { return gate.isWaiting(); }, 30));

        // Prepared: the processor goes straight on to probing on a worker and suspends there.
        gate.open();
        if (quitting) {
            engine->stopForQuit();
            EXPECT_EQ(*cleanups, 1);
            EXPECT_EQ(store.load()->items[0].state, ItemState::waiting);
        } else {
            engine.reset();
            EXPECT_EQ(*cleanups, 1);
        }
        gated.reset();
        spinUntil([] { return false; }, 0.5); // anything still running would use the library now
        engine.reset();
        EXPECT_EQ(*cleanups, 1);
    }
}
