/*
 * Checks which moment of a video is asked for as its thumbnail, how large the picture comes out,
 * that turned clips are upright and that files without video give none. The time rule is tested on
 * plain numbers first, then on the durations of generated clips. The picture tests write small
 * clips and mostly use the blocking call; the last one also waits for the coroutine version.
 */
#include "Library/FileThumbnail.h"
#include "ProbeTestSupport.h"

#include "Media/MediaFile.h"

#include <QCoro/QCoroTask>
#include <QTransform>

using namespace kbl;
using kbl::testing::MediaTest;
using fixtures::ClipSpec;

namespace {

TEST(FileThumbnailTime, AskedTime)
{
    // The time is a third of the duration, at most 1 s: 2 s gives 400/600, an hour gives 1. An
    // unknown or NaN duration also gives 1, but one that wasn't loaded gives 0 whatever its value.
    const struct {
        const char *name;
        FileThumbnail::DurationLoad duration;
        double time;
    } cases[] = {
        {"2 s video: a third", {true, 2.0}, 400.0 / 600},
        {"1 s video", {true, 1.0}, 200.0 / 600},
        {"3 s video", {true, 3.0}, 1.0},
        {"long video", {true, 3600.0}, 1.0},
        {"zero length", {true, 0.0}, 0.0},
        {"not a number", {true, std::nullopt}, 1.0},
        {"NaN", {true, std::nan("")}, 1.0},
        {"duration not loaded", {false, 10.0}, 0.0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(FileThumbnail::askedTime(c.duration), c.time) << c.name;
}

class FileThumbnailTest : public MediaTest {};

TEST_F(FileThumbnailTest, AskedTimeOfGeneratedClips)
{
    ClipSpec shortClip;
    shortClip.seconds = 2;
    ClipSpec longClip;
    longClip.seconds = 6;
    const media::MediaFile a = media::MediaFile::open(clip(QStringLiteral("short.mov"), shortClip));
    const media::MediaFile b = media::MediaFile::open(clip(QStringLiteral("long.mov"), longClip));
    // The tolerance allows for a written duration slightly off 2 s. Six seconds is far beyond the
    // cap, so the next check can be exact.
    EXPECT_NEAR(FileThumbnail::askedTime({true, a.duration()}), 2.0 / 3, 1.0 / 600);
    EXPECT_DOUBLE_EQ(FileThumbnail::askedTime({true, b.duration()}), 1.0);
}

TEST_F(FileThumbnailTest, FitsTheBoxKeepingTheAspect)
{
    ClipSpec spec;
    spec.width = 320;
    spec.height = 240;
    const QString file = clip(QStringLiteral("a.mov"), spec);
    // The limit applies to the longer side: 100 turns 320 × 240 into 100 × 75. A limit of 1000
    // doesn't enlarge the picture, and 0 means no limit.
    const struct {
        qint64 maxPixels;
        QSize size;
    } cases[] = {{160, {160, 120}}, {100, {100, 75}}, {240, {240, 180}}, {1000, {320, 240}}, {0, {320, 240}}};
    for (const auto &c : cases) {
        const auto image = FileThumbnail::imageSync(file, c.maxPixels);
        ASSERT_TRUE(image) << c.maxPixels;
        EXPECT_EQ(image->size(), c.size) << c.maxPixels;
    }
}

TEST_F(FileThumbnailTest, TurnedClipsComeOutUpright)
{
    ClipSpec spec;
    spec.width = 160;
    spec.height = 90;
    const auto upright = FileThumbnail::imageSync(clip(QStringLiteral("r0.mov"), spec), 80);
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->size(), QSize(80, 45));

    // The same pictures stored with a display turn: the thumbnail is the upright one, turned.
    for (const int rotation : {90, 180, 270}) {
        SCOPED_TRACE(rotation);
        spec.rotation = rotation;
        const auto image = FileThumbnail::imageSync(clip(QStringLiteral("r%1.mov").arg(rotation), spec), 80);
        ASSERT_TRUE(image);
        const QImage expected = upright->transformed(QTransform().rotate(rotation));
        EXPECT_EQ(image->size(), expected.size());
        // QImage's comparison also looks at the pixel format, so both sides are brought to the
        // same one first.
        EXPECT_EQ(image->convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
    }
}

TEST_F(FileThumbnailTest, NoneForWhatIsNotAVideo)
{
    const QString text = writeBytes(QStringLiteral("notes.txt"), "not a video\n");
    EXPECT_FALSE(FileThumbnail::imageSync(text, 160));
    EXPECT_FALSE(FileThumbnail::imageSync(path(QStringLiteral("missing.mov")), 160));
    EXPECT_FALSE(QCoro::waitFor(FileThumbnail::image(text, 160)));

    const auto image = QCoro::waitFor(FileThumbnail::image(clip(QStringLiteral("a.mp4"), ClipSpec()), 160));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(160, 90));
}

} // namespace
