// Scanning: the floor, the running count, failing libraries, duplicates and the rescans.

#include "ModelRig.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <thread>

using namespace kbl;
using namespace kbl::testing;

namespace {

// The override is static and would leak into later tests. The destructor clears it even when a
// failed assertion leaves the test early; it does not restore an earlier value, so guards can't be
// nested.
struct OverrideGuard {
    explicit OverrideGuard(std::optional<qint64> value) { AppModel::scanFloorOverride = value; }
    ~OverrideGuard() { AppModel::scanFloorOverride.reset(); }
};

} // namespace

// Without an override the floor is the smaller of the limit and 50 MB, so 200 MB gives 50 MB and
// 20 MB stays 20 MB. There is no lower bound: -5 passes through. An override replaces the result
// in either direction, uncapped.
TEST(AppModelScan, TheFloorIsTheLimitCappedAtFiftyMegabytesUnlessOverridden)
{
    struct Case {
        qint64 limit;
        std::optional<qint64> override;
        qint64 floor;
    };
    for (const Case &c : std::vector<Case>{{200'000'000, {}, 50'000'000},
                                           {20'000'000, {}, 20'000'000},
                                           {50'000'000, {}, 50'000'000},
                                           {-5, {}, -5},
                                           {20'000'000, 100'000'000, 100'000'000},
                                           {500'000'000, 1, 1}}) {
        // Placed before the rig so that the override is in force for the model's whole life.
        OverrideGuard guard(c.override);
        ModelRig rig;
        rig.model->setLimitBytes(c.limit); // starts a scan, since none has run
        rig.clock.settle();
        EXPECT_EQ(rig.model->currentScanFloor(), c.floor) << c.limit;
        EXPECT_EQ(rig.files.floors, QList<qint64>{c.floor}) << c.limit;
        EXPECT_EQ(rig.model->scannedFloor(), c.floor);
    }
}

// The limit is compared with the floor of the last scan. Here 20 MB is below 100 MB however often
// the scan runs, so even assigning the same limit starts another one.
TEST(AppModelScan, AnOverrideAboveTheLimitHidesTheVideosBetweenThem)
{
    OverrideGuard guard(100'000'000);
    ModelRig rig;
    rig.model->setLimitBytes(20'000'000);
    rig.clock.settle();
    EXPECT_EQ(rig.files.floors, QList<qint64>{100'000'000});
    // Each scan ends with the override as its floor, so every assignment scans again.
    rig.model->setLimitBytes(20'000'000);
    rig.clock.settle();
    EXPECT_EQ(rig.files.floors.size(), 2);
}

// With no library to wait for, the scan never suspends and is finished when scan() returns, so the
// clock needn't be settled. It still reads the storage figures once and records its floor.
TEST(AppModelScan, AnEmptyLibraryListStillCompletesAScan)
{
    ModelRig rig;
    rig.scanOrder.clear();
    rig.disk = {10, 5};
    QSignalSpy storage(rig.model.get(), &AppModel::storageChanged);
    rig.model->scan();
    EXPECT_EQ(storage.count(), 1);
    EXPECT_EQ(rig.model->storage(), (StorageFigures{10, 5}));
    EXPECT_EQ(rig.model->scanState(), AppModel::ScanState::Done);
    EXPECT_TRUE(rig.model->allItems().isEmpty());
    EXPECT_EQ(rig.model->scanFound(), 0);
    EXPECT_EQ(rig.model->scannedFloor(), 50'000'000);
    EXPECT_TRUE(rig.model->selection().isEmpty());
}

