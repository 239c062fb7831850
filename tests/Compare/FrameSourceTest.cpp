/*
 * Checks frames taken from a video file against a second, independent decode of that file. Each
 * test writes what it needs into its own temporary folder, opens a source on it and compares the
 * returned time, size and pixels with what it expects. The main test sends a whole list of times
 * through one open source, so each answer may depend on the position the previous one left behind,
 * while the reference reopens the file for every picture.
 */
#include "Compare/FrameSource.h"
#include "Media/FrameGrabber.h"
#include "MediaFixtures.h"

#include <QTemporaryDir>
#include <gmock/gmock.h>

namespace kbl {
namespace {

namespace fx = kbl::fixtures;

// The picture an independent exact seek finds at `time`.
media::GrabbedFrame reference(const QString &path, double time)
{
    media::MediaFile file = media::MediaFile::open(path);
    media::FrameGrabber grabber(file);
    const auto frame = grabber.frameAt({time, FrameSource::tolerance, FrameSource::tolerance, true, 0});
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value. The caller goes on with an empty frame.
    EXPECT_TRUE(frame.has_value()) << time;
    return frame.value_or(media::GrabbedFrame{});
}

double meanDifference(const QImage &a, const QImage &b)
{
    // 255 is the largest mean a byte difference can reach, so a wrong size fails any useful limit.
    // Leaving here also keeps the loops inside both images.
    if (a.size() != b.size())
        return 255;
    // One shared layout makes the bytes line up. The fourth byte is 255 in both and adds nothing,
    // so colours that are all off by 2 give a mean of 1.5.
    const QImage x = a.convertToFormat(QImage::Format_RGBX8888), y = b.convertToFormat(QImage::Format_RGBX8888);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int i = 0; i < x.width() * 4; ++i)
            sum += std::abs(int(x.constScanLine(row)[i]) - int(y.constScanLine(row)[i]));
    return sum / (x.width() * x.height() * 4.0);
}

struct Clip {
    const char *name;
    fx::ClipSpec spec;
};

fx::ClipSpec clipSpec(int rotation, int bitDepth, fx::VideoCodec codec)
{
    fx::ClipSpec spec = bitDepth == 10 ? fx::ClipSpec::hlg10(codec) : fx::ClipSpec::sdr709(codec);
    spec.width = 96;
    spec.height = 64;
    spec.seconds = 4;
    spec.rotation = rotation;
    spec.keyFrameInterval = 30;
    return spec;
}

// Frames at 30 per second: times on frame starts and between them, forward in small steps, back
// across key frames, far ahead, and round again as a loop does.
TEST(FrameSource, EveryTimeShowsTheFrameAnExactSeekFinds)
{
    QTemporaryDir dir;
    const Clip clips[] = {
        {"plain.mp4", clipSpec(0, 8, fx::VideoCodec::H264)},
        {"turned.mov", clipSpec(90, 8, fx::VideoCodec::H264)},
        {"hlg10.mp4", clipSpec(0, 10, fx::VideoCodec::Hevc)},
    };
    // The order matters: 1.5 to 0.2 steps back over the key frame at 1 s, and 3.9 to 0 is the
    // loop.
    const double times[] = {0, 0.05, 0.1, 0.5, 1.0, 1.0 + 1 / 60.0, 1.5, 0.2, 3.5, 3.9, 0, 2.0, 2.05};
    for (const Clip &clip : clips) {
        const QString path = dir.filePath(QString::fromLatin1(clip.name));
        ASSERT_EQ(fx::makeClip(path, clip.spec), std::nullopt) << clip.name;
        FrameSource source(path);
        ASSERT_TRUE(source.isOpen()) << clip.name;
        EXPECT_EQ(source.rotation(), clip.spec.rotation) << clip.name;
        for (double t : times) {
            const auto shown = source.frameAt(t);
            ASSERT_TRUE(shown.has_value()) << clip.name << " " << t;
            EXPECT_NEAR(shown->time, t, 1 / 30.0 + FrameSource::tolerance) << clip.name << " " << t;
            // Asks for the time the source reported, not `t`, so the picture is checked against
            // its own time stamp.
            const media::GrabbedFrame expected = reference(path, shown->time);
            EXPECT_DOUBLE_EQ(shown->time, expected.time) << clip.name << " " << t;
            EXPECT_LT(meanDifference(shown->image, expected.image), 2.0) << clip.name << " " << t;
        }
    }
}

TEST(FrameSource, TurnsThePictureAsTheDisplayMatrixSays)
{
    QTemporaryDir dir;
    // The pattern's brightness grows to the right; a quarter turn clockwise brings it downward.
    const QString path = dir.filePath(QStringLiteral("portrait.mov"));
    ASSERT_EQ(fx::makeClip(path, clipSpec(90, 8, fx::VideoCodec::H264)), std::nullopt);
    FrameSource source(path);
    const auto shown = source.frameAt(0);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->image.size(), QSize(64, 96));
    auto rowLight = [&](int y) {
        int sum = 0;
        for (int x = 0; x < shown->image.width(); ++x)
            sum += qGray(shown->image.pixel(x, y));
        return sum / shown->image.width();
    };
    // Row 4 is near the top and row 90 near the bottom of 96. A turn the other way has the same
    // size but a brighter top, and fails here.
    EXPECT_LT(rowLight(4), rowLight(90) - 40);
}

TEST(FrameSource, AFileWithoutPicturesOpensNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("noise.mp4"));
    ASSERT_EQ(fx::writeRandomBytes(path, 2048), std::nullopt);
    FrameSource source(path);
    EXPECT_FALSE(source.isOpen());
    // Asking a source that did not open for a frame must be harmless and give nothing.
    EXPECT_EQ(source.frameAt(0), std::nullopt);
}

} // namespace
} // namespace kbl
