/*
 * Checks the video probe at two depths. The clip tests write real media files into a temporary
 * folder, probe them and compare the facts with the spec each clip was made from. The facts tests
 * use no file: they hand loaded properties straight to VideoProbe::facts, which reaches fallbacks
 * an ordinary clip would not trigger. Small helpers start from a usable base and change what a row
 * needs, so a row shows just what sets it apart. The last tests cover the pure conversions from
 * codes to text and from transforms to quarter turns.
 */
#include "ProbeTestSupport.h"
#include "Probe/VideoProbe.h"

#include <QCoro/QCoroTask>
#include <QFileInfo>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>

using namespace kbl;
using kbl::testing::MediaTest;
using fixtures::ClipSpec;
using fixtures::VideoCodec;

namespace {

// The spec comes in by value, so the change touches a copy and the shared bases in clipCases stay
// as they are for the rows after it.
ClipSpec with(ClipSpec spec, const std::function<void(ClipSpec &)> &change)
{
    change(spec);
    return spec;
}

// Sets the bit rate alone; codec, sample rate and channels stay at the defaults of SoundTrack.
fixtures::SoundTrack aacAt(std::int64_t bitRate)
{
    fixtures::SoundTrack track;
    track.bitRate = bitRate;
    return track;
}

// One clip and the facts that can't be read off its spec. Size, rotation, length and number of
// sound tracks are compared with the spec itself, so they are not repeated here.
struct ClipCase {
    const char *name;
    const char *file;
    ClipSpec spec;
    const char *codec;
    double fps;
    bool tenBit;
    bool hdr;
    double audioRate = 0; // expected sum when the tracks have set rates; 0 = only > 0
};

// Generated clips and what the probe must measure in each.
std::vector<ClipCase> clipCases()
{
    const ClipSpec h264;
    const ClipSpec hevc = ClipSpec::sdr709(VideoCodec::Hevc);
    // Mastering display metadata on otherwise SDR tags, 8 bits deep. The two rows built on it
    // expect HDR without 10-bit, which shows that the two flags are decided separately.
    const ClipSpec masteringOnly = with(hevc, [](ClipSpec &s) { s.masteringDisplay = fixtures::MasteringDisplay{}; });
    return {
        {"h264", "h264.mov", h264, "avc1", 30, false, false},
        {"hevc hvc1, 2 s at 25 fps, one sound track", "hevc.mov",
         with(hevc, [](ClipSpec &s) { s.width = 320; s.height = 240; s.seconds = 2; s.frameRate = {25, 1}; s.sound = {aacAt(128000)}; }),
         "hvc1", 25, false, false, 128000},
        {"hevc hev1 in mp4", "hev1.mp4", with(hevc, [](ClipSpec &s) { s.hevcTag = fixtures::HevcTag::Hev1; }), "hev1", 30, false, false},
        {"turned 90", "r90.mov", with(h264, [](ClipSpec &s) { s.rotation = 90; }), "avc1", 30, false, false},
        {"turned 180", "r180.mov", with(h264, [](ClipSpec &s) { s.rotation = 180; }), "avc1", 30, false, false},
        {"turned 270", "r270.mp4", with(h264, [](ClipSpec &s) { s.rotation = 270; }), "avc1", 30, false, false},
        {"59.94 fps", "ntsc.mov", with(h264, [](ClipSpec &s) { s.frameRate = {60000, 1001}; }), "avc1", 60000.0 / 1001, false, false},
        {"variable timing averaging 25 fps", "vfr.mov",
         with(h264, [](ClipSpec &s) { s.seconds = 2; s.frameDurations = {12, 24, 36}; }), "avc1", 25, false, false},
        {"two sound tracks in m4v", "two.m4v",
         with(h264, [](ClipSpec &s) { s.seconds = 2; s.sound = {aacAt(96000), aacAt(128000)}; }), "avc1", 30, false, false,
         224000},
        {"pcm sound in mov", "pcm.mov",
         with(h264, [](ClipSpec &s) { s.sound = {fixtures::SoundTrack{fixtures::SoundCodec::Pcm, 48000, 2}}; }), "avc1", 30,
         false, false, 48000 * 2 * 16},
        {"3gp", "phone.3gp", h264, "avc1", 30, false, false},
        {"h264 10-bit without tags", "h264-10.mov", with(h264, [](ClipSpec &s) { s.bitDepth = 10; }), "avc1", 30, true, false},
        {"hevc 10-bit SDR", "hevc-10.mov", with(hevc, [](ClipSpec &s) { s.bitDepth = 10; }), "hvc1", 30, true, false},
        {"hevc HLG", "hlg.mov", ClipSpec::hlg10(VideoCodec::Hevc), "hvc1", 30, true, true},
        {"h264 HLG", "hlg264.mov", ClipSpec::hlg10(VideoCodec::H264), "avc1", 30, true, true},
        {"PQ with mastering display and content light", "hdr10.mov", ClipSpec::hdr10(), "hvc1", 30, true, true},
        {"8-bit SDR tags with a mastering display box", "mdcv.mov", masteringOnly, "hvc1", 30, false, true},
        {"8-bit SDR tags with mastering display SEI in hvcC", "sei.mov",
         with(masteringOnly, [](ClipSpec &s) { s.hdrCarriage = fixtures::HdrCarriage::Stream; }), "hvc1", 30, false, true},
        // Sizes the reader leaves to the decoder, and depths the sample description's field
        // does not tell.
        {"mpeg-4 part 2 with aac", "camera.mov",
         with(h264, [](ClipSpec &s) { s.codec = VideoCodec::Mpeg4Part2; s.width = 176; s.height = 144; s.sound = {aacAt(0)}; }),
         "mp4v", 30, false, false},
        {"h.263 with amr", "phone-amr.3gp",
         with(h264, [](ClipSpec &s) {
             // Baseline H.263 allows just a few fixed picture sizes, 176x144 among them, and
             // narrowband AMR is sampled at 8 kHz, so this row can't keep the default size and
             // sound.
             s.codec = VideoCodec::H263;
             s.width = 176;
             s.height = 144;
             s.frameRate = {15, 1};
             s.sound = {fixtures::SoundTrack{fixtures::SoundCodec::AmrNb, 8000, 1}};
         }),
         "s263", 15, false, false},
        {"8-bit mpeg-4 part 2 whose depth field says 32", "deep.mov",
         with(h264, [](ClipSpec &s) { s.codec = VideoCodec::Mpeg4Part2; s.width = 176; s.height = 144; s.sampleDescriptionDepth = 32; }),
         "mp4v", 30, false, false},
        {"10-bit prores 422 hq", "master.mov", with(h264, [](ClipSpec &s) { s.codec = VideoCodec::ProRes; s.bitDepth = 10; }),
         "apch", 30, true, false},
        {"hevc HLG tagged only in the parameter sets", "hlg-vui.mp4",
         with(ClipSpec::hlg10(VideoCodec::Hevc), [](ClipSpec &s) { s.colourInContainer = false; }), "hvc1", 30, true, true},
        {"h264 PQ tagged only in the parameter sets", "pq-vui.mov",
         with(ClipSpec::hlg10(VideoCodec::H264), [](ClipSpec &s) {
             // Starts from the HLG spec for its 10-bit H.264 setup, then swaps the colour tags to
             // PQ. With the tags kept out of the container, the probe has to find the transfer in
             // the parameter sets to report HDR.
             s.colour = fixtures::ColourTags::bt2020Pq();
             s.colourInContainer = false;
         }),
         "avc1", 30, true, true},
    };
}

class VideoProbeClips : public MediaTest {};

// All rows run inside one test, so they share one temporary folder and one watchdog period. The
// file names in the table must therefore differ, and a long list of slow encodes counts against
// the same 120 seconds.
TEST_F(VideoProbeClips, MeasuresGeneratedClips)
{
    for (const ClipCase &c : clipCases()) {
        SCOPED_TRACE(c.name);
        const QString file = clip(QString::fromLatin1(c.file), c.spec);
        const ProbeResult result = VideoProbe::probeSync(file);
        // The facts are read through *result below, so a failed probe has to stop here. That also
        // ends the loop: rows after the failing one are not run.
        ASSERT_TRUE(result.hasValue()) << result.error().errorDescription().toStdString();
        const VideoFacts &f = *result;

        EXPECT_EQ(f.videoCodec, QLatin1String(c.codec));
        EXPECT_EQ(f.width, c.spec.width); // stored size, before turning
        EXPECT_EQ(f.height, c.spec.height);
        EXPECT_EQ(f.rotation, c.spec.rotation);
        // Tight enough to tell 60000/1001, about 59.940, from a plain 60.
        EXPECT_NEAR(f.fps, c.fps, 1e-3);
        EXPECT_NEAR(f.duration, c.spec.seconds, 0.07); // the last frame may run past the asked length
        EXPECT_EQ(f.audioTrackCount, static_cast<qint64>(c.spec.sound.size()));
        EXPECT_EQ(f.isTenBit, c.tenBit);
        EXPECT_EQ(f.isHDR, c.hdr);
        EXPECT_EQ(f.fileBytes, QFileInfo(file).size());

        // Track rates account for the file: together no more than its bytes, and all but a header.
        EXPECT_GT(f.videoBitrate, 0);
        // Rates are in bits per second, so rate times duration over 8 gives bytes.
        const double trackBytes = (f.videoBitrate + f.audioBitrate) * f.duration / 8;
        EXPECT_LE(trackBytes, f.fileBytes * 1.02);
        // The fixed 4096 bytes leave room for headers, which weigh most in a small clip. For a
        // file of 100,000 bytes the tracks must account for at least 90,000 - 4,096 = 85,904 bytes
        // and, by the check above, at most 102,000.
        EXPECT_GE(trackBytes, f.fileBytes * 0.9 - 4096);
        if (c.audioRate > 0) {
            // Encoders miss their target rate a little, so 15% is allowed: a track set to 128,000
            // may measure from 108,800 to 147,200.
            EXPECT_NEAR(f.audioBitrate, c.audioRate, c.audioRate * 0.15);
        } else {
            // Works both ways: a clip with sound must show a rate above 0, and a silent one must
            // not.
            EXPECT_EQ(f.audioBitrate > 0, !c.spec.sound.empty());
        }
    }
}

TEST_F(VideoProbeClips, AsyncAndAssetFormsAgreeWithTheSyncProbe)
{
    // The outer braces are the list and the inner ones a default SoundTrack, so the clip has one
    // sound track, not none.
    const QString file = clip(QStringLiteral("a.mov"), with(ClipSpec(), [](ClipSpec &s) { s.sound = {{}}; }));
    const ProbeResult sync = VideoProbe::probeSync(file);
    ASSERT_TRUE(sync.hasValue());

    const ProbeResult async = kbl::testing::await(VideoProbe::probe(file));
    ASSERT_TRUE(async.hasValue());
    EXPECT_EQ(*async, *sync);

    // The asset form stores the size it is given, whatever the file holds.
    auto asset = std::make_shared<const media::MediaFile>(media::MediaFile::open(file));
    // The size is deliberately not the real one, so it can be told from a size read off the disk.
    const ProbeResult fromAsset = kbl::testing::await(VideoProbe::probe(asset, 12345));
    ASSERT_TRUE(fromAsset.hasValue());
    // Everything but the size must match, the video bit rate included. A rate worked out from the
    // file size would change with the 12345, so this also shows that the track's own rate was
    // used.
    VideoFacts expected = *sync;
    expected.fileBytes = 12345;
    EXPECT_EQ(*fromAsset, expected);

    // A failure to open arrives as an error inside the awaited result, in the same form as the
    // synchronous call gives.
    const ProbeResult missing = kbl::testing::await(VideoProbe::probe(QStringLiteral("/nonexistent/clip.mov")));
    ASSERT_FALSE(missing.hasValue());
    EXPECT_EQ(missing.error().errorDescription(), QStringLiteral("it can't be opened (the file doesn't exist)"));
}

TEST_F(VideoProbeClips, SoundWithoutPictureHasNoPictureTrack)
{
    // Relabel the picture track's handler and sample entry: the file holds sound and an unknown
    // track only.
    QByteArray bytes = readAll(clip(QStringLiteral("src.mov"), with(ClipSpec(), [](ClipSpec &s) { s.sound = {{}}; })));
    for (const char *label : {"mhlrvide", "avc1"}) {
        // Searching for "mhlrvide" rather than "vide" ties the match to the handler and not to
        // some other use of those letters.
        const qsizetype at = bytes.indexOf(label);
        // A miss gives -1, which for the first label would turn into offset 3 below and overwrite
        // the start of the file.
        ASSERT_GE(at, 0) << label;
        // Replaces the last four bytes of the label: for "mhlrvide" found at 1000 that is 1004 to
        // 1007, and for "avc1" the whole label. The length stays the same, so box sizes and sample
        // offsets still hold.
        bytes.replace(at + qsizetype(std::strlen(label)) - 4, 4, "zzzz");
    }
    const QString file = writeBytes(QStringLiteral("sound-only.mov"), bytes);

    const ProbeResult result = VideoProbe::probeSync(file);
    ASSERT_FALSE(result.hasValue());
    // The kind of error is checked apart from its text, since a file that merely failed to open
    // would also have no value.
    EXPECT_TRUE(result.error().isNoVideoTrack());
    EXPECT_EQ(result.error().errorDescription(), QStringLiteral("it has no picture track"));
}

// ---- Facts from loaded properties ------------------------------------------------------------

VideoProbe::LoadedProperties loaded(const std::function<void(VideoProbe::LoadedProperties &)> &change)
{
    // A plain 10 second, 1920x1080, 30 frames/s H.264 video at 8 Mbit/s. The change runs last, so
    // a test can override any of these values or reset the format description altogether.
    VideoProbe::LoadedProperties p;
    p.duration = 10.0;
    p.naturalWidth = 1920;
    p.naturalHeight = 1080;
    media::VideoFormatDescription d;
    d.mediaSubtype = 0x61766331; // avc1
    d.width = 1920;
    d.height = 1080;
    p.formatDescription = d;
    p.nominalFrameRate = 30;
    p.estimatedDataRate = 8'000'000;
    change(p);
    return p;
}

// The order is a finite nominal rate above 0, then one over a usable minimum frame duration, then
// 30. Zero and not-a-number count as unusable in both places, so no division by zero or NaN
// reaches the facts.
TEST(VideoProbeFacts, FrameRateFallbacks)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *name;
        double nominal;
        std::optional<double> minFrameDuration;
        double fps;
    } cases[] = {
        {"nominal rate kept", 59.94, 1.0 / 30, 59.94},
        {"no nominal rate: one over the minimum frame duration", 0, 1.0 / 24, 24},
        {"no nominal rate and no usable minimum frame duration", 0, std::nullopt, 30},
        {"zero minimum frame duration", 0, 0.0, 30},
        {"negative nominal rate", -5, 1.0 / 30, 30},
        {"not-a-number nominal rate", nan, std::nullopt, 30},
        {"not-a-number minimum frame duration", 0, nan, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both inputs are overwritten in each row, so the 30 that loaded() sets as the nominal
        // rate can't hide a missing fallback.
        const VideoFacts f = VideoProbe::facts(loaded([&](auto &p) {
            p.nominalFrameRate = c.nominal;
            p.minFrameDuration = c.minFrameDuration;
        }), 0);
        EXPECT_DOUBLE_EQ(f.fps, c.fps);
    }
}

