/*
 * Tests a library that serves a fixed list of 38 demo videos, either as files or as photos, and
 * only acts out scanning, saving and clearing. The list depends on nothing but the style flag and
 * the year of the given time, so rows are checked by index against literal values. Scans run on a
 * VirtualClock that the tests advance themselves, without real waiting. Task results come in two
 * layers: the outer optional says whether the task has finished, the inner value what it returned.
 */
#include "Demo/DemoLibrary.h"
#include "DemoSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kbl;
using namespace kbl::testing;

namespace {

// Midday in June is far enough from New Year that the local year is 2025 in every time zone.
const QDateTime midYear(QDate(2025, 6, 1), QTime(12, 0)); // local time

// Takes UTF-16 literals, so the middle dot in the titles does not depend on the compiler's narrow
// character set. The text must end in a zero, as literals do.
QString str(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// The order of members matters: both libraries take the clock's address and a path inside dir, so
// those two must be built first and destroyed last. The libraries share one work folder and differ
// only in their style flag.
struct Rig {
    QTemporaryDir dir;
    VirtualClock clock;
    DemoLibrary files{false, &clock, dir.filePath(QStringLiteral("work"))};
    DemoLibrary photos{true, &clock, dir.filePath(QStringLiteral("work"))};
};

// The item has no output yet; tests that need a finished one set state and outputRef themselves.
QueueItem queued(const VideoItem &video)
{
    return QueueItem(video, ConversionSettings::defaults(), 500'000'000);
}

} // namespace

TEST(DemoLibrary, BuiltInRowsFollowTheirRules)
{
    // Expected values are written out rather than computed, so a changed rule in the library shows
    // up as a difference here.
    struct Row {
        int index;
        const char16_t *title;
        VideoOrigin::Value origin;
        qint64 width, height;
        double fps, seconds;
        qint64 bytes;
        int day, month;
        const char *codec;
        double videoBitrate;
    };
    // In the table rows k is the index minus 5: index 18 has k = 13, so day 91 mod 27 + 1 = 11 and
    // month 13 mod 11 + 1 = 3. The video bitrate is bytes × 8 / seconds less 160,000 for audio:
    // 621,000,000 × 8 / 900 − 160,000 = 5,360,000. Clip 3 is one byte short of 1140 × 690,000 =
    // 786,600,000, because the floating-point product falls just below the whole number before
    // truncation.
    const Row rows[] = {
        {0, u"14 Jan \u00B7 Goa", VideoOrigin::camera, 3840, 2160, 30, 182, 1'080'000'000, 14, 1, "avc1", 47'312'527.4725},
        {2, u"Screen recording", VideoOrigin::screenRecording, 1920, 1080, 30, 1300, 2'310'000'000, 20, 4, "avc1", 14'055'384.6154},
        {4, u"Downloads", VideoOrigin::downloads, 1920, 1080, 30, 330, 780'000'000, 11, 2, "avc1", 18'749'090.9091},
        // The table rows: day (7k mod 27) + 1, month k mod 11 + 1, titled by date unless the origin names them.
        {5, u"1 Jan \u00B7 Birthday", VideoOrigin::camera, 3840, 2160, 30, 240, 1'450'000'000, 1, 1, "avc1", 48'173'333.3333},
        {8, u"Screen recording", VideoOrigin::screenRecording, 1920, 1080, 30, 2600, 2'900'000'000, 22, 4, "avc1", 8'763'076.9231},
        {12, u"Downloads", VideoOrigin::downloads, 1920, 1080, 30, 600, 980'000'000, 23, 8, "avc1", 12'906'666.6667},
        {14, u"Screen recording", VideoOrigin::screenRecording, 2532, 1170, 60, 380, 1'350'000'000, 10, 10, "avc1", 28'261'052.6316},
        {18, u"11 Mar \u00B7 Dance", VideoOrigin::whatsapp, 1080, 1920, 30, 120, 560'000'000, 11, 3, "avc1", 37'173'333.3333},
        {31, u"21 May \u00B7 Picnic", VideoOrigin::camera, 1920, 1080, 30, 380, 760'000'000, 21, 5, "avc1", 15'840'000},
        // The clips: 900 + 120 (n − 1) seconds at 0.69 MB a second, the bytes truncated.
        {32, u"Clip 1", VideoOrigin::camera, 1920, 1080, 30, 900, 621'000'000, 3, 5, "hvc1", 5'360'000},
        {34, u"Clip 3", VideoOrigin::camera, 1920, 1080, 30, 1140, 786'599'999, 5, 5, "hvc1", 5'359'999.9930},
        {37, u"Clip 6", VideoOrigin::camera, 1920, 1080, 30, 1500, 1'035'000'000, 8, 5, "hvc1", 5'360'000},
    };

    const QList<VideoItem> items = DemoLibrary::items(false, midYear);
    // Five fixed rows (0 to 4), 27 table rows (5 to 31) and six clips (32 to 37). This must stop
    // the test on failure, as the loop below indexes the list without checking.
    ASSERT_EQ(items.size(), 38);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.index);
        const VideoItem &item = items.at(row.index);
        EXPECT_EQ(item.title, str(row.title));
        EXPECT_EQ(item.fileName, str(row.title) + QStringLiteral(".mov"));
        EXPECT_EQ(item.origin, row.origin);
        EXPECT_EQ(item.date, QDateTime(QDate(2025, row.month, row.day), QTime(18, 0)));
        EXPECT_EQ(item.facts.width, row.width);
        EXPECT_EQ(item.facts.height, row.height);
        EXPECT_EQ(item.facts.fps, row.fps);
        EXPECT_EQ(item.facts.duration, row.seconds);
        EXPECT_EQ(item.facts.fileBytes, row.bytes);
        EXPECT_EQ(item.facts.videoCodec, QLatin1String(row.codec));
        // The bitrate is the result of a division and the table keeps four decimals, so it is
        // compared with a tolerance; the other numbers must match exactly.
        EXPECT_NEAR(item.facts.videoBitrate, row.videoBitrate, 0.001);
    }

    // What holds for the whole list, including rows the table above does not name.
    for (const VideoItem &item : items) {
        SCOPED_TRACE(item.title.toStdString());
        EXPECT_EQ(item.facts.rotation, 0);
        EXPECT_EQ(item.facts.audioBitrate, 160'000);
        EXPECT_EQ(item.facts.audioTrackCount, 1);
        EXPECT_FALSE(item.facts.isTenBit || item.facts.isHDR);
        EXPECT_FALSE(item.isFavorite || item.isCloudOnly || item.sizeIsEstimated);
    }
}

// Needs the process to run in a zone at least half an hour ahead of UTC at that moment, such as
// Berlin. Elsewhere the local year is still 2030 and the expected dates do not match.
TEST(DemoLibrary, DatesFollowTheLocalYearOfNow)
{
    // 23:30 UTC on New Year's Eve is already the next year in Berlin.
    const QDateTime now(QDate(2030, 12, 31), QTime(23, 30), Qt::UTC);
    const QList<VideoItem> items = DemoLibrary::items(false, now);
    EXPECT_EQ(items.at(0).date, QDateTime(QDate(2031, 1, 14), QTime(18, 0)));
    EXPECT_EQ(items.at(37).date, QDateTime(QDate(2031, 5, 8), QTime(18, 0)));
    EXPECT_EQ(items.at(5).title, str(u"1 Jan \u00B7 Birthday")); // same year: no year in the title
    EXPECT_EQ(items.at(0).title, str(u"14 Jan \u00B7 Goa"));     // fixed titles stay as they are
}

TEST(DemoLibrary, ReferencesFollowTheStyleAndEitherKindIsOwned)
{
    const QList<VideoItem> files = DemoLibrary::items(false, midYear);
    const QList<VideoItem> photos = DemoLibrary::items(true, midYear);
    // The two ends of the list, and 9 and 10, where the number in the reference grows from one
    // digit to two.
    for (int i : {0, 9, 10, 37}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(files.at(i).ref, SourceRef::file(QStringLiteral("/demo/%1.mov").arg(i)));
        EXPECT_EQ(photos.at(i).ref, SourceRef::photos(QStringLiteral("demo-%1").arg(i)));
        EXPECT_EQ(photos.at(i).title, files.at(i).title);
    }
    // An id is the kind, a colon and the reference's own text; the scan and save tests below rely
    // on this form.
    EXPECT_EQ(files.at(4).id(), QStringLiteral("file:/demo/4.mov"));
    EXPECT_EQ(photos.at(4).id(), QStringLiteral("photos:demo-4"));

    // Ownership goes by kind and prefix together. A file must lie below "/demo/", so "/demo"
    // itself and "/demos/3.mov" are out, as is the same folder deeper in a path. A photo must
    // start with "demo-", and a file path under the photo kind does not count.
    const struct {
        SourceRef ref;
        bool owned;
    } cases[] = {
        {SourceRef::file(QStringLiteral("/demo/3.mov")), true},
        {SourceRef::file(QStringLiteral("/demo/out/x")), true},
        {SourceRef::photos(QStringLiteral("demo-3")), true},
        {SourceRef::file(QStringLiteral("/demo")), false},
        {SourceRef::file(QStringLiteral("/demos/3.mov")), false},
        {SourceRef::file(QStringLiteral("/home/me/demo/3.mov")), false},
        {SourceRef::photos(QStringLiteral("ABC-demo-3")), false},
        {SourceRef::photos(QStringLiteral("/demo/3.mov")), false},
    };
    // Each library must give the same answer for both kinds, whatever its own style.
    Rig rig;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ref.key().toStdString());
        EXPECT_EQ(rig.files.owns(c.ref), c.owned);
        EXPECT_EQ(rig.photos.owns(c.ref), c.owned);
    }
}

TEST(DemoLibrary, ScanKeepsVideosAtOrAboveTheFloorAndCountsTheWholeList)
{
    // The numbers count videos looked at, not videos kept, so they are the same for every floor.
    // With 38 videos the last multiple of four is 36, which makes ten reports.
    const QList<qint64> everyFour{0, 4, 8, 12, 16, 20, 24, 28, 32, 36};
    // Indexes in list order, which also checks that a scan filters without sorting by size.
    const QStringList atLeastOneGB = [] {
        QStringList out;
        for (int i : {0, 1, 2, 5, 6, 7, 8, 9, 10, 11, 14, 15, 17, 21, 22, 23, 26, 28, 30, 37})
            out.append(QStringLiteral("file:/demo/%1.mov").arg(i));
        return out;
    }();
    // The floor is inclusive. Going from 1,000,000,000 to 1,035,000,000 drops only index 11 with
    // its 1,030,000,000 bytes, and one byte more drops index 37 as well. Cases without ids check
    // the count alone.
    const struct {
        qint64 floor;
        qsizetype count;
        std::optional<QStringList> ids;
    } cases[] = {
        {1'000'000'000, 20, atLeastOneGB},
        {0, 38, std::nullopt},
        {1'035'000'000, 19, std::nullopt}, // "Clip 6" is exactly at the floor
        {1'035'000'001, 18, std::nullopt},
        {4'000'000'000, 0, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.floor);
        // A new rig for each case starts the clock afresh, so no case depends on the time an
        // earlier one used.
        Rig rig;
        QList<qint64> reports;
        // One virtual second is more than enough: ten steps of 40 ms take 0.4 s.
        const auto result = runFor(rig.clock, rig.files.scan(c.floor, [&](qint64 n) { reports.append(n); }), 1);
        ASSERT_TRUE(result && result->hasValue());
        EXPECT_EQ(result->value().size(), c.count);
        if (c.ids) {
            EXPECT_EQ(paths(result->value()), *c.ids);
        }
        EXPECT_EQ(reports, everyFour);
    }
    Rig rig;
    // Passes an empty callback, which a scan must accept.
    const auto clip6 = runFor(rig.clock, rig.files.scan(1'035'000'000, {}), 1);
    ASSERT_TRUE(clip6 && clip6->hasValue());
    EXPECT_TRUE(paths(clip6->value()).contains(QStringLiteral("file:/demo/37.mov")));
    EXPECT_FALSE(paths(clip6->value()).contains(QStringLiteral("file:/demo/11.mov"))); // 1,030,000,000
}

// Reports fall at 0, 40, 80 and so on up to 360 ms, and the result follows one more step later, at
// 400 ms.
TEST(DemoLibrary, ScanReportsAtOnceThenEvery40Milliseconds)
{
    Rig rig;
    QList<qint64> reports;
    std::optional<Expected<QList<VideoItem>, LibraryError>> result;
    // collect is used here instead of runFor so that the clock stands still between the checks and
    // the half-finished states can be seen. The task writes to reports and result by reference, so
    // both must outlive it.
    collect(rig.photos.scan(0, [&](qint64 n) { reports.append(n); }), result);
    EXPECT_EQ(reports, (QList<qint64>{0})); // before any time passes

    // Stopping at 39 and then 41 ms, not at 40, keeps rounding in the summed seconds from deciding
    // the outcome.
    rig.clock.advance(0.039);
    EXPECT_EQ(reports.size(), 1);
    rig.clock.advance(0.002);
    EXPECT_EQ(reports, (QList<qint64>{0, 4}));

    rig.clock.advance(0.35); // 0.391 s: all ten reports, still sleeping after the last
    EXPECT_EQ(reports.size(), 10);
    EXPECT_FALSE(result);
    // Now at 0.401 s, just past the last sleep.
    rig.clock.advance(0.01);
    ASSERT_TRUE(result && result->hasValue());
    EXPECT_EQ(result->value().first().ref, SourceRef::photos(QStringLiteral("demo-0")));
    // Dated in the clock's year.
    EXPECT_EQ(result->value().first().date->date().year(), rig.clock.wallNow().toLocalTime().date().year());
}

TEST(DemoLibrary, SavingAndClearingTouchNothing)
{
    Rig rig;
    const QList<VideoItem> videos = DemoLibrary::items(false, midYear);
    const QString workFile = rig.dir.filePath(QStringLiteral("finished.mov"));
    {
        // The inner scope closes the file, so its bytes are written out before save() is given the
        // path.
        QFile file(workFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("frames");
    }

    const QueueItem item = queued(videos.at(7));
    // Zero seconds: saving must finish without the clock moving, as must the other calls in this
    // test.
    const auto saved = runFor(rig.clock, rig.files.save(workFile, item), 0);
    ASSERT_TRUE(saved && saved->hasValue());
    // The output name is "/demo/out/" followed by the item's whole id, kind and colon included.
    EXPECT_EQ(saved->value(), OutputRef::file(QStringLiteral("/demo/out/file:/demo/7.mov")));
    EXPECT_TRUE(QFileInfo::exists(workFile)); // the work file is not taken

    QueueItem withOutput = queued(videos.at(1));
    withOutput.state = ItemState::done;
    withOutput.outputRef = OutputRef::file(QStringLiteral("/demo/out/file:/demo/1.mov"));
    // A photo item handed to the file-style library, to show that clearing does not depend on the
    // style.
    QueueItem photoOutput = queued(DemoLibrary::items(true, midYear).at(2));
    photoOutput.state = ItemState::done;
    photoOutput.outputRef = OutputRef::photos(QStringLiteral("demo-out-2"));
    const QueueItem withoutOutput = queued(videos.at(3));
    const auto cleared = runFor(rig.clock,
                                rig.files.clearOriginals({withOutput, photoOutput, withoutOutput},
                                                         OriginalsChoice::deleteAfterCheck, {}),
                                0);
    ASSERT_TRUE(cleared && cleared->hasValue());
    // The result maps each item's id to the output it already had. The item without an output is
    // left out and causes no error.
    EXPECT_EQ(cleared->value(), (ClearedOutputs{{withOutput.id, *withOutput.outputRef},
                                                {photoOutput.id, *photoOutput.outputRef}}));
    EXPECT_TRUE(QFileInfo::exists(workFile));

    const auto source = runFor(rig.clock, rig.files.prepareSource(item), 0);
    // Checked apart from the next line, because an unfinished task has no inner value to look at.
    ASSERT_TRUE(source);
    ASSERT_FALSE(source->hasValue());
    EXPECT_EQ(source->error(), LibraryError::notFound());

    const auto picture = runFor(rig.clock, rig.files.thumbnail(item.sourceRef, 160), 0);
    ASSERT_TRUE(picture);
    // The task finished, but with no picture in it.
    EXPECT_FALSE(*picture);

    EXPECT_EQ(rig.files.freeSpace(item), 24'000'000'000);
    EXPECT_EQ(DemoLibrary::storage.total, 128'000'000'000);
    EXPECT_EQ(DemoLibrary::storage.free, 24'000'000'000);
}

TEST(DemoLibrary, WorkPathsArePrivateAndNeverADevice)
{
    Rig rig;
    const QueueItem item = queued(DemoLibrary::items(false, midYear).at(0));
    // The same item and extension twice, since two calls must not share a path, then an extension
    // that tries to climb out of the folder.
    const QString first = rig.files.workURL(item, QStringLiteral("m4v"));
    const QString second = rig.files.workURL(item, QStringLiteral("m4v"));
    const QString odd = rig.files.workURL(item, QStringLiteral("../x"));

    const QString folder = rig.dir.filePath(QStringLiteral("work"));
    for (const QString &path : {first, second, odd}) {
        SCOPED_TRACE(path.toStdString());
        // With "../x" used as it stands, the parent would no longer be the work folder. The odd
        // extension is replaced by "mov" instead.
        EXPECT_EQ(QFileInfo(path).path(), folder);
        // workURL only hands out a name; creating the file is left to whoever writes it.
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_FALSE(path.startsWith(QLatin1String("/dev/")));
    }
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.endsWith(QLatin1String(".m4v")));
    EXPECT_TRUE(odd.endsWith(QLatin1String(".mov")));
    // The mask drops the owner's bits, so any right for the group or others fails the comparison.
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                                 | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());

    rig.files.removeWorkFiles();
    EXPECT_FALSE(QFileInfo::exists(folder));
    rig.files.removeWorkFiles(); // nothing left: nothing happens
}

// The work path itself is a link to a folder with a file in it. Removal that went through the link
// would delete that file.
TEST(DemoLibrary, RemovingWorkFilesNeverFollowsALink)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(target));
    QFile kept(target + QStringLiteral("/precious.mov"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    // Opening for writing has already created the file; it may stay empty, as only its existence
    // is checked.
    kept.close();
    const QString link = dir.filePath(QStringLiteral("work"));
    ASSERT_TRUE(QFile::link(target, link));

    VirtualClock clock;
    // Built by hand because Rig fixes its own work path. Only the target's content is checked
    // afterwards, not whether the link remains.
    DemoLibrary library(false, &clock, link);
    library.removeWorkFiles();
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/precious.mov")));
}
