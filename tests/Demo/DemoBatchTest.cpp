/*
 * Runs the real conversion engine, queue store and router on the demonstration library and
 * processor, with a virtual clock in place of real time. A test scans the library, starts a batch
 * with the found videos, moves the clock by hand and then checks the engine's items, its sums and
 * the queue saved on disk. Time stands still unless a test advances the clock, so progress and
 * durations can be compared with exact or nearly exact numbers.
 */
#include "Demo/DemoLibrary.h"
#include "Demo/DemoProcessor.h"
#include "DemoSupport.h"

#include <gtest/gtest.h>

using namespace kbl;
using namespace kbl::testing;

namespace {

using Phase = ConversionEngine::Phase;

// Demonstration wiring: the built-in library alone, 1.2 s per video, a cool plugged-in machine
// without a battery, active time counted 45 times faster.
struct DemoRig {
    // The order of the members matters: the library and the store take paths inside dir, and the
    // engine holds pointers to the router, store, processor and clock. Being declared after them,
    // the engine is built later and destroyed before them.
    QTemporaryDir dir;
    VirtualClock clock;
    DemoLibrary library;
    LibraryRouter router{{&library}};
    QueueStore store{dir.filePath(QStringLiteral("demo"))};
    DemoProcessor processor{1.2, &clock};
    ConversionEngine engine{&router, &store, &processor,
                            [] { return DeviceConditions{DeviceConditions::Thermal::nominal, std::nullopt, true}; },
                            &clock};
    QList<QueueFile> finished;

    explicit DemoRig(bool photosStyle = false)
        : library(photosStyle, &clock, dir.filePath(QStringLiteral("work")))
    {
        // The hooks are set before a test can start a batch, so finished records each one that
        // ends.
        engine.clockScale = 45;
        engine.onFinished = [this](const QueueFile &batch) { finished.append(batch); };
    }
    // Runs before any member is destroyed. Stopping first and then moving the clock far ahead lets
    // work that still waits on a timer end while the objects it uses exist.
    ~DemoRig()
    {
        engine.stopForQuit();
        clock.advance(1000);
    }

    // One virtual second is enough, as a full scan takes 0.4 s. A scan that fails or does not end
    // gives an empty list, which shows up as a wrong count in the test.
    QList<VideoItem> scan(qint64 floor)
    {
        auto result = runFor(clock, library.scan(floor, {}), 1);
        return result && result->hasValue() ? result->value() : QList<VideoItem>{};
    }

    // The estimates a batch starts with: 40 % of each source.
    static QHash<QString, qint64> estimates(const QList<VideoItem> &videos)
    {
        // Keyed by the video's id. Multiplying before dividing keeps the integers exact:
        // 1,080,000,000 × 2 / 5 = 432,000,000.
        QHash<QString, qint64> out;
        for (const VideoItem &video : videos)
            out.insert(video.id(), video.sourceBytes() * 2 / 5);
        return out;
    }

    bool isFinished() const { return engine.phase() == Phase::finished(); }
};

} // namespace

