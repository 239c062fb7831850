// The media layer under the probe: the safe open, tracks as the file lists them, decoder
// configuration records read within bounds, and frame grabbing.

#include "Media/FrameGrabber.h"
#include "Media/ParameterSets.h"
#include "ProbeTestSupport.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>

using namespace kbl;
using kbl::testing::MediaTest;
using fixtures::ClipSpec;

namespace {

class MediaFileTest : public MediaTest {};

TEST_F(MediaFileTest, OpensWithTheQuickTimeDemuxerAndNoReferencesFollowed)
{
    media::MediaFile file = media::MediaFile::open(clip(QStringLiteral("a.mp4"), ClipSpec()));
    ASSERT_TRUE(file.isOpen()) << file.error().message.toStdString();
    AVFormatContext *fc = file.formatContext();
    EXPECT_TRUE(QByteArray(fc->iformat->name).split(',').contains("mov"));
    EXPECT_EQ(QByteArray(fc->protocol_whitelist), "file");
    std::int64_t value = -1;
    ASSERT_GE(av_opt_get_int(fc->priv_data, "enable_drefs", 0, &value), 0);
    EXPECT_EQ(value, 0);
    ASSERT_GE(av_opt_get_int(fc->priv_data, "use_absolute_path", 0, &value), 0);
    EXPECT_EQ(value, 0);

    // Nothing inside may open another file through the context.
    AVIOContext *pb = nullptr;
    EXPECT_LT(fc->io_open(fc, &pb, "file:/etc/hostname", AVIO_FLAG_READ, nullptr), 0);
    EXPECT_EQ(pb, nullptr);
}

TEST_F(MediaFileTest, TracksInFileOrder)
{
    ClipSpec spec;
    spec.seconds = 2;
    spec.sound = {fixtures::SoundTrack{fixtures::SoundCodec::Aac, 44100, 1}, fixtures::SoundTrack{}};
    spec.rotation = 90;
    const media::MediaFile file = media::MediaFile::open(clip(QStringLiteral("a.mov"), spec));
    ASSERT_TRUE(file.isOpen());

    ASSERT_EQ(file.tracks().size(), 3u);
    EXPECT_EQ(file.tracks()[0].type, media::TrackType::Picture);
    EXPECT_EQ(file.tracks()[1].type, media::TrackType::Sound);
    EXPECT_EQ(file.tracks()[2].type, media::TrackType::Sound);
    EXPECT_EQ(file.tracks(media::TrackType::Sound).size(), 2u);
    EXPECT_EQ(file.tracks()[1].sampleRate, 44100);
    EXPECT_EQ(file.tracks()[1].channels, 1);
    EXPECT_EQ(file.tracks()[2].channels, 2);
    ASSERT_TRUE(file.duration());
    EXPECT_NEAR(*file.duration(), 2.0, 0.05);

    const media::Track &video = file.tracks()[0];
    EXPECT_EQ(video.sampleCount, 60);
    EXPECT_DOUBLE_EQ(video.timeRange.start, 0.0);
    EXPECT_NEAR(video.timeRange.duration, 2.0, 1e-9);
    EXPECT_NEAR(*video.minFrameDuration, 1.0 / 30, 1e-9);
    ASSERT_TRUE(video.format);
    EXPECT_EQ(video.format->mediaSubtype, 0x61766331u); // avc1, most significant byte first
    // The codec's own parameters tell the depth, so the sample description's "Depth" is not read.
    EXPECT_EQ(video.format->bitsPerComponent, 8);
    EXPECT_EQ(video.format->depth, std::nullopt);
    // The display matrix as written: a quarter turn moved back into view.
    EXPECT_EQ(video.preferredTransform, (media::AffineTransform{0, 1, -1, 0, 90, 0}));
    EXPECT_EQ(media::rotationDegrees(video.preferredTransform), 90);
}

// A sound track is as long as the sound it plays: not the wait before a late start, not an
// encoder's priming or padding that its edit list leaves out.
TEST_F(MediaFileTest, SoundLastsAsLongAsItPlays)
{
    using fixtures::SoundCodec;
    using fixtures::SoundTrack;
    const struct {
        const char *file;
        SoundTrack track;
        double start, duration;
    } cases[] = {
        {"aac.mp4", SoundTrack{.sampleRate = 8000, .channels = 1}, 0.0, 2.0},
        {"late-pcm.mov", SoundTrack{.codec = SoundCodec::Pcm, .channels = 1, .start = 0.5}, 0.5, 1.5},
        {"late-amr.3gp", SoundTrack{.codec = SoundCodec::AmrNb, .sampleRate = 8000, .channels = 1, .start = 0.5}, 0.5,
         1.5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        ClipSpec spec = ClipSpec::phone3gp();
        spec.codec = fixtures::VideoCodec::Mpeg4Part2;
        spec.sound = {c.track};
        const media::MediaFile file = media::MediaFile::open(clip(QString::fromLatin1(c.file), spec));
        ASSERT_TRUE(file.isOpen());
        const media::Track *sound = file.firstTrack(media::TrackType::Sound);
        ASSERT_NE(sound, nullptr);
        EXPECT_NEAR(sound->timeRange.start, c.start, 1e-3);
        EXPECT_NEAR(sound->timeRange.duration, c.duration, 1e-3);
    }
}

TEST_F(MediaFileTest, MasteringDisplayFromContainerAndFromConfigurationSei)
{
    const fixtures::MasteringDisplay md;
    const fixtures::ContentLightLevel cll;
    for (const auto carriage : {fixtures::HdrCarriage::Container, fixtures::HdrCarriage::Stream}) {
        SCOPED_TRACE(static_cast<int>(carriage));
        ClipSpec spec = ClipSpec::hdr10();
        spec.hdrCarriage = carriage;
        const media::MediaFile file = media::MediaFile::open(clip(QStringLiteral("hdr.mov"), spec));
        ASSERT_TRUE(file.isOpen());
        const media::HdrMetadata &hdr = file.firstTrack(media::TrackType::Picture)->hdr;
        ASSERT_TRUE(hdr.masteringDisplay);
        const AVMasteringDisplayMetadata &m = *hdr.masteringDisplay;
        const fixtures::MasteringDisplay::Chromaticity rgb[3] = {md.red, md.green, md.blue};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(av_q2d(m.display_primaries[i][0]), rgb[i].x / 50000.0, 1e-9) << i;
            EXPECT_NEAR(av_q2d(m.display_primaries[i][1]), rgb[i].y / 50000.0, 1e-9) << i;
        }
        EXPECT_NEAR(av_q2d(m.white_point[0]), md.white.x / 50000.0, 1e-9);
        EXPECT_NEAR(av_q2d(m.max_luminance), md.maxLuminance / 10000.0, 1e-9);
        EXPECT_NEAR(av_q2d(m.min_luminance), md.minLuminance / 10000.0, 1e-9);
        ASSERT_TRUE(hdr.contentLight);
        EXPECT_EQ(hdr.contentLight->MaxCLL, static_cast<unsigned>(cll.maxCll));
        EXPECT_EQ(hdr.contentLight->MaxFALL, static_cast<unsigned>(cll.maxFall));
        EXPECT_FALSE(hdr.doviConfig);
    }
}

QByteArray extradataOf(const QString &file)
{
    media::MediaFile media = media::MediaFile::open(file);
    if (!media)
        return {};
    const AVCodecParameters *par = media.formatContext()->streams[0]->codecpar;
    return QByteArray(reinterpret_cast<const char *>(par->extradata), par->extradata_size);
}

TEST_F(MediaFileTest, ConfigurationRecordsReadWithinBounds)
{
    ClipSpec h264;
    h264.bitDepth = 10;
    ClipSpec hevc = ClipSpec::hdr10();
    hevc.hdrCarriage = fixtures::HdrCarriage::Stream;
    const QByteArray avcC = extradataOf(clip(QStringLiteral("avc.mov"), h264));
    const QByteArray hvcC = extradataOf(clip(QStringLiteral("hevc.mov"), hevc));
    ASSERT_EQ(media::avcLumaBitDepth(avcC), 10);
    ASSERT_EQ(media::hevcLumaBitDepth(hvcC), 10);
    ASSERT_TRUE(media::hevcConfigurationSei(hvcC).masteringDisplay);
    // The colour description at the end of each sequence parameter set, as the encoders wrote it.
    ASSERT_EQ(media::hevcSequenceParameters(hvcC).colour.transfer, AVCOL_TRC_SMPTE2084);
    ASSERT_EQ(media::hevcSequenceParameters(hvcC).bitDepth, 10);

    // Every cut of a record either reads as the whole or as nothing; copies are exact-size, so a
    // read past the end would be caught by a memory checker.
    for (qsizetype n = 0; n < avcC.size(); ++n) {
        const QByteArray cut(avcC.constData(), n);
        const auto depth = media::avcLumaBitDepth(cut);
        EXPECT_TRUE(!depth || *depth == 10) << n;
    }
    for (qsizetype n = 0; n < hvcC.size(); ++n) {
        const QByteArray cut(hvcC.constData(), n);
        media::hevcConfigurationSei(cut);
        const media::SequenceParameters sps = media::hevcSequenceParameters(cut);
        EXPECT_TRUE(!sps.bitDepth || *sps.bitDepth == 10) << n;
        EXPECT_TRUE(!media::hevcLumaBitDepth(cut) || n >= 23) << n;
    }
    // Flipped bytes never crash and never invent an impossible depth.
    for (qsizetype i = 0; i < hvcC.size(); ++i) {
        QByteArray bad = hvcC;
        bad[i] = static_cast<char>(bad[i] ^ 0xFF);
        media::hevcConfigurationSei(bad);
        media::hevcSequenceParameters(bad);
        QByteArray badAvc = avcC;
        badAvc[i % avcC.size()] = static_cast<char>(badAvc[i % avcC.size()] ^ 0xFF);
        const auto depth = media::avcLumaBitDepth(badAvc);
        EXPECT_TRUE(!depth || (*depth >= 8 && *depth <= 14)) << i;
    }
    EXPECT_EQ(media::unescapeRbsp("\x00\x00\x03\x01\x00\x00\x03", 7), QByteArray("\x00\x00\x01\x00\x00", 5));
}

TEST(FittedSize, KeepsTheAspectNeverEnlarges)
{
    const struct {
        double w, h;
        std::int64_t max;
        QSize size;
    } cases[] = {
        {320, 240, 160, {160, 120}}, {240, 320, 160, {120, 160}}, {320, 240, 1000, {320, 240}},
        {1920, 1080, 160, {160, 90}}, {1000, 10, 100, {100, 1}},  {1000, 1, 100, {100, 1}},
        {320, 240, 0, {320, 240}},    {0, 240, 160, {}},          {std::nan(""), 240, 160, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(media::fittedSize(c.w, c.h, c.max), c.size) << c.w << "x" << c.h << " in " << c.max;
}

TEST_F(MediaFileTest, GrabsTheFrameShownWithinTheTolerance)
{
    for (const auto codec : {fixtures::VideoCodec::H264, fixtures::VideoCodec::Hevc}) {
        SCOPED_TRACE(static_cast<int>(codec));
        ClipSpec spec;
        spec.codec = codec;
        spec.seconds = 2;
        spec.keyFrameInterval = 15;
        media::MediaFile file = media::MediaFile::open(clip(QStringLiteral("a.mov"), spec));
        ASSERT_TRUE(file.isOpen());
        media::FrameGrabber grabber(file);

        const struct {
            double time, before, after;
            std::optional<double> shown; // none: no frame
        } cases[] = {
            {1.0, 0, 0, 1.0},            // a frame starts exactly there
            {1.01, 0, 0, 1.0},           // the frame on screen at that moment
            {0.75, 0.1, 0.1, 22.0 / 30}, // decoded on from the key frame at 0.5 to the one on screen
            {1.99, 0, 0, 59.0 / 30},     // the last frame
            {2.5, 0, 0, std::nullopt},   // after the end
            {2.5, 0.55, 0, 59.0 / 30},   // the last frame starts within the tolerance
            {-1.0, 0, 0.5, std::nullopt},
            {-1.0, 0, 1.0, 0.0},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.time);
            media::MediaError error;
            const auto frame = grabber.frameAt({c.time, c.before, c.after, false, 0}, &error);
            ASSERT_EQ(frame.has_value(), c.shown.has_value()) << error.message.toStdString();
            if (!frame)
                continue;
            EXPECT_NEAR(frame->time, *c.shown, 1e-6);
            EXPECT_EQ(frame->image.size(), QSize(160, 90));
        }
    }
}

// A second at 30 frames/s, then a frame a second, with the frames reordered: a key frame stored
// before a time may be shown after it.
TEST_F(MediaFileTest, GrabsThePictureOnScreenInSparseReorderedVideo)
{
    ClipSpec spec;
    spec.codec = fixtures::VideoCodec::Hevc;
    spec.timeBase = {1, 600};
    spec.frameDurations.assign(30, 20);
    spec.frameDurations.insert(spec.frameDurations.end(), 11, 600);
    spec.seconds = 12;
    spec.keyFrameInterval = 9;
    media::MediaFile file = media::MediaFile::open(clip(QStringLiteral("sparse.mov"), spec));
    ASSERT_TRUE(file.isOpen());
    media::FrameGrabber grabber(file);
    const struct {
        double time;
        double shown;
    } cases[] = {{0.5, 0.5}, {1.2, 1.0}, {5.5, 5.0}, {6.0, 6.0}, {9.9, 9.0}, {10.8, 10.0}, {11.5, 11.0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.time);
        media::MediaError error;
        const auto frame = grabber.frameAt({c.time, 0.25, 0.25, false, 320}, &error);
        ASSERT_TRUE(frame.has_value()) << error.message.toStdString();
        EXPECT_NEAR(frame->time, c.shown, 1e-6);
    }
}

// The picture on screen at a time needs only the packets stored up to that time (none is shown
// before it is decoded): the grab decodes no later one, also where frames are reordered.
TEST_F(MediaFileTest, GrabDecodesNoPacketStoredAfterTheAskedTime)
{
    ClipSpec spec;
    spec.codec = fixtures::VideoCodec::Hevc; // with B-frames: shown out of their stored order
    spec.seconds = 3;
    spec.keyFrameInterval = 30;
    const QString path = clip(QStringLiteral("reordered.mov"), spec);

    // The packets in stored order, read on their own.
    struct Stored {
        double dts, pts;
        bool key;
    };
    std::vector<Stored> stored;
    {
        media::MediaFile file = media::MediaFile::open(path);
        ASSERT_TRUE(file.isOpen());
        AVFormatContext *fc = file.formatContext();
        const int index = file.firstTrack(media::TrackType::Picture)->index;
        const double timeBase = av_q2d(fc->streams[index]->time_base);
        AVPacket *packet = av_packet_alloc();
        while (av_read_frame(fc, packet) >= 0) {
            if (packet->stream_index == index)
                stored.push_back({double(packet->dts) * timeBase, double(packet->pts) * timeBase,
                                  (packet->flags & AV_PKT_FLAG_KEY) != 0});
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    ASSERT_GT(stored.size(), 80u);
    ASSERT_TRUE(std::any_of(stored.begin(), stored.end(), [](const Stored &s) { return s.pts > s.dts; }));

    media::MediaFile file = media::MediaFile::open(path);
    ASSERT_TRUE(file.isOpen());
    media::FrameGrabber grabber(file);
    // Times past the first key frame stored by them: decoding starts there.
    for (const double t : {0.4, 0.8, 1.5, 2.2, 2.9}) {
        SCOPED_TRACE(t);
        // From the last key frame stored by t to the last packet stored by t; the picture shown
        // at t is the latest of them to start by then.
        std::size_t key = 0;
        for (std::size_t i = 0; i < stored.size() && stored[i].dts <= t; ++i)
            if (stored[i].key)
                key = i;
        ASSERT_LE(stored[key].pts, t);
        std::int64_t needed = 0;
        double shown = -1;
        for (std::size_t i = key; i < stored.size() && stored[i].dts <= t; ++i) {
            ++needed;
            if (stored[i].pts <= t)
                shown = std::max(shown, stored[i].pts);
        }
        const std::int64_t before = grabber.packetsDecoded();
        media::MediaError error;
        const auto frame = grabber.frameAt({t, 0.25, 0.25, false, 320}, &error);
        ASSERT_TRUE(frame.has_value()) << error.message.toStdString();
        EXPECT_NEAR(frame->time, shown, 1e-6);
        EXPECT_EQ(grabber.packetsDecoded() - before, needed);
    }
}

} // namespace
