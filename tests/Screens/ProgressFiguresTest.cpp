// The converting and done screens' figures over a real engine running the demonstration
// processor in virtual time: the bar action, clearing and the why sheet.

#include "../support/FakeLibrary.h"
#include "../support/ParkedHandle.h"
#include "../support/VirtualClock.h"
#include "AppModel/AppModel.h"
#include "Demo/DemoProcessor.h"
#include "Formatting/Format.h"
#include "Screens/ProgressScreens.h"
#include "Settings/SettingsStore.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gmock/gmock.h>

using namespace kbl;
using namespace kbl::testing;

// Lets GoogleTest print a QString as quoted text in failure messages. It has to stand in the
// global namespace, where QString lives, because GoogleTest finds it by argument-dependent lookup.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Photo-library videos, so clearing needs no in-app question; a clearing waits for the test.
class GatedLibrary final : public FakeLibrary {
public:
    // Answers for every source, and starts with so much free room that a batch waits for space
    // only when a test lowers `free`.
    GatedLibrary() : FakeLibrary([](const SourceRef &) { return true; }) { free = 1'000'000'000'000; }

    // Counts the call, then waits until finishClearing() and reports all items as cleared at once,
    // each with an output named after its id. The list is taken by value, so the coroutine keeps
    // its own copy across the wait.
    QCoro::Task<Expected<ClearedOutputs, LibraryError>> clearOriginals(QList<QueueItem> items, OriginalsChoice,
                                                                       ClearedItem) override
    {
        ++clearCalls;
        co_await ParkIn{&m_waiting};
        ClearedOutputs out;
        for (const QueueItem &item : items)
            out.insert(item.id, OutputRef::photos(item.id + QStringLiteral("-new")));
        co_return out;
    }

    // Needs a waiting clearing, since resuming an empty handle is undefined; ask clearing() first.
    // The handle is taken out before the resume, so clearing() is already false while the
    // coroutine runs on, and a clearing that starts meanwhile can park its own handle.
    void finishClearing() { std::exchange(m_waiting, nullptr).resume(); }
    bool clearing() const { return bool(m_waiting); }

    int clearCalls = 0;

private:
    std::coroutine_handle<> m_waiting;
};

// Each number gives a distinct video: photo(2) is clip-2, titled "Clip 2", in 2.mov.
VideoItem photo(int n)
{
    VideoItem item;
    item.ref = SourceRef::photos(QStringLiteral("clip-%1").arg(n));
    item.title = QStringLiteral("Clip %1").arg(n);
    item.fileName = QStringLiteral("%1.mov").arg(n);
    item.facts = VideoFacts{1920, 1080, 0, 30, 30, QStringLiteral("avc1"), 2e7, 128000, 1, false, false, 100'000'000};
    return item;
}

// A video the demonstration processor keeps as failed.
VideoItem failing()
{
    // Only the reference and the title change. The file name stays 4.mov, which matches the new
    // path.
    VideoItem item = photo(4);
    item.ref = SourceRef::file(QStringLiteral("/v/4.mov"));
    item.title = QStringLiteral("Beach");
    return item;
}

// The whole application below the screens, with one virtual clock shared by processor, engine and
// model, so conversion time passes only when a test advances it. Members are declared before those
// that point to them, and the figures come last because they read the model.
struct Rig {
    QTemporaryDir dir;
    VirtualClock clock;
    GatedLibrary library;
    LibraryRouter router{{&library}};
    QueueStore store{dir.path()};
    DemoProcessor processor{10, &clock};
    ConversionEngine engine{&router, &store, &processor,
                            [] { return DeviceConditions{DeviceConditions::Thermal::nominal, std::nullopt, true}; },
                            &clock};
    settings::MemorySettings defaults;
    AppModel model{PlatformCopy::desktop(), &router, &engine, LibraryAccess::full, &defaults,
                   [] { return QList<MediaLibrary *>{}; }, [] { return StorageFigures{}; }, &clock};
    ProgressFigures figures;

    Rig() { figures.setModel(&model); }

    // start() takes no videos of its own, so the sheet has to be opened with them first.
    void start(const QList<VideoItem> &videos)
    {
        model.openSheet(videos);
        model.start();
        clock.settle();
    }
    void runToEnd()
    {
        clock.advanceUntil([this] { return engine.phase().kind() == EnginePhase::Kind::finished; }, 3600, 1);
    }

    // This body runs before any member is destroyed. A clearing still parked is let go first, so
    // its coroutine can end while the library exists; then the engine stops, and the clock runs on
    // to let work that still waits for time finish.
    ~Rig()
    {
        if (library.clearing())
            library.finishClearing();
        engine.stopForQuit();
        clock.advance(1000);
    }
};

} // namespace