// While scanning, the count adds up what each library returned or reported, duplicates included.
// At the end it drops to the number of distinct keys.
TEST(AppModelScan, DuplicatesKeepTheFirstRecordAndTheCountFollowsEachLibrary)
{
    ModelRig rig;
    VideoItem shared = video(QStringLiteral("shared.mov"));
    VideoItem sharedAgain = shared;
    sharedAgain.title = QStringLiteral("second record");
    const VideoItem a = video(QStringLiteral("a.mov"));
    const VideoItem b = video(QStringLiteral("b.mov"));
    // It owns no reference, yet it is scanned: the scan follows scanOrder and does not ask the
    // router.
    ScanLibrary third{[](const SourceRef &) { return false; }};
    rig.scanOrder = {&rig.files, &rig.photos, &third};
    rig.files.result = QList<VideoItem>{shared, a, a};
    rig.photos.result = QList<VideoItem>{sharedAgain, b};
    rig.photos.gated = true;

    rig.model->scan();
    EXPECT_EQ(rig.model->scanState(), AppModel::ScanState::Scanning);
    // A report is queued and not handled at once, so the count is read only after the clock has
    // settled.
    rig.photos.report(2);
    rig.clock.settle();
    EXPECT_EQ(rig.model->scanFound(), 5); // three from the first library, two so far from the second
    EXPECT_TRUE(rig.model->allItems().isEmpty()); // published only at the end

    // Resumes the scan directly: the rest, including the third library, runs before finish()
    // returns.
    rig.photos.finish();
    EXPECT_EQ(rig.model->scanState(), AppModel::ScanState::Done);
    // Five records hold three keys: the second a and the second library's copy of shared are
    // dropped. The title below shows which copy was kept.
    EXPECT_EQ(keys(rig.model->allItems()), keys({shared, a, b}));
    EXPECT_EQ(rig.model->allItems().first().title, QStringLiteral("shared"));
    EXPECT_EQ(rig.model->scanFound(), 3);
    EXPECT_EQ(third.floors, QList<qint64>{50'000'000});
}

// An error ends only the library that raised it. What that library had reported leaves the count
// once the next one reports, and the videos of the others are still published.
TEST(AppModelScan, AFailingLibraryLeavesItsMessageAndTheScanGoesOn)
{
    ModelRig rig;
    ScanLibrary last{[](const SourceRef &) { return false; }};
    rig.scanOrder = {&rig.files, &rig.photos, &last};
    rig.files.result = QList<VideoItem>{video(QStringLiteral("a.mov"))};
    rig.photos.result = LibraryError::notAllowed();
    rig.photos.gated = true;
    last.result = QList<VideoItem>{video(QStringLiteral("c.mov"))};
    last.gated = true;

    rig.model->scan();
    rig.photos.report(3);
    rig.clock.settle();
    // One video from the first library plus three reported by the second.
    EXPECT_EQ(rig.model->scanFound(), 4);
    rig.photos.finish();
    EXPECT_EQ(rig.model->scanError(), QStringLiteral("access was not allowed"));
    EXPECT_EQ(rig.model->scanFound(), 4); // until the next library reports
    last.report(1);
    rig.clock.settle();
    // The failed library's three no longer count: one from the first plus one reported by the
    // last.
    EXPECT_EQ(rig.model->scanFound(), 2);
    last.finish();
    EXPECT_EQ(keys(rig.model->allItems()), QStringList({QStringLiteral("file:/videos/a.mov"),
                                                        QStringLiteral("file:/videos/c.mov")}));
    EXPECT_EQ(rig.model->scanFound(), 2);

    // When several fail the last one's message stays; a new scan starts without one.
    rig.files.result = LibraryError::saveFailed(QStringLiteral("disk"));
    last.result = LibraryError::notFound();
    rig.model->scan();
    rig.photos.finish();
    EXPECT_EQ(rig.model->scanError(), QStringLiteral("access was not allowed"));
    last.finish();
    EXPECT_EQ(rig.model->scanError(), QStringLiteral("the original couldn't be found"));
    rig.files.result = QList<VideoItem>{};
    last.result = QList<VideoItem>{};
    rig.model->scan();
    // The error is cleared as the scan starts. This scan is still parked in the second library
    // when the test ends; the rig destroys the model before it lets that library return.
    EXPECT_EQ(rig.model->scanError(), std::nullopt);
}

// A library may call its report function from a thread of its own. The call only queues the
// update, which the main thread then applies.
TEST(AppModelScan, ReportsFromOtherThreadsArriveOnTheMainThread)
{
    ModelRig rig;
    rig.files.gated = true;
    rig.model->scan();
    std::thread worker([&] {
        for (int n = 1; n <= 50; ++n)
            rig.files.report(n);
    });
    // After the join no other thread touches the rig, so the count can be read without a race.
    worker.join();
    EXPECT_EQ(rig.model->scanFound(), 0); // each report is a main-thread call of its own
    rig.clock.settle();
    // The reports are applied in the order they were sent, so the last value stands.
    EXPECT_EQ(rig.model->scanFound(), 50);
}

