/*
 * Checks how the library finds videos: it walks the source folders, leaves out what does not
 * qualify, probes the rest several at a time and reports a running count. Most tests lay out files
 * of noise and pass in a probe that accepts them unread, so only the walk is judged; one test uses
 * real clips and the real probe. Folders that cannot be read, files that vanish and odd dates come
 * from FaultyFiles. Results and counts can arrive in any order, so tests sort them before
 * comparing, and count callbacks take a lock because probes run side by side.
 */
#include "FolderTestSupport.h"

#include <QMutex>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sys/stat.h>
#include <thread>

using namespace kbl;
using kbl::testing::await;
using kbl::testing::FaultyFiles;
using kbl::testing::FolderTest;

namespace {

// Accepts every file without reading it; the size is left for the library to fill in.
ProbeResult acceptAll(const QString &)
{
    VideoFacts facts;
    facts.videoCodec = QStringLiteral("avc1");
    return facts;
}

// Scans run through scanned where just the set of files matters. It gives relative paths, so
// expectations do not depend on where the temporary folder lies.
class ScanTest : public FolderTest {
protected:
    // The listed paths, relative to the test folder, sorted.
    QStringList scanned(FolderLibrary &lib, qint64 minimumBytes = 0) const
    {
        QStringList paths;
        // The empty callback means that no running count is wanted.
        for (const VideoItem &item : lib.scanSync(minimumBytes, {}))
            paths.append(QDir(path(QString())).relativeFilePath(*item.ref.filePath()));
        paths.sort();
        return paths;
    }
    // Skips FolderSource::make, so an untidy path reaches the library as written, and without a
    // bookmark.
    FolderSource source(const QString &relative) const { return {path(relative), std::nullopt}; }
};

TEST_F(ScanTest, WhichFilesAreListed)
{
    // The same table makes the files and gives the expected list. Extensions match in either case,
    // and a file merely called "mov" has none. A name is left out as already converted only when
    // it ends in exactly "(HEVC)" before its last extension, so a number, small letters or a
    // further ".old" keep it in. Hidden files and folders are passed over, and so are the contents
    // of packages such as .photoslibrary or .APP.
    const struct {
        const char *file;
        bool listed;
    } cases[] = {
        {"V/Clip.MOV", true},
        {"V/a.mp4", true},
        {"V/b.m4v", true},
        {"V/c.qt", true},
        {"V/d.3gp", true},
        {"V/clip.avi", false},
        {"V/clip", false},
        {"V/mov", false},
        {"V/holiday (HEVC).mov", false},
        {"V/holiday (HEVC).MP4", false},
        {"V/holiday (HEVC 2).mov", true},
        {"V/holiday (hevc).mov", true},
        {"V/holiday (HEVC).old.mov", true},
        {"V/.hidden.mov", false},
        {"V/.Hidden Folder/x.mov", false},
        {"V/sub/deep/x.mov", true},
        {"V/folder.mov/inner.mov", true}, // a folder with a video's name is walked, not listed
        {"V/Old.photoslibrary/originals/x.mov", false},
        {"V/Photos.kblphotos/originals/1/x.mov", false},
        {"V/Tool.APP/x.mov", false},
    };
    QStringList expected;
    for (const auto &c : cases) {
        file(QString::fromUtf8(c.file));
        if (c.listed)
            expected.append(QString::fromUtf8(c.file));
    }
    // Links and other kinds of file are never listed, and linked folders are not followed.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("V/Clip.MOV")), path(QStringLiteral("V/link.mov"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("V/sub")), path(QStringLiteral("V/linked"))));
    // Opening a pipe that has no writer waits for one, so it has to be ruled out by its kind
    // before anything reads it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("V/pipe.mov"))).constData(), 0600), 0);

    expected.sort();
    auto lib = library({source(QStringLiteral("V"))}, {}, acceptAll);
    EXPECT_EQ(scanned(*lib), expected);
}

TEST_F(ScanTest, SizeFloor)
{
    file(QStringLiteral("V/empty.mov"), 0);
    file(QStringLiteral("V/below.mov"), 999);
    file(QStringLiteral("V/exact.mov"), 1000);
    file(QStringLiteral("V/above.mov"), 1001);
    auto lib = library({source(QStringLiteral("V"))}, {}, acceptAll);
    // The floor itself is let in: 1000 bytes stay and 999 go. With a floor of 0 even the empty
    // file is listed.
    EXPECT_EQ(scanned(*lib, 1000), (QStringList{"V/above.mov", "V/exact.mov"}));
    EXPECT_EQ(scanned(*lib, 0), (QStringList{"V/above.mov", "V/below.mov", "V/empty.mov", "V/exact.mov"}));
}

TEST_F(ScanTest, EachFileOnceThroughOverlapsAndLinks)
{
    file(QStringLiteral("A/a.mov"));
    file(QStringLiteral("A/sub/b.mov"));
    folder(QStringLiteral("C"));
    // One file under two names in different folders. It can only be recognised by its identity on
    // disk, not by its path.
    ASSERT_EQ(::link(QFile::encodeName(path(QStringLiteral("A/a.mov"))).constData(),
                     QFile::encodeName(path(QStringLiteral("C/hard link.mov"))).constData()),
              0);
    ASSERT_TRUE(QFile::link(path(QStringLiteral("A")), path(QStringLiteral("L"))));

    // The same folder listed twice, a folder inside another, spelled untidily.
    auto lib = library({source(QStringLiteral("A/sub/../sub")), source(QStringLiteral("A")),
                        source(QStringLiteral("./A/")), source(QStringLiteral("C"))},
                       {}, acceptAll);
    // A/sub gives b.mov first. A then adds a.mov and meets b.mov again, "./A/" repeats both, and C
    // holds only the second name of a.mov. Four sources therefore give two files.
    EXPECT_EQ(scanned(*lib), (QStringList{"A/a.mov", "A/sub/b.mov"}));

    // Through a linked folder the first one walked wins, under the name it was reached by.
    lib->setFolders({source(QStringLiteral("L")), source(QStringLiteral("A"))});
    EXPECT_EQ(scanned(*lib), (QStringList{"L/a.mov", "L/sub/b.mov"}));
}

TEST_F(ScanTest, UnreadableFoldersAndVanishedFilesAreSkipped)
{
    file(QStringLiteral("Locked/x.mov"));
    file(QStringLiteral("Open/a.mov"));
    file(QStringLiteral("Open/gone.mov"));
    file(QStringLiteral("Open/Private/y.mov"));
    file(QStringLiteral("Open/z/c.mov"));
    auto files = std::make_shared<FaultyFiles>();
    // The seam refuses these folders, because file modes would not stop a test run as root.
    files->unreadable = {path(QStringLiteral("Locked")), path(QStringLiteral("Open/Private"))};
    // The folder listing still names this file, but the look at its status finds nothing, as if it
    // had been deleted in between.
    files->vanished = {path(QStringLiteral("Open/gone.mov"))};

    QList<qint64> counts;
    QMutex lock;
    // Missing is never created. Neither it nor Locked, which comes first, may keep the scan from
    // reaching Open.
    auto lib = library({source(QStringLiteral("Locked")), source(QStringLiteral("Missing")), source(QStringLiteral("Open"))},
                       files, acceptAll);
    const auto items = await(lib->scan(0, [&](qint64 n) {
        QMutexLocker locker(&lock);
        counts.append(n);
    }));
    ASSERT_TRUE(items);
    QStringList names;
    for (const VideoItem &item : *items)
        names.append(item.fileName);
    names.sort();
    EXPECT_EQ(names, (QStringList{"a.mov", "c.mov"}));
    std::sort(counts.begin(), counts.end());
    // Skipped files do not move the count: two videos give 1 and 2 and nothing else.
    EXPECT_EQ(counts, (QList<qint64>{1, 2}));
}

TEST_F(ScanTest, CountsOnlyProbedVideosEachCountOnce)
{
    // Each fourth file, from 0 to 20, is named bad, which makes 6 of 24 and leaves 18. Sizes run
    // from 100 to 123 bytes, so a size given to the wrong file would show.
    for (int i = 0; i < 24; ++i)
        file(QStringLiteral("V/%1%2.mov").arg(i % 4 == 0 ? "bad" : "ok").arg(i, 2, 10, QLatin1Char('0')), 100 + i);
    QMutex lock;
    QList<qint64> counts;
    auto lib = library({source(QStringLiteral("V"))}, {}, [](const QString &p) -> ProbeResult {
        if (QFileInfo(p).fileName().startsWith(QLatin1String("bad")))
            return ProbeError::noVideoTrack();
        VideoFacts facts;
        if (p.endsWith(QLatin1String("ok23.mov")))
            facts.fileBytes = 12345; // a probe's own size is kept
        return facts;
    });
    const QList<VideoItem> items = lib->scanSync(0, [&](qint64 n) {
        QMutexLocker locker(&lock);
        counts.append(n);
    });

    ASSERT_EQ(items.size(), 18);
    std::sort(counts.begin(), counts.end());
    QList<qint64> oneToEighteen;
    for (qint64 n = 1; n <= 18; ++n)
        oneToEighteen.append(n);
    // Each number from 1 to 18 comes exactly once. If two probes finishing together reported the
    // same total, one number would be doubled and another absent.
    EXPECT_EQ(counts, oneToEighteen);
    for (const VideoItem &item : items) {
        EXPECT_FALSE(item.fileName.startsWith(QLatin1String("bad"))) << item.fileName.toStdString();
        const qint64 listed = QFileInfo(*item.ref.filePath()).size();
        // Where the probe sets no size, the listed one is filled in, so ok01.mov gets 101. For
        // ok23.mov the probe's 12345 stands, although the file has 123 bytes.
        EXPECT_EQ(item.facts.fileBytes, item.fileName == QLatin1String("ok23.mov") ? 12345 : listed);
    }
}

TEST_F(ScanTest, DateIsTheEarlierOfBirthAndModification)
{
    const QDateTime early = QDateTime::fromSecsSinceEpoch(1'500'000'000, Qt::UTC);
    const QDateTime late = QDateTime::fromSecsSinceEpoch(1'600'000'000, Qt::UTC);
    // The columns are the two times handed to the library and the date expected from them. If one
    // time is absent the other is used, and with neither the video has no date.
    const struct {
        const char *name;
        std::optional<QDateTime> created, modified, date;
    } cases[] = {
        {"born-first.mov", early, late, early},
        {"copied.mov", late, early, early}, // a copy is born later than its content
        {"no-birth.mov", std::nullopt, late, late},
        {"only-birth.mov", early, std::nullopt, early},
        {"no-dates.mov", std::nullopt, std::nullopt, std::nullopt},
    };
    auto files = std::make_shared<FaultyFiles>();
    for (const auto &c : cases)
        file(QStringLiteral("V/") + QString::fromUtf8(c.name));
    // A birth time cannot be set through ordinary file calls, so both times are swapped in as the
    // library asks for the status. The function holds the table by reference, which therefore has
    // to outlive the scan.
    files->adjustStatus = [&](const QString &p, files::FileStatus &status) {
        for (const auto &c : cases)
            if (QFileInfo(p).fileName() == QString::fromUtf8(c.name)) {
                status.created = c.created;
                status.modified = c.modified;
            }
    };
    auto lib = library({source(QStringLiteral("V"))}, files, acceptAll);
    const auto items = lib->scanSync(0, {});
    // Also makes sure that the file without dates is still listed, and that the loop below has
    // something to check.
    ASSERT_EQ(items.size(), qsizetype(std::size(cases)));
    for (const VideoItem &item : items)
        for (const auto &c : cases) {
            if (item.fileName == QString::fromUtf8(c.name)) {
                EXPECT_EQ(item.date, c.date) << c.name;
            }
        }
}

TEST_F(ScanTest, SixProbesAtATime)
{
    // One file more than the limit, so exactly one probe has to wait.
    for (int i = 1; i <= 7; ++i)
        file(QStringLiteral("V/c%1.mov").arg(i));

    // This lock guards the four values below. The one condition variable serves both directions:
    // probes tell the test that they started or ended, and the test tells them that they may go
    // on.
    std::mutex lock;
    std::condition_variable changed;
    QStringList started;
    QSet<QString> released;
    int running = 0;
    int mostAtOnce = 0;
    // Each probe notes its start and then blocks until its own name is released. Waiting gives up
    // the lock, so other probes can get in and be counted as running at the same time.
    auto lib = library({source(QStringLiteral("V"))}, {}, [&](const QString &p) -> ProbeResult {
        const QString name = QFileInfo(p).fileName();
        std::unique_lock guard(lock);
        started.append(name);
        mostAtOnce = std::max(mostAtOnce, ++running);
        changed.notify_all();
        changed.wait(guard, [&] { return released.contains(name); });
        --running;
        changed.notify_all();
        return VideoFacts{};
    });
    // The condition is checked with the lock held. After 20 seconds this answers false, so a hang
    // becomes a failed check well before the fixture's watchdog ends the process.
    const auto waitFor = [&](auto condition) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(20), condition);
    };
    const auto releaseAll = [&] {
        std::lock_guard guard(lock);
        for (int i = 1; i <= 7; ++i)
            released.insert(QStringLiteral("c%1.mov").arg(i));
        changed.notify_all();
    };

    QList<VideoItem> items;
    // scanSync returns only when the probes are done, and the test has to release them, so the
    // scan needs a thread of its own.
    std::thread scan([&] { items = lib->scanSync(0, {}); });
    // A failed ASSERT leaves the test early, and destroying a thread that was not joined ends the
    // process. Joining alone would wait for ever on blocked probes, so they are released first.
    // Declared last, this goes first, while the lock, the library and the items still exist.
    struct Join {
        std::function<void()> release;
        std::thread &thread;
        ~Join() { release(), thread.join(); }
    } join{releaseAll, scan};

    ASSERT_TRUE(waitFor([&] { return started.size() == 6; }));
    // The wait above ends as soon as six have started. The pause gives a seventh time to start
    // wrongly before the list is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    {
        std::lock_guard guard(lock);
        QStringList first = started;
        first.sort(); // they start together, in any order
        EXPECT_EQ(first, (QStringList{"c1.mov", "c2.mov", "c3.mov", "c4.mov", "c5.mov", "c6.mov"}));
        // Ending one probe frees one place, and c7.mov, the only file left, has to take it
        // although five others are still blocked.
        released.insert(QStringLiteral("c3.mov"));
        changed.notify_all();
    }
    ASSERT_TRUE(waitFor([&] { return started.size() == 7; }));
    {
        std::lock_guard guard(lock);
        EXPECT_EQ(started.value(6), QStringLiteral("c7.mov"));
    }
    releaseAll();
    EXPECT_TRUE(waitFor([&] { return running == 0; }));
    // All seven have started and none is running, so nothing writes this value any more and it can
    // be read without the lock.
    EXPECT_EQ(mostAtOnce, 6);
}