TEST(ProgressFigures, TheBarActionPausesAndResumesOnlyAnActiveBatch)
{
    Rig rig;
    rig.figures.act(); // no batch
    EXPECT_FALSE(rig.engine.batch());

    rig.start({photo(1), photo(2)});
    ASSERT_TRUE(rig.figures.running());
    EXPECT_EQ(rig.figures.actionTitle(), QStringLiteral("Pause"));
    rig.figures.act();
    EXPECT_EQ(rig.engine.phase(), EnginePhase::paused(PauseReason::user()));
    EXPECT_EQ(rig.figures.actionTitle(), QStringLiteral("Resume"));
    EXPECT_TRUE(rig.figures.actionResumes());
    EXPECT_EQ(rig.figures.statusTitle(), QStringLiteral("Paused"));
    EXPECT_EQ(rig.figures.finishText(), QString());
    rig.figures.act();
    EXPECT_TRUE(rig.engine.phase().isRunning());
    EXPECT_EQ(rig.figures.statusTitle(), QString());

    rig.runToEnd();
    // A copy of the items at the end, to show that another press changes none of them.
    const QList<QueueItem> finished = rig.engine.items();
    // A finished batch has the same title as a running one, so the title does not tell whether
    // act() will do anything.
    EXPECT_EQ(rig.figures.actionTitle(), QStringLiteral("Pause"));
    rig.figures.act(); // a finished batch stays as it is
    EXPECT_EQ(rig.engine.phase(), EnginePhase::finished());
    EXPECT_EQ(rig.engine.items(), finished);
    EXPECT_FALSE(rig.engine.batch()->userPaused);
}

TEST(ProgressFigures, ClearingIsOfferedOnceAtATimeAndNotWhileTheBatchRuns)
{
    Rig rig;
    rig.start({photo(1), photo(2), photo(3)});
    // Stops as soon as one video is converted and others are still to come: there is something to
    // clear, but the batch is running.
    rig.clock.advanceUntil([&] { return rig.engine.unclearedCount() >= 1; }, 600, 0.5);
    ASSERT_TRUE(rig.engine.phase().isRunning());
    EXPECT_FALSE(rig.figures.canClear());
    rig.figures.clear();
    EXPECT_EQ(rig.library.clearCalls, 0);

    rig.runToEnd();
    EXPECT_TRUE(rig.figures.canClear());
    EXPECT_EQ(rig.figures.guidance(), ProgressFigures::Guidance::Clear);
    EXPECT_EQ(rig.figures.clearButtonTitle(), QStringLiteral("Clear 3 originals \u00B7 ")
                                                  + Format::bytesSplit(rig.engine.unclearedBytes()).text());

    QSignalSpy changes(&rig.figures, &ProgressFigures::figuresChanged);
    rig.figures.clear();
    // The clearing is now parked inside the library and stays so until finishClearing(), which
    // makes "while it runs" a state the test can hold.
    rig.clock.settle();
    ASSERT_TRUE(rig.library.clearing());
    EXPECT_FALSE(rig.figures.canClear());
    EXPECT_GE(changes.count(), 1);
    rig.figures.clear(); // a second press while the first clearing runs
    // The same request past the figures, straight to the model. The library counts a call before
    // it parks, so a second clearing would show in clearCalls at once.
    rig.model.requestClearOriginals();
    rig.clock.settle();
    EXPECT_EQ(rig.library.clearCalls, 1);

    rig.library.finishClearing();
    rig.clock.settle();
    EXPECT_EQ(rig.engine.unclearedCount(), 0);
    // Clearing is allowed again although nothing is left. What keeps the next press from reaching
    // the library is the empty list, not this answer.
    EXPECT_TRUE(rig.figures.canClear());
    EXPECT_EQ(rig.figures.guidance(), ProgressFigures::Guidance::RecentlyDeleted);
    rig.figures.clear(); // nothing left: no further clearing
    rig.clock.settle();
    EXPECT_EQ(rig.library.clearCalls, 1);
}

TEST(ProgressFigures, OnlyAFailedVideoOpensItsExplanation)
{
    Rig rig;
    // The failing video is second in the queue, at index 1, so the list has to move it to the
    // front while its row still reports 1.
    rig.start({photo(1), failing(), photo(2)});
    rig.runToEnd();
    ASSERT_EQ(rig.engine.failedItems().size(), 1);
    EXPECT_EQ(rig.figures.keptTitle(), QStringLiteral("1 kept as it was."));
    EXPECT_EQ(rig.figures.keptMessage(), QStringLiteral("Beach didn't pass the check. The original is untouched."));

    const QVariantList rows = rig.figures.listRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.first().toMap().value(QStringLiteral("id")).toString(), rig.engine.failedItems().first().id);
    EXPECT_EQ(rows.first().toMap().value(QStringLiteral("index")).toInt(), 1); // its place in the queue

    // The first item was converted, so there is nothing to explain and no sheet may open.
    rig.figures.explain(rig.engine.items().first().id); // converted: nothing
    EXPECT_FALSE(rig.model.whyItem());
    rig.figures.explain(rig.engine.failedItems().first().id);
    ASSERT_TRUE(rig.model.whyItem());
    EXPECT_EQ(rig.model.whyItem()->title, QStringLiteral("Beach"));
    // Closes the sheet, so that the item found below can only come from explainFirstFailed().
    rig.model.setWhyItem(std::nullopt);
    rig.figures.explainFirstFailed();
    EXPECT_EQ(rig.model.whyItem(), rig.engine.failedItems().first());
}

