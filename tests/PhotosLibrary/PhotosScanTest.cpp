// Access, the scan's filter, origins and titles, and the facts of each found video, on a real store.

#include "PhotosFixture.h"

#include <QMutex>
#include <algorithm>

namespace kbl::testing {
namespace {

using photos::AuthorizationStatus;

// Fills a real store with assets, runs the library's scan and compares the listed videos with what
// was put in. Items are matched by identifier or sorted first, so no test relies on the order of
// the scan. Access is changed through the owner's side of the store and read back through the
// application's side, as the scan itself sees it. Columns such as size, duration and availability
// are overwritten with SQL after the asset is added, which separates facts taken from the record
// from facts probed in the file.
class PhotosScan : public PhotosFixture {
protected:
    Expected<QList<VideoItem>, LibraryError> scan(qint64 minimumBytes = 0, QList<qint64> *counts = nullptr)
    {
        // QMutex can't be copied, so the callback holds it through a shared pointer and any copies
        // of the callback use the same lock. The lock guards the list against progress calls from
        // several threads.
        auto lock = std::make_shared<QMutex>();
        return await(library->scan(minimumBytes, [counts, lock](qint64 n) {
            QMutexLocker locker(lock.get());
            if (counts)
                *counts << n;
        }));
    }

    // An empty result has two causes: the scan failed, which is also recorded as a test failure,
    // or the scan worked and didn't list the asset.
    std::optional<VideoItem> scanned(const QString &id, qint64 minimumBytes = 0)
    {
        auto items = scan(minimumBytes);
        EXPECT_TRUE(items.hasValue());
        if (!items)
            return std::nullopt;
        for (const VideoItem &item : *items)
            if (item.ref == SourceRef::photos(id))
                return item;
        return std::nullopt;
    }
};

TEST_F(PhotosScan, AccessFollowsTheStoredStatus)
{
    // The raw numbers go through the stored status. Both 1 and 2 read as denied, and a value with
    // no meaning here, such as 7, falls back to denied and not to any kind of access.
    const struct {
        int raw;
        LibraryAccess access;
    } cases[] = {
        {0, LibraryAccess::notDetermined}, {1, LibraryAccess::denied}, {2, LibraryAccess::denied},
        {3, LibraryAccess::full},          {4, LibraryAccess::limited}, {7, LibraryAccess::denied},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(owner->setAuthorization(AuthorizationStatus(c.raw)));
        EXPECT_EQ(PhotosLibrary::access(*store), c.access) << c.raw;
    }
}

TEST_F(PhotosScan, RequestAccessAsksOnceAndKeepsTheAnswer)
{
    ASSERT_TRUE(owner->setAuthorization(AuthorizationStatus::notDetermined));
    EXPECT_EQ(await(PhotosLibrary::requestAccess(*store)), LibraryAccess::notDetermined); // nobody to ask

    int asked = 0;
    // Counts through a reference to the local variable, so the prompt must not be called after
    // this test has ended.
    store->setAuthorizationPrompt([&asked]() -> QCoro::Task<photos::AccessAnswer> {
        ++asked;
        co_return photos::AccessAnswer{AuthorizationStatus::denied, {}};
    });
    EXPECT_EQ(await(PhotosLibrary::requestAccess(*store)), LibraryAccess::denied);
    // The second request is answered from the stored status. A refusal is final and doesn't bring
    // the prompt up again.
    EXPECT_EQ(await(PhotosLibrary::requestAccess(*store)), LibraryAccess::denied);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(PhotosLibrary::access(*store), LibraryAccess::denied);
}

TEST_F(PhotosScan, ScanWithoutAccessFailsBeforeCountingAnything)
{
    // With a video in the library, an empty list of counts shows that the scan stopped before it
    // looked at anything.
    add({});
    for (auto status : {AuthorizationStatus::notDetermined, AuthorizationStatus::restricted, AuthorizationStatus::denied}) {
        ASSERT_TRUE(owner->setAuthorization(status));
        QList<qint64> counts;
        const auto result = scan(0, &counts);
        ASSERT_FALSE(result.hasValue()) << int(status);
        EXPECT_EQ(result.error(), LibraryError::notAllowed());
        EXPECT_TRUE(counts.isEmpty());
    }
}

TEST_F(PhotosScan, LimitedAccessListsOnlyTheSelection)
{
    const QString chosen = add({});
    add({});
    ASSERT_TRUE(owner->setAuthorization(AuthorizationStatus::limited, {chosen}));
    const auto items = scan();
    ASSERT_TRUE(items.hasValue());
    ASSERT_EQ(items->size(), 1);
    EXPECT_EQ(items->first().ref, SourceRef::photos(chosen));
    // The count has to respect the selection too, or it would disagree with the list.
    EXPECT_EQ(PhotosLibrary::visibleVideoCount(*store), 1);
}

TEST_F(PhotosScan, OriginsAndTitles)
{
    // Titles drop the year for dates in the current year, so the expected "5 Mar" needs a year
    // worked out at run time. The fixed 2021 date shows the other form, "5 Mar 2021".
    const int year = QDate::currentDate().year();
    const QDateTime thisYear = utc(year, 3, 5);
    const photos::Location place{52.52, 13.40};
    // The rules are tried in order of strength. WhatsApp names win first; a screen recording is
    // known by its name or its subtype, which outranks an IMG_ name. Camera names match in lower
    // case too, and otherwise a location in the user's own library means camera. The rest are
    // downloads, including a shared video with a location. Dates join the title except for screen
    // recordings, and undated videos get a plain word.
    const struct {
        QString name;
        std::optional<QDateTime> date;
        std::optional<photos::Location> location;
        quint32 subtypes;
        quint32 source;
        VideoOrigin origin;
        QString title;
    } cases[] = {
        {"VID-20240101-WA0003.mp4", thisYear, {}, 0, 1, VideoOrigin::whatsapp, QString::fromUtf8("5 Mar \u00B7 WhatsApp")},
        {"WhatsApp Video.mp4", {}, {}, 0, 1, VideoOrigin::whatsapp, "WhatsApp video"},
        {"ScreenRecording 2024.mov", thisYear, {}, 0, 1, VideoOrigin::screenRecording, "Screen recording"},
        {"RPReplay_Final1.mp4", {}, {}, 0, 1, VideoOrigin::screenRecording, "Screen recording"},
        {"IMG_1234.MOV", thisYear, {}, photos::MediaSubtype::screenRecordingVideo, 1, VideoOrigin::screenRecording,
         "Screen recording"},
        {"IMG_1234.MOV", utc(2021, 3, 5), {}, 0, 1, VideoOrigin::camera, "5 Mar 2021"},
        {"pxl_20240101.mp4", {}, {}, 0, 1, VideoOrigin::camera, "Video"},
        {"clip.mov", thisYear, place, 0, photos::SourceType::userLibrary, VideoOrigin::camera, "5 Mar"},
        {"clip.mov", thisYear, place, 0, photos::SourceType::cloudShared, VideoOrigin::downloads,
         QString::fromUtf8("5 Mar \u00B7 Downloads")},
        {"clip.mov", thisYear, {}, 0, 1, VideoOrigin::downloads, QString::fromUtf8("5 Mar \u00B7 Downloads")},
        {"clip.mov", {}, {}, 0, 1, VideoOrigin::downloads, "Downloads"},
    };
    QStringList ids;
    for (const auto &c : cases) {
        NewVideo video;
        video.name = c.name;
        video.date = c.date;
        video.location = c.location;
        video.subtypes = c.subtypes;
        video.source = c.source;
        ids << add(video);
    }
    const auto items = scan();
    ASSERT_TRUE(items.hasValue());
    ASSERT_EQ(items->size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Looks each asset up by identifier because the scan may list them in another order than
        // they were added.
        const auto it = std::find_if(items->cbegin(), items->cend(),
                                     [&](const VideoItem &v) { return v.ref == SourceRef::photos(ids[i]); });
        ASSERT_NE(it, items->cend());
        EXPECT_EQ(it->origin, cases[i].origin) << cases[i].name.toStdString();
        EXPECT_EQ(it->title, cases[i].title) << cases[i].name.toStdString();
        EXPECT_EQ(it->fileName, cases[i].name);
        EXPECT_EQ(it->date, cases[i].date);
    }
}

TEST_F(PhotosScan, SkipsSlowMotionCinematicEditedAndVideolessAssets)
{
    using namespace photos;
    const QString kept = add({});
    // A time-lapse is an ordinary video as far as the filter goes. The test keeps it beside the
    // skipped subtypes so that the filter can't simply reject any subtype.
    const QString timelapse = add({.subtypes = MediaSubtype::timelapseVideo});
    add({.subtypes = MediaSubtype::highFrameRateVideo});
    add({.subtypes = MediaSubtype::cinematicVideo});
    // Either trace of an edit, the adjustment data or the full-size rendering, is enough by itself
    // to leave the video out.
    add({.extraResources = {ResourceType::adjustmentData}});
    add({.extraResources = {ResourceType::fullSizeVideo}});
    const QString videoless = add({});
    // Changes the type of the asset's one resource, so it still has a resource but no original
    // video. The next asset covers having no resources at all.
    sql(QStringLiteral("UPDATE resources SET type = 3 WHERE asset_id = ?"), {videoless});
    const QString resourceless = add({});
    sql(QStringLiteral("DELETE FROM resources WHERE asset_id = ?"), {resourceless});

    const auto items = scan();
    ASSERT_TRUE(items.hasValue());
    QStringList listed;
    for (const VideoItem &item : *items)
        listed << item.ref.asPhotos()->localIdentifier;
    listed.sort();
    QStringList expected{kept, timelapse};
    expected.sort();
    EXPECT_EQ(listed, expected);
}

TEST_F(PhotosScan, SizeFloorAndUnknownResourceValues)
{
    const QString big = add({});
    // A missing size becomes 0, which the following assertion turns into a failure instead of
    // letting the floor checks run on a meaningless number.
    const qint64 size = asset(big).resources.first().fileSize.value_or(0);
    ASSERT_GT(size, 0);
    const QString sizeless = add({});
    sql(QStringLiteral("UPDATE resources SET file_size = NULL, locally_available = NULL WHERE asset_id = ?"), {sizeless});

    auto listed = [&](qint64 floor) {
        QStringList ids;
        const auto items = scan(floor);
        EXPECT_TRUE(items.hasValue());
        for (const VideoItem &item : items.value())
            ids << item.ref.asPhotos()->localIdentifier;
        ids.sort();
        return ids;
    };
    QStringList both{big, sizeless};
    both.sort();
    EXPECT_EQ(listed(0), both);
    // The floor is inclusive: a video of exactly this size stays, and one byte more drops it. The
    // video of unknown size counts as 0 bytes, so it passes a floor of 0 and no higher one.
    EXPECT_EQ(listed(size), QStringList{big});
    EXPECT_EQ(listed(size + 1), QStringList());

    // Unknown availability counts as local: probed, with the size taken as 0.
    const auto item = scanned(sizeless);
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->isCloudOnly);
    EXPECT_FALSE(item->sizeIsEstimated);
    EXPECT_EQ(item->facts.fileBytes, 0);
    EXPECT_EQ(item->facts.videoCodec, QStringLiteral("avc1"));
}

TEST_F(PhotosScan, EstimatedFactsOfCloudOnlyAndUnreadableVideos)
{
    // The video bitrate is the size in bits over the duration, less 128,000 for audio. 60,000,000
    // bytes over 30 s give 16,000,000 - 128,000 = 15,872,000. A duration of 0 is raised to 0.1 s
    // to avoid dividing by zero, giving 4,800,000,000 - 128,000. For 1,000 bytes over an hour the
    // difference is negative and is held at 0.
    const struct {
        qint64 size;
        double duration;
        double expectedDuration;
        double bitrate;
    } cases[] = {
        {60'000'000, 30, 30, 15'872'000},
        {60'000'000, 0, 0.1, 4'799'872'000},
        {1'000, 3600, 3600, 0},
    };
    for (const auto &c : cases) {
        const QString id = add({.favorite = true, .cloudOnly = true});
        // The record now disagrees with the stored clip, so matching values below prove that the
        // estimate uses the record.
        sql(QStringLiteral("UPDATE resources SET file_size = ? WHERE asset_id = ?"), {c.size, id});
        sql(QStringLiteral("UPDATE assets SET duration = ? WHERE id = ?"), {c.duration, id});
        const auto item = scanned(id);
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->isCloudOnly);
        EXPECT_TRUE(item->sizeIsEstimated);
        EXPECT_TRUE(item->isFavorite);
        const VideoFacts &f = item->facts;
        EXPECT_EQ(f.width, 160);
        EXPECT_EQ(f.height, 90);
        EXPECT_EQ(f.rotation, 0);
        EXPECT_EQ(f.fps, 30);
        EXPECT_DOUBLE_EQ(f.duration, c.expectedDuration);
        // Four question marks stand for a codec that wasn't read. A probed clip reports avc1
        // instead.
        EXPECT_EQ(f.videoCodec, QStringLiteral("????"));
        EXPECT_DOUBLE_EQ(f.videoBitrate, c.bitrate) << c.size << " bytes over " << c.duration << " s";
        EXPECT_EQ(f.audioBitrate, 128000);
        EXPECT_EQ(f.audioTrackCount, 1);
        EXPECT_FALSE(f.isTenBit);
        EXPECT_FALSE(f.isHDR);
        EXPECT_EQ(f.fileBytes, c.size);
    }

    // A local file that no longer opens is still listed, with estimated facts.
    const QString broken = add({});
    const QString file = storedFile(broken);
    QFile::remove(file);
    ASSERT_FALSE(fixtures::writeRandomBytes(file, 5000));
    const auto item = scanned(broken);
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->isCloudOnly);
    // Being local and being estimated are separate facts: this file is on disk, but its content
    // yields nothing to probe.
    EXPECT_TRUE(item->sizeIsEstimated);
    EXPECT_EQ(item->facts.videoCodec, QStringLiteral("????"));
}

TEST_F(PhotosScan, ProbesLocalVideosAndCountsEachItemOnce)
{
    const int n = 9;
    for (int i = 0; i < n; ++i)
        add({.name = QStringLiteral("IMG_%1.MOV").arg(i)});
    QList<qint64> counts;
    const auto items = scan(0, &counts);
    ASSERT_TRUE(items.hasValue());
    ASSERT_EQ(items->size(), n);
    // Progress calls may arrive out of order, so they are sorted before the comparison with 1 to
    // 9. A number reported twice or skipped would still show.
    std::sort(counts.begin(), counts.end());
    QList<qint64> expected;
    for (int i = 1; i <= n; ++i)
        expected << i;
    EXPECT_EQ(counts, expected);
    for (const VideoItem &item : *items) {
        EXPECT_FALSE(item.sizeIsEstimated);
        EXPECT_EQ(item.facts.videoCodec, QStringLiteral("avc1"));
        EXPECT_EQ(item.facts.width, 160);
        EXPECT_GT(item.facts.fileBytes, 0);
    }
}

TEST_F(PhotosScan, HiddenAndDeletedVideosAreNotListed)
{
    const QString shown = add({});
    const QString hidden = add({.hidden = true});
    const QString deleted = add({});
    sql(QStringLiteral("UPDATE assets SET deleted_ms = 0 WHERE id = ?"), {deleted});
    const auto items = scan();
    ASSERT_TRUE(items.hasValue());
    ASSERT_EQ(items->size(), 1);
    EXPECT_EQ(items->first().ref, SourceRef::photos(shown));
    // Hidden videos are left out of the listing and not out of the store, so a reference saved
    // earlier can still be resolved.
    EXPECT_TRUE(store->fetchAsset(hidden)); // still found by identifier
    EXPECT_FALSE(store->fetchAsset(deleted));
}

} // namespace
} // namespace kbl::testing
