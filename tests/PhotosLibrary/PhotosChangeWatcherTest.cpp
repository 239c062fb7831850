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

} // namespace
} // namespace kbl::testing