TEST(ProgressFigures, TheNowRowAndTheFinishedRowsFollowTheBatch)
{
    Rig rig;
    // One column, which limits the finished rows to two further down.
    rig.figures.setWide(false);
    rig.start({photo(1), photo(2), photo(3), photo(4), photo(5)});
    rig.clock.advance(0.5);
    // The first of five is converting, which leaves the four that the last line counts as waiting.
    EXPECT_EQ(rig.figures.nowIndex(), 0);
    EXPECT_EQ(rig.figures.positionText(), QStringLiteral("1 of 5"));
    EXPECT_TRUE(rig.figures.recentRows().isEmpty());
    EXPECT_EQ(rig.figures.moreLine(), QStringLiteral("4 waiting"));

    // Progress within a video moves the percentage only: the rows and the video shown stay as built.
    QSignalSpy progress(&rig.figures, &ProgressFigures::progressChanged);
    // Separate signals let a view refresh the percentage without rebuilding its rows, so the last
    // two must stay silent while the same video goes on.
    QSignalSpy now(&rig.figures, &ProgressFigures::nowChanged);
    QSignalSpy rows(&rig.figures, &ProgressFigures::rowsChanged);
    rig.clock.advance(3);
    EXPECT_GE(progress.count(), 2);
    EXPECT_NE(rig.figures.percentText(), QStringLiteral("0%"));
    EXPECT_EQ(now.count(), 0);
    EXPECT_EQ(rows.count(), 0);

    rig.clock.advanceUntil([&] { return rig.engine.finishedCount() == 3; }, 600, 0.25);
    EXPECT_EQ(rig.figures.recentRows().size(), 2); // one column shows two
    // Of five videos three are finished, one is converting and one waits. Two of the finished ones
    // are shown, so 3 - 2 = 1 goes into the line.
    EXPECT_EQ(rig.figures.moreLine(), QStringLiteral("+ 1 more done \u00B7 1 waiting"));
    rig.figures.setWide(true);
    EXPECT_EQ(rig.figures.recentRows().size(), 3);
    EXPECT_EQ(rig.figures.moreLine(), QStringLiteral("1 waiting"));
    // Latest first.
    EXPECT_EQ(rig.figures.recentRows().first().toMap().value(QStringLiteral("index")).toInt(), 2);
}

TEST(ProgressFigures, AWaitForRoomOffersToClearAndClearingLetsTheBatchGoOn)
{
    Rig rig;
    rig.start({photo(1), photo(2), photo(3)});
    rig.clock.advanceUntil([&] { return rig.engine.unclearedCount() == 1; }, 600, 0.25);
    // Set after the first video is done. The second still completes, the third cannot start, and
    // so the pause asks for two originals.
    rig.library.free = 0; // the last video will not fit until originals go
    rig.clock.advanceUntil([&] { return rig.engine.phase().isPaused(); }, 600, 0.25);
    ASSERT_EQ(rig.engine.phase(), EnginePhase::paused(PauseReason::needsClearing(2)));
    EXPECT_TRUE(rig.figures.needsClearing());
    EXPECT_EQ(rig.figures.statusTitle(), QStringLiteral("Clear 2 originals to make room"));
    EXPECT_EQ(rig.figures.actionTitle(), QStringLiteral("Pause")); // the machine's pause, not the user's
    EXPECT_TRUE(rig.figures.canClear());

    rig.figures.clear();
    rig.clock.settle();
    ASSERT_TRUE(rig.library.clearing());
    EXPECT_FALSE(rig.figures.canClear());
    // The fake library frees nothing by clearing, so the test gives the room back itself. It does
    // so before the clearing ends, because the batch then looks for room again and would otherwise
    // go on waiting.
    rig.library.free = 1'000'000'000'000;
    rig.library.finishClearing();
    rig.runToEnd();
    EXPECT_EQ(rig.library.clearCalls, 1);
    EXPECT_FALSE(rig.figures.needsClearing());
    const QList<QueueItem> items = rig.engine.items();
    EXPECT_EQ(items.at(0).state, ItemState::cleared);
    EXPECT_EQ(items.at(1).state, ItemState::cleared);
    // Converted after the clearing, so its original is still there and its state stays done.
    EXPECT_EQ(items.at(2).state, ItemState::done);
}
