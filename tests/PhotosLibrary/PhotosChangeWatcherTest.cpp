// Bursts of change notifications fold into one call a second later, in virtual time.

#include "PhotosFixture.h"
#include "PhotosLibrary/PhotosChangeWatcher.h"
#include "../support/VirtualClock.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <vector>

namespace kbl::testing {
namespace {

class PhotosWatcher : public PhotosFixture {
protected:
    VirtualClock clock;
    int calls = 0;
    QList<double> callTimes;
    std::function<void()> onCall;

    std::unique_ptr<PhotosChangeWatcher> makeWatcher()
    {
        return std::make_unique<PhotosChangeWatcher>(
            [this] {
                EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
                ++calls;
                callTimes << clock.now();
                if (onCall)
                    onCall();
            },
            *store, clock);
    }
};

TEST_F(PhotosWatcher, ABurstFromSeveralThreadsGivesOneCallASecondAfterItsStart)
{
    auto watcher = makeWatcher();
    const double start = clock.now();
    std::vector<QFuture<void>> senders;
    for (int i = 0; i < 10; ++i)
        senders.push_back(QtConcurrent::run([&watcher] { watcher->photoLibraryDidChange({}); }));
    for (auto &sender : senders)
        sender.waitForFinished();
    clock.advance(0.5);
    watcher->photoLibraryDidChange({}); // still within the second
    clock.advance(0.45);
    EXPECT_EQ(calls, 0);
    clock.advance(0.1);
    ASSERT_EQ(calls, 1);
    EXPECT_DOUBLE_EQ(callTimes.first() - start, 1.0);
    clock.advance(5);
    EXPECT_EQ(calls, 1);
}

TEST_F(PhotosWatcher, AChangeDuringTheCallSchedulesTheNextOne)
{
    auto watcher = makeWatcher();
    onCall = [&] {
        if (calls == 1)
            watcher->photoLibraryDidChange({});
    };
    watcher->photoLibraryDidChange({});
    clock.advance(1.0);
    ASSERT_EQ(calls, 1);
    clock.advance(0.9);
    EXPECT_EQ(calls, 1);
    clock.advance(0.2);
    ASSERT_EQ(calls, 2);
    EXPECT_DOUBLE_EQ(callTimes[1] - callTimes[0], 1.0);
}

TEST_F(PhotosWatcher, AWatcherDestroyedWhileACallIsScheduledMakesNoCall)
{
    auto watcher = makeWatcher();
    watcher->photoLibraryDidChange({});
    clock.settle();
    watcher.reset();
    clock.advance(2);
    EXPECT_EQ(calls, 0);
    // Unregistered: later changes reach nobody.
    addAlbum(QStringLiteral("After"));
    clock.advance(2);
    EXPECT_EQ(calls, 0);
}

TEST_F(PhotosWatcher, ChangesThroughTheStoreAreWatched)
{
    auto watcher = makeWatcher();
    // Any change counts: a new video, a new album, a change of access.
    const std::vector<std::function<void()>> changes{
        [&] { add({}); },
        [&] { addAlbum(QStringLiteral("Trips")); },
        [&] { owner->setAuthorization(photos::AuthorizationStatus::limited); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        changes[i]();
        clock.advance(1.1);
        EXPECT_EQ(calls, int(i) + 1);
    }
}

// Another process (the kobalin-photos tool) changes the library: its changes are seen through
// the catalogue's files, and only those that moved the change sequence count.
TEST_F(PhotosWatcher, ChangesOfOtherProcessesAreWatched)
{
    auto watcher = makeWatcher();
    const auto spin = [](double seconds) { spinUntil([] { return false; }, seconds); };

    // Reading opens the catalogue and touches its files, but changes nothing.
    ASSERT_EQ(tool({QStringLiteral("list")}).code, 0);
    spin(0.5);
    clock.advance(2);
    EXPECT_EQ(calls, 0);

    // A burst of changes: one call a second after the first was seen.
    import({clip()});
    ASSERT_TRUE(spinUntil([&] { return clock.pendingEvents() > 0; }, 30));
    import({clip(), QStringLiteral("--album"), QStringLiteral("Trips")});
    spin(0.5);
    clock.advance(0.9);
    EXPECT_EQ(calls, 0);
    clock.advance(0.2);
    EXPECT_EQ(calls, 1);
    clock.advance(5);
    EXPECT_EQ(calls, 1);

    // A later change is a new burst.
    ASSERT_EQ(tool({QStringLiteral("access"), QStringLiteral("denied")}).code, 0);
    ASSERT_TRUE(spinUntil([&] { return clock.pendingEvents() > 0; }, 30));
    clock.advance(1.1);
    EXPECT_EQ(calls, 2);
}

} // namespace
} // namespace kbl::testing