// Without an estimated rate, the video gets the file's average less its sound: 10,000,000 bytes *
// 8 / 10 s = 8,000,000, less 128,000 leaves 7,872,000. The result stops at 0: 1,000 bytes over 10
// s is 800 bit/s, far below the sound. The fallback needs a finite duration and a file size.
TEST(VideoProbeFacts, VideoBitrateFallsBackToTheFileAverageLessTheSound)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char *name;
        double estimated;
        std::optional<double> duration;
        qint64 fileBytes;
        std::vector<double> audio;
        double videoBitrate;
        // The expected duration; the underscore keeps it apart from the input of the same name. An
        // absent or infinite input is reported as 0.
        double duration_;
    } cases[] = {
        {"estimated rate kept", 5'000'000, 10.0, 10'000'000, {128'000}, 5'000'000, 10},
        {"10,000,000 bytes over 10 s less 128 kbit/s of sound", 0, 10.0, 10'000'000, {128'000}, 7'872'000, 10},
        {"sound rates add up in order", 0, 10.0, 10'000'000, {64'000, 64'000}, 7'872'000, 10},
        {"sound above the file's average", 0, 10.0, 1'000, {128'000}, 0, 10},
        {"duration not numeric: estimated rate kept however large the file", 0, std::nullopt, 1'000'000'000, {}, 0, 0},
        {"infinite duration counts as 0", 0, inf, 1'000'000'000, {}, 0, 0},
        {"no file size", 0, 10.0, 0, {}, 0, 10},
        {"failed sound rates count as 0", 0, 10.0, 10'000'000, {-1, std::nan("")}, 8'000'000, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const VideoFacts f = VideoProbe::facts(loaded([&](auto &p) {
            p.estimatedDataRate = c.estimated;
            p.duration = c.duration;
            p.audioDataRates = c.audio;
        }), c.fileBytes);
        EXPECT_DOUBLE_EQ(f.videoBitrate, c.videoBitrate);
        EXPECT_DOUBLE_EQ(f.duration, c.duration_);
        // A track whose rate failed to load still counts as a track: the rates -1 and NaN add
        // nothing to the sum but give a count of 2.
        EXPECT_EQ(f.audioTrackCount, static_cast<qint64>(c.audio.size()));
        EXPECT_EQ(f.fileBytes, c.fileBytes);
    }
}

TEST(VideoProbeFacts, SizeCodecAndFlagsFromTheFormatDescription)
{
    // Dimension width 0: both sides from the rounded natural size.
    VideoFacts f = VideoProbe::facts(loaded([](auto &p) {
        // The halves show the rounding: 1919.5 goes up to 1920 and 1080.4 down to 1080.
        p.naturalWidth = 1919.5;
        p.naturalHeight = 1080.4;
        p.formatDescription->width = 0;
        // A plausible height that must be ignored, because the width decides for both sides.
        p.formatDescription->height = 720;
    }), 0);
    EXPECT_EQ(f.width, 1920);
    EXPECT_EQ(f.height, 1080);

    // A usable dimension width keeps the height as it is, even 0.
    f = VideoProbe::facts(loaded([](auto &p) { p.formatDescription->height = 0; }), 0);
    EXPECT_EQ(f.width, 1920);
    EXPECT_EQ(f.height, 0);

    // No format description: natural size, "????", HDR from the characteristic alone, never 10-bit.
    f = VideoProbe::facts(loaded([](auto &p) {
        p.formatDescription.reset();
        // Each natural side is judged by itself: the width that is not a number becomes 0 while
        // the height stays 1080.
        p.naturalWidth = std::nan("");
        p.containsHDRVideo = true;
    }), 0);
    EXPECT_EQ(f.width, 0);
    EXPECT_EQ(f.height, 1080);
    EXPECT_EQ(f.videoCodec, QStringLiteral("????"));
    EXPECT_TRUE(f.isHDR);
    EXPECT_FALSE(f.isTenBit);

    // The HLG transfer alone marks a video both 10-bit and HDR.
    f = VideoProbe::facts(loaded([](auto &p) { p.formatDescription->colour.transfer = AVCOL_TRC_ARIB_STD_B67; }), 0);
    EXPECT_TRUE(f.isTenBit);
    EXPECT_TRUE(f.isHDR);
    f = VideoProbe::facts(loaded([](auto &p) { p.formatDescription->colour.transfer = AVCOL_TRC_SMPTE2084; }), 0);
    EXPECT_TRUE(f.isTenBit);
    EXPECT_TRUE(f.isHDR);
    // The characteristic alone, this time with a format description present: it makes the video
    // HDR but says nothing about depth.
    f = VideoProbe::facts(loaded([](auto &p) { p.containsHDRVideo = true; }), 0);
    EXPECT_FALSE(f.isTenBit);
    EXPECT_TRUE(f.isHDR);
}

// ---- Four-character codes and rotation -------------------------------------------------------

TEST(VideoProbeCodes, FourCC)
{
    // Characters are taken from the most significant byte down: 0x68766331 is 68 'h', 76 'v', 63
    // 'c', 31 '1'. One byte of 0x80 or more spoils the whole code, not just its own character;
    // 0x7F is the highest byte that still passes.
    const struct {
        quint32 code;
        const char *text;
    } cases[] = {
        {0x68766331, "hvc1"}, {0x61766331, "avc1"}, {0x68657631, "hev1"}, {0x61703468, "ap4h"},
        {0x6D703476, "mp4v"}, {0x736F7774, "sowt"}, {0x80766331, "????"}, {0x68FF6331, "????"},
        {0x687663FF, "????"}, {0x7F7F7F7F, "\x7F\x7F\x7F\x7F"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VideoProbe::fourCC(c.code), QLatin1String(c.text)) << std::hex << c.code;
}

TEST(VideoProbeCodes, RotationDegrees)
{
    // Fills in just a and b, the two values the angle is taken from; the mirror row below shows
    // that c and d have no say.
    auto at = [](double degrees, double scale = 1.0) {
        const double r = degrees * std::numbers::pi / 180.0;
        return media::AffineTransform{scale * std::cos(r), scale * std::sin(r), 0, 0, 0, 0};
    };
    // Angles go to the nearest quarter turn, with halves rounded up, and 360 wraps to 0: 315 / 90
    // = 3.5 becomes 4 turns, which is 0. For -135 the quotient is -1.5, which must become -1, or
    // 270; rounding halves away from zero would give -2, or 180.
    const struct {
        const char *name;
        media::AffineTransform transform;
        int degrees;
    } cases[] = {
        {"(1, 0)", {1, 0, 0, 1, 0, 0}, 0},
        {"(0, 1)", {0, 1, -1, 0, 0, 0}, 90},
        {"(-1, 0)", {-1, 0, 0, -1, 0, 0}, 180},
        {"(0, -1)", {0, -1, 1, 0, 0, 0}, 270},
        {"45 degrees rounds up", at(45), 90},
        {"44 degrees", at(44), 0},
        {"315 degrees", at(315), 0},
        {"-135 degrees", at(-135), 270},
        {"scaled and translated", {0, 2.5, -2.5, 0, 1080, 0}, 90},
        {"mirror uses a and b only", {-1, 0, 0, 1, 0, 0}, 180},
        {"zero matrix", {0, 0, 0, 0, 0, 0}, 0},
        {"not a number", {std::nan(""), 1, 0, 0, 0, 0}, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VideoProbe::rotationDegrees(c.transform), c.degrees) << c.name;
}

} // namespace
