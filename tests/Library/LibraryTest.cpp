/*
 * Checks the shared pieces of the library layer: how a router picks the library for a source, the
 * wording of errors, and two helpers that must hold up when several threads use them at once. The
 * router tests use fake libraries whose ownership is a lambda, and the threaded tests join all
 * their threads before they look at the result.
 */
#include "Library/MediaLibrary.h"
#include "../support/FakeLibrary.h"

#include <QSet>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace kbl;
using kbl::testing::FakeLibrary;

TEST(LibraryRouter, FirstOwnerWins)
{
    FakeLibrary folders([](const SourceRef &r) { return r.isFile(); });
    FakeLibrary photos([](const SourceRef &r) { return r.isPhotos(); });
    FakeLibrary greedy([](const SourceRef &) { return true; });
    FakeLibrary nothing([](const SourceRef &) { return false; });

    // The order of the list is the priority. The greedy library owns everything but stands last,
    // so it gets neither the file nor the photo here.
    const LibraryRouter router({&folders, &photos, &greedy});
    EXPECT_EQ(router.library(SourceRef::file(QStringLiteral("/a.mov"))), &folders);
    EXPECT_EQ(router.library(SourceRef::photos(QStringLiteral("x"))), &photos);
    EXPECT_EQ(router.libraries(), (QList<MediaLibrary *>{&folders, &photos, &greedy}));

    const LibraryRouter greedyFirst({&greedy, &folders});
    EXPECT_EQ(greedyFirst.library(SourceRef::file(QStringLiteral("/a.mov"))), &greedy);

    const LibraryRouter none({&nothing});
    EXPECT_EQ(none.library(SourceRef::file(QStringLiteral("/a.mov"))), nullptr);
    EXPECT_EQ(LibraryRouter({}).library(SourceRef::photos(QStringLiteral("x"))), nullptr);

    // The search stops at the first owner.
    photos.ownsCalls = greedy.ownsCalls = 0;
    // The counters were just set to zero because the lookups above had raised them.
    router.library(SourceRef::photos(QStringLiteral("y")));
    EXPECT_EQ(photos.ownsCalls, 1);
    EXPECT_EQ(greedy.ownsCalls, 0);
}

TEST(LibraryError, Texts)
{
    const struct { LibraryError error; const char *text; } cases[] = {
        {LibraryError::saveFailed(QStringLiteral("disk full")), "the new file couldn't be saved (disk full)"},
        {LibraryError::clearFailed(QStringLiteral("no access")), "the original couldn't be cleared (no access)"},
        {LibraryError::downloadFailed(QStringLiteral("offline")), "it couldn't be downloaded (offline)"},
        {LibraryError::saveFailed(QString()), "the new file couldn't be saved ()"},
        {LibraryError::notFound(), "the original couldn't be found"},
        {LibraryError::notAllowed(), "access was not allowed"},
        {LibraryError::declined(), "you said no"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.error.errorDescription(), QString::fromUtf8(c.text));
    // The message is the bare detail without the sentence around it, and parentheses inside it
    // stay as they are.
    EXPECT_EQ(LibraryError::saveFailed(QStringLiteral("x (y)")).message(), QStringLiteral("x (y)"));
}

TEST(PreparedSource, CleanupRunsAtMostOnceAcrossCopiesAndThreads)
{
    PreparedSource plain(QStringLiteral("/a.mov"));
    plain.cleanup(); // no action: nothing happens
    PreparedSource{}.cleanup();
    EXPECT_EQ(plain.url(), QStringLiteral("/a.mov"));

    std::atomic<int> runs = 0;
    const PreparedSource source(QStringLiteral("/b.mov"), [&] { ++runs; });
    // A copy shares the one-time action with its source, so cleaning up through either uses it up
    // for both.
    const PreparedSource copy = source;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] { (i % 2 ? copy : source).cleanup(); });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(runs, 1);
}

TEST(Counter, CountsEveryStepOnceUnderContention)
{
    Counter counter;
    std::mutex seenLock;
    QList<qint64> seen;
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                // Taken outside the lock, so the threads really compete for the counter; the mutex
                // guards only the list.
                const qint64 n = counter.next();
                std::lock_guard lock(seenLock);
                seen.append(n);
            }
        });
    for (auto &t : threads)
        t.join();
    // Threads may append in another order than they counted. Once sorted, 6 threads of 500 steps
    // must give 1 to 3000, with no gap or duplicate.
    std::sort(seen.begin(), seen.end());
    ASSERT_EQ(seen.size(), 3000);
    for (qsizetype i = 0; i < seen.size(); ++i)
        ASSERT_EQ(seen[i], i + 1);
}