// Fixed fault: a report that arrives after its library or its scan ended used to overwrite the count.
TEST(AppModelScan, LateReportsAreDropped)
{
    ModelRig rig;
    rig.files.gated = rig.photos.gated = true;
    rig.files.result = QList<VideoItem>{video(QStringLiteral("a.mov")), video(QStringLiteral("b.mov"))};
    rig.model->scan();
    // Copied, because the next scan of this library overwrites the stored function and the old one
    // is needed later.
    auto firstLibrary = rig.files.report;
    firstLibrary(2);
    rig.clock.settle();
    EXPECT_EQ(rig.model->scanFound(), 2);
    firstLibrary(1);     // sent before the library answered,
    rig.files.finish();  // handled after
    rig.clock.settle();
    // Applying the late report would have set the count back to 1.
    EXPECT_EQ(rig.model->scanFound(), 2);

    auto secondLibrary = rig.photos.report;
    rig.photos.finish();
    EXPECT_EQ(rig.model->scanFound(), 2);
    // The scan is over and both libraries have answered, so neither function may change the count
    // any more.
    secondLibrary(7);
    firstLibrary(9);
    rig.clock.settle();
    EXPECT_EQ(rig.model->scanFound(), 2);

    // Nor do they reach the next scan.
    rig.model->scan();
    secondLibrary(7);
    rig.clock.settle();
    // The new scan is waiting in the first library with nothing reported; the 7 belongs to the
    // previous scan.
    EXPECT_EQ(rig.model->scanFound(), 0);
}

// A scan requested during another is dropped, not queued: the library has still been asked only
// once after the first scan ends.
TEST(AppModelScan, AScanWhileOneRunsReturnsAtOnce)
{
    ModelRig rig;
    rig.files.gated = true;
    rig.files.result = QList<VideoItem>{video(QStringLiteral("first.mov"))};
    rig.model->scan();
    bool secondDone = false;
    // The task runs as far as it can before finishInto() returns, so the flag is already true only
    // if the second scan never had to wait.
    finishInto(rig.model->scan(), secondDone);
    EXPECT_TRUE(secondDone);
    rig.model->requestRescanIfIdle();
    EXPECT_EQ(rig.files.floors.size(), 1);
    rig.files.finish();
    EXPECT_EQ(keys(rig.model->allItems()), QStringList{QStringLiteral("file:/videos/first.mov")});
    EXPECT_EQ(rig.files.floors.size(), 1);
}

// A rescan leaves the old videos and their selection usable while it runs and replaces both
// together at its end.
TEST(AppModelScan, ResultsStayUntilTheRescanEnds)
{
    ModelRig rig;
    rig.scanNow({video(QStringLiteral("old.mov"), 300'000'000)});
    rig.files.result = QList<VideoItem>{video(QStringLiteral("new.mov"), 300'000'000)};
    rig.files.gated = true;
    rig.model->scan();
    EXPECT_EQ(keys(rig.model->allItems()), QStringList{QStringLiteral("file:/videos/old.mov")});
    EXPECT_EQ(rig.model->selection(), QSet<QString>{QStringLiteral("file:/videos/old.mov")});
    rig.files.finish();
    EXPECT_EQ(keys(rig.model->allItems()), QStringList{QStringLiteral("file:/videos/new.mov")});
    EXPECT_EQ(rig.model->selection(), QSet<QString>{QStringLiteral("file:/videos/new.mov")});
}

// A rescan needs the home route and an inactive engine. Each block breaks one condition at most,
// and as no scan has run before, the recorded floors show directly whether one started.
TEST(AppModelScan, RescanIfIdleScansOnlyOnAnIdleHomeScreen)
{
    const VideoItem v = video(QStringLiteral("a.mov"));
    {
        ModelRig rig;
        rig.model->requestRescanIfIdle();
        EXPECT_EQ(rig.files.floors.size(), 1);
    }
    {
        ModelRig rig;
        rig.model->setRoute(AppModel::Route::Pick);
        rig.model->requestRescanIfIdle();
        EXPECT_TRUE(rig.files.floors.isEmpty());
    }
    for (bool paused : {false, true}) {
        ModelRig rig;
        rig.model->openSheet({v});
        rig.model->start();
        rig.clock.settle();
        // A paused batch still counts as active, so it blocks the rescan just like a running one.
        if (paused)
            rig.engine.pause();
        ASSERT_TRUE(rig.engine.isActive());
        // Back to the home route, so that the active engine is the only reason left not to scan.
        rig.model->setRoute(AppModel::Route::Home);
        rig.model->requestRescanIfIdle();
        EXPECT_TRUE(rig.files.floors.isEmpty()) << paused;
    }
}