// Takes one whole batch through scanning, converting, saving the queue and clearing the originals,
// with a fresh rig for each reference style. The expected numbers are the same for both, so the
// style may change references only.
TEST(DemoBatch, RunsFromScanToClearing)
{
    for (const bool photosStyle : {false, true}) {
        SCOPED_TRACE(photosStyle ? "photo-library style" : "file style");
        DemoRig rig(photosStyle);
        const QList<VideoItem> videos = rig.scan(0);
        ASSERT_EQ(videos.size(), 38);
        const double started = rig.clock.now();
        rig.engine.start(videos, ConversionSettings::defaults(), DemoRig::estimates(videos));
        ASSERT_TRUE(rig.clock.advanceUntil([&] { return rig.isFinished(); }, 120, 0.1));
        // 38 videos of 1.2 s each, with nothing else to wait for.
        EXPECT_NEAR(rig.clock.now() - started, 38 * 1.2, 0.2);

        EXPECT_EQ(rig.finished.size(), 1);
        ASSERT_EQ(rig.engine.keptItems().size(), 1);
        // A copy, because its id is needed again after clearing has changed the engine's items.
        const QueueItem kept = rig.engine.keptItems().first();
        EXPECT_EQ(kept.title, QStringLiteral("Downloads"));
        EXPECT_EQ(kept.sourceRef, videos.at(4).ref);
        EXPECT_EQ(kept.reason, QStringLiteral("its sound came out a different length"));
        EXPECT_FALSE(kept.alreadyCompact);
        // The kept video reports the 1.2 s it really took on the clock, while a finished one below
        // reports a third of its own length: 182 s of video gives about 60.7 s.
        EXPECT_EQ(kept.convertSeconds, 1.2);

        const QList<QueueItem> done = rig.engine.doneItems();
        ASSERT_EQ(done.size(), 37);
        for (const QueueItem &item : done) {
            SCOPED_TRACE(item.id.toStdString());
            // The whole id goes behind the prefix, so "photos:demo-0" yields
            // "/demo/out/photos:demo-0". The output is a file reference in both styles.
            EXPECT_EQ(item.outputRef, OutputRef::file(QStringLiteral("/demo/out/") + item.id));
            EXPECT_EQ(item.convertSeconds, item.facts.duration / 3);
        }
        const QueueItem first = done.first(); // "14 Jan · Goa": 97 % of 432,000,000
        // This video saves 1,080,000,000 − 419,040,000 = 660,960,000 bytes, or 61.2 % of its
        // source, as 1 − 0.4 × 0.97 = 0.612. The total below adds such savings up.
        EXPECT_EQ(first.outputBytes, 419'040'000);
        // The sources less 97 % of the estimates, over every video but the kept one.
        EXPECT_EQ(rig.engine.savedBytes(), 29'380'896'000);
        // 45.6 s of work, counted 45 times faster.
        EXPECT_NEAR(rig.engine.activeSeconds(), 45 * 38 * 1.2, 45 * 0.2);

        // A second store on the same folder sees only what was written to disk, so this checks the
        // saved queue and not the engine's memory.
        const auto saved = QueueStore(rig.dir.filePath(QStringLiteral("demo"))).load();
        ASSERT_TRUE(saved);
        EXPECT_TRUE(saved->isComplete());

        // Stays empty until clearing has ended, so a call that never finishes fails the comparison
        // with 37.
        std::optional<qsizetype> cleared;
        collect(rig.engine.clearOriginals(), cleared);
        rig.clock.settle();
        EXPECT_EQ(cleared, 37);
        EXPECT_FALSE(rig.engine.lastClearError());
        // The kept video is passed over because its original must stay. Cleared items still hold
        // their output reference.
        for (const QueueItem &item : rig.engine.items()) {
            if (item.id == kept.id)
                continue;
            EXPECT_EQ(item.state, ItemState::cleared);
            EXPECT_EQ(item.outputRef, OutputRef::file(QStringLiteral("/demo/out/") + item.id));
        }
        // Zero although one original remains: a kept video does not count as uncleared.
        EXPECT_EQ(rig.engine.unclearedCount(), 0);
    }
}

// Checks that the filtered scan keeps the library's own order and that its result can be fed to
// the engine as it is. Clip 6 is the one clip large enough to pass.
TEST(DemoBatch, ScanAtOneGigabyteFeedsTheBatch)
{
    DemoRig rig;
    const QList<VideoItem> videos = rig.scan(1'000'000'000);
    QStringList titles;
    for (const VideoItem &video : videos)
        titles.append(video.title);
    // The virtual clock stands in 2025, so the dated titles carry no year.
    const auto dot = [](const char *day, const char *name) {
        return QString::fromLatin1(day) + QString::fromUtf16(u" \u00B7 ") + QString::fromLatin1(name);
    };
    EXPECT_EQ(titles, (QStringList{dot("14 Jan", "Goa"), dot("2 Mar", "Wedding"), QStringLiteral("Screen recording"),
                                   dot("1 Jan", "Birthday"), dot("8 Feb", "Beach walk"), dot("15 Mar", "Concert"),
                                   QStringLiteral("Screen recording"), dot("2 May", "Road trip"),
                                   dot("9 Jun", "Family call"), dot("16 Jul", "Diwali"),
                                   QStringLiteral("Screen recording"), dot("17 Nov", "School play"),
                                   QStringLiteral("Downloads"), dot("5 Jun", "Wedding dance"),
                                   QStringLiteral("Screen recording"), dot("19 Aug", "Cricket"),
                                   QStringLiteral("Downloads"), dot("27 Feb", "Graduation"),
                                   QStringLiteral("Downloads"), QStringLiteral("Clip 6")}));

    // No estimates are given here, and the batch must still finish: 20 videos at 1.2 s take 24 s,
    // well inside the limit.
    rig.engine.start(videos, ConversionSettings::defaults(), {});
    ASSERT_TRUE(rig.clock.advanceUntil([&] { return rig.isFinished(); }, 60, 0.1));
    EXPECT_EQ(rig.engine.doneItems().size(), 20); // the kept video is below the floor
    EXPECT_TRUE(rig.engine.keptItems().isEmpty());
}

// Follows two videos through pause, resume and quit, checking that a pause freezes the video in
// hand and that quitting returns an unfinished one to the queue.
TEST(DemoBatch, PauseHoldsTheVideoAndQuitPutsItBack)
{
    DemoRig rig;
    const QList<VideoItem> videos = rig.scan(0).mid(0, 2);
    rig.engine.start(videos, ConversionSettings::defaults(), DemoRig::estimates(videos));
    // Half of the 1.2 s a video takes, so progress is near 0.5; the bound of 0.3 leaves room for
    // progress that moves in steps.
    rig.clock.advance(0.6);
    ASSERT_EQ(rig.engine.currentID(), videos.at(0).id());
    EXPECT_GT(rig.engine.currentProgress(), 0.3);

    rig.engine.pause();
    rig.clock.advance(0.1); // the step under way ends
    const double held = rig.engine.currentProgress();
    const double active = rig.engine.activeSeconds();
    // Far longer than the 2.4 s both videos need, so a pause that did not hold would have finished
    // them. With nothing moving, the values can be compared exactly.
    rig.clock.advance(30);
    EXPECT_EQ(rig.engine.phase(), Phase::paused(PauseReason::user()));
    EXPECT_EQ(rig.engine.currentProgress(), held);
    EXPECT_LT(held, 1.0);
    EXPECT_EQ(rig.engine.activeSeconds(), active); // paused time is not counted
    EXPECT_EQ(rig.engine.finishedCount(), 0);

    rig.engine.resume();
    // The first video needs at most about 0.6 s more. The remaining 0.9 s or so is less than the
    // 1.2 s of the second, which is therefore still under way.
    rig.clock.advance(1.5);
    EXPECT_EQ(rig.engine.finishedCount(), 1);
    EXPECT_EQ(rig.engine.currentID(), videos.at(1).id());

    rig.engine.stopForQuit(); // cancels through the control and waits for the video to give up
    EXPECT_EQ(rig.engine.items().at(1).state, ItemState::waiting);
    // The disk must agree with the engine: the finished video stays done and the interrupted one
    // is saved as waiting, not as failed or half done.
    const auto saved = QueueStore(rig.dir.filePath(QStringLiteral("demo"))).load();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->items.at(0).state, ItemState::done);
    EXPECT_EQ(saved->items.at(1).state, ItemState::waiting);
}