TEST_F(ScanTest, RealClips)
{
    const QString camera = clip(QStringLiteral("Videos/DCIM/IMG_0001.mov"));
    const QString download = clip(QStringLiteral("Videos/Downloads/talk.mp4"));
    const QString vanishing = clip(QStringLiteral("Videos/late.mov"));
    // The extension gets this file listed, so it is up to the real probe to turn it away.
    ASSERT_FALSE(fixtures::writeTextFile(path(QStringLiteral("Videos/notes.mov")), QStringLiteral("not a movie")));

    // late.mov is deleted after the walk listed it, before its probe.
    auto lib = library({source(QStringLiteral("Videos"))}, {}, [vanishing](const QString &p) {
        if (p == vanishing)
            QFile::remove(p);
        return VideoProbe::probeSync(p);
    });
    QList<qint64> counts;
    QMutex lock;
    const auto result = await(lib->scan(0, [&](qint64 n) {
        QMutexLocker locker(&lock);
        counts.append(n);
    }));
    ASSERT_TRUE(result);
    QList<VideoItem> items = *result;
    // Capital letters sort before small ones, so IMG_0001.mov comes first and talk.mp4 second.
    std::sort(items.begin(), items.end(), [](const VideoItem &a, const VideoItem &b) { return a.fileName < b.fileName; });
    std::sort(counts.begin(), counts.end());
    // Four files are listed, but the text file and the deleted clip fail their probes, so the
    // count stops at 2.
    EXPECT_EQ(counts, (QList<qint64>{1, 2}));
    ASSERT_EQ(items.size(), 2);

    const VideoItem &first = items.at(0);
    EXPECT_EQ(first.ref, SourceRef::file(camera));
    EXPECT_EQ(first.fileName, QStringLiteral("IMG_0001.mov"));
    // The title is the file name without its extension.
    EXPECT_EQ(first.title, QStringLiteral("IMG_0001"));
    EXPECT_EQ(first.origin, VideoOrigin::camera);
    EXPECT_EQ(first.facts.width, 160);
    EXPECT_EQ(first.facts.height, 90);
    EXPECT_EQ(first.facts.fileBytes, QFileInfo(camera).size());
    EXPECT_TRUE(first.date);
    EXPECT_FALSE(first.isFavorite || first.isCloudOnly || first.sizeIsEstimated);

    EXPECT_EQ(items.at(1).ref, SourceRef::file(download));
    EXPECT_EQ(items.at(1).title, QStringLiteral("talk"));
    EXPECT_EQ(items.at(1).origin, VideoOrigin::downloads);
}

TEST_F(ScanTest, OwnershipAndThumbnails)
{
    const QString movie = clip(QStringLiteral("V/a.mov"));
    // A library with no source folders at all: what it owns is decided by the kind of reference,
    // not by where the file lies or whether it exists. A thumbnail needs no listed folder either.
    auto lib = library();
    EXPECT_TRUE(lib->owns(SourceRef::file(QStringLiteral("/anywhere/at/all.txt"))));
    EXPECT_FALSE(lib->owns(SourceRef::photos(QStringLiteral("ABC"))));

    const auto image = await(lib->thumbnail(SourceRef::file(movie), 80));
    ASSERT_TRUE(image);
    // The clip measures 160 by 90, so a limit of 80 halves both sides.
    EXPECT_EQ(image->size(), QSize(80, 45));
    // A reference of the other kind and a missing file both give an empty answer.
    EXPECT_FALSE(await(lib->thumbnail(SourceRef::photos(QStringLiteral("ABC")), 80)));
    EXPECT_FALSE(await(lib->thumbnail(SourceRef::file(path(QStringLiteral("V/missing.mov"))), 80)));
}

} // namespace