// The first scan covers everything from 50 MB up. A limit of 100 MB needs no new scan, only a
// fresh default selection; 20 MB asks for videos that were never listed.
TEST(AppModelScan, TheLimitResetsTheSelectionAndRescansOnlyBelowTheScannedFloor)
{
    ModelRig rig;
    const VideoItem big = video(QStringLiteral("big.mov"), 600'000'000);
    const VideoItem mid = video(QStringLiteral("mid.mov"), 150'000'000);
    rig.scanNow({big, mid});
    EXPECT_EQ(rig.model->selection(), keySet({big})); // at the default limit of 200 MB

    // Emptied first, so that the selection found afterwards can only come from setLimitBytes().
    rig.model->setSelection({});
    rig.model->setLimitBytes(100'000'000);
    EXPECT_EQ(rig.model->selection(), keySet({big, mid}));
    EXPECT_EQ(rig.files.floors.size(), 1);

    rig.model->setSelection({});
    rig.model->setLimitBytes(100'000'000); // the same value: stored, selection reset, still no scan
    EXPECT_EQ(rig.model->selection(), keySet({big, mid}));
    EXPECT_EQ(rig.defaults.integer(QStringLiteral("limitBytes")), 100'000'000);
    EXPECT_EQ(rig.files.floors.size(), 1);

    rig.model->setLimitBytes(20'000'000);
    rig.clock.settle();
    EXPECT_EQ(rig.files.floors, QList<qint64>({50'000'000, 20'000'000}));
    EXPECT_EQ(rig.model->scannedFloor(), 20'000'000);
}

// Fixed fault: a limit lowered while a scan ran was never scanned for.
TEST(AppModelScan, ALimitLoweredDuringAScanIsScannedForWhenItEnds)
{
    ModelRig rig;
    rig.files.gated = true;
    rig.model->scan();
    // Both limits are below the running scan's floor of 50 MB. Only the last one is scanned for,
    // in a single follow-up.
    rig.model->setLimitBytes(20'000'000);
    rig.model->setLimitBytes(10'000'000);
    EXPECT_EQ(rig.files.floors, QList<qint64>{50'000'000}); // no second scan meanwhile

    rig.files.finish();
    // The follow-up starts inside finish() and parks in the same gated library, which is why the
    // state is Scanning again and finish() is needed a second time.
    EXPECT_EQ(rig.model->scanState(), AppModel::ScanState::Scanning);
    EXPECT_EQ(rig.files.floors, QList<qint64>({50'000'000, 10'000'000}));
    rig.files.finish();
    EXPECT_EQ(rig.model->scannedFloor(), 10'000'000);
    EXPECT_EQ(rig.model->scanState(), AppModel::ScanState::Done);
    // The second scan's floor matches the limit, so no third one follows.
    EXPECT_FALSE(rig.files.waiting());
}

// The need for a follow-up is judged when the scan ends, from the floor that holds then. A limit
// lowered in between leaves no trace once it is raised again.
TEST(AppModelScan, ALimitRaisedOrOverriddenDuringAScanDoesNotRescan)
{
    {
        ModelRig rig;
        rig.files.gated = true;
        rig.model->setLimitBytes(20'000'000); // scans at 20 MB
        rig.model->setLimitBytes(10'000'000);
        // The floor is now 50 MB, above the 20 MB being scanned, so nothing is missing from the
        // results.
        rig.model->setLimitBytes(900'000'000);
        rig.files.finish();
        EXPECT_EQ(rig.files.floors, QList<qint64>{20'000'000});
    }
    {
        OverrideGuard guard(100'000'000);
        ModelRig rig;
        rig.files.gated = true;
        rig.model->scan();
        // The limit falls below the scanned floor, but the override keeps the current floor at 100
        // MB, the value just scanned.
        rig.model->setLimitBytes(20'000'000);
        rig.files.finish();
        EXPECT_EQ(rig.files.floors, QList<qint64>{100'000'000}); // a rescan would find nothing more
    }
}

// Both videos have the same size, above the default limit, so isCloudOnly is the only thing that
// can keep one out of the selection. Their savings tie too, which leaves them in scan order.
TEST(AppModelScan, CloudOnlyVideosAreListedButNotSelected)
{
    ModelRig rig;
    VideoItem cloud = photo(QStringLiteral("cloud"), 300'000'000);
    cloud.isCloudOnly = true;
    const VideoItem local = photo(QStringLiteral("local"), 300'000'000);
    rig.scanNow({}, {cloud, local});
    EXPECT_EQ(keys(rig.model->visibleItems()), keys({cloud, local}));
    EXPECT_EQ(rig.model->selection(), keySet({local}));
}
