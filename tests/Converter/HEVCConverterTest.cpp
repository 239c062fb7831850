// Real conversions of tiny generated clips with libx265: what the new file holds, how the lanes
// behave under pause, cancel and pacing, and how the source is protected.

#include "../support/FullDisk.h"
#include "Converter/HEVCConverter.h"
#include "MediaFixtures.h"
#include "MediaInspection.h"
#include "Metadata/MetadataCopier.h"
#include "Metadata/MovieAtoms.h"
#include "Metadata/QuickTimeMetadata.h"
#include "Probe/VideoProbe.h"
#include "Verifier/Verifier.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <ostream>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utime.h>

namespace {

using namespace kbl;
using namespace kbl::fixtures;
using kbl::testing::FileFacts;
using kbl::testing::inspect;
using kbl::testing::StreamFacts;
using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the system time during a test cannot bend the measured
// spans.
double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// An unreadable file gives an empty digest, and two of those would compare equal. A caller that
// relies on "unchanged" should first make sure the digest isn't empty.
QByteArray digest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

// Progress values as they arrive, from whichever thread, with the time each came (counted from
// the log's making).
class ProgressLog {
public:
    struct Report {
        double at; // seconds
        double fraction;
    };
    // The returned function keeps a pointer to this log, so the log must outlive the conversion.
    // The report is stored first and the lock released before the extra function runs: that
    // function, and threads it starts, can then read the log without a deadlock and will find at
    // least this one report.
    HEVCConverter::Progress callback(std::function<void(double)> also = {})
    {
        return [this, also](double value) {
            {
                std::lock_guard lock(m_lock);
                // The time is taken while the lock is held, so the stored times never go
                // backwards, even with reports from several threads.
                m_reports.push_back({now(), value});
            }
            if (also)
                also(value);
        };
    }
    std::vector<Report> reports() const
    {
        // Returns a copy, so the caller can walk through it while lanes go on reporting.
        std::lock_guard lock(m_lock);
        return m_reports;
    }
    std::vector<double> values() const
    {
        // Leaves the locking to reports(). Taking the lock here as well would lock a non-recursive
        // mutex twice on one thread.
        std::vector<double> values;
        for (const Report &r : reports())
            values.push_back(r.fraction);
        return values;
    }
    std::size_t count() const
    {
        std::lock_guard lock(m_lock);
        return m_reports.size();
    }
    double now() const { return secondsSince(m_start); }

private:
    // Starts when the log is made, which is before the conversion starts. Reported times are
    // therefore slightly late rather than early, which suits tests that check lower bounds.
    const Clock::time_point m_start = Clock::now();
    mutable std::mutex m_lock;
    std::vector<Report> m_reports;
};

class ConverterTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a usable folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    QString source(const QString &name, const ClipSpec &spec)
    {
        // The path is returned even if the clip could not be made. The function returns a value,
        // so it cannot use an ASSERT and records the failure instead.
        const QString file = path(name);
        if (const auto error = makeClip(file, spec))
            ADD_FAILURE() << error->toStdString();
        return file;
    }

    // The job as the item processor builds it: probed facts, container from the extension.
    ConversionJob job(const QString &sourcePath, const QString &outputExtension = QStringLiteral("mp4"))
    {
        ConversionJob j;
        j.source = sourcePath;
        // The name is built from the extension the container choice gives back, so asking for
        // "3gp" yields "out.mp4". The name is the same on each call: a test that converts more
        // than once in its folder must set its own output or remove the old one, because a taken
        // name is refused.
        const OutputFileType type = ConversionJob::fileTypeForExtension(outputExtension);
        j.output = path(QStringLiteral("out.") + type.extension);
        j.fileType = type.type;
        const ProbeResult probed = VideoProbe::probeSync(sourcePath);
        if (probed)
            j.facts = *probed;
        else
            ADD_FAILURE() << "probe failed";
        j.settings = ConversionSettings::defaults();
        return j;
    }

    static ConversionResult convert(HEVCConverter &converter, HEVCConverter::Progress progress = {})
    {
        // An optional lets the coroutine fill in the result without a placeholder for it first.
        std::optional<ConversionResult> result;
        // Runs an event loop until the conversion has ended. The lambda's captures are references
        // and the lambda itself is a temporary, which works because waitFor blocks within this one
        // expression. Returning earlier would leave the coroutine with dead references.
        QCoro::waitFor([&]() -> QCoro::Task<> { result = co_await converter.run(std::move(progress)); }());
        return *result;
    }

    static ConversionResult convert(const ConversionJob &job, HEVCConverter::Progress progress = {})
    {
        // For tests that need no handle on the converter. Those that pause or cancel make their
        // own and use the other overload.
        HEVCConverter converter(job);
        return convert(converter, std::move(progress));
    }

    QTemporaryDir m_dir;
};

// The first picture stream of a file, copied out of its facts.
std::optional<StreamFacts> pictureOf(const QString &path)
{
    // The pointer found below points into these facts, which end with the function. That is why
    // the stream is returned by value.
    const FileFacts facts = inspect(path);
    const StreamFacts *video = facts.first(AVMEDIA_TYPE_VIDEO);
    return video ? std::optional<StreamFacts>(*video) : std::nullopt;
}

std::string describe(const ConversionResult &result)
{
    return result ? std::string("ok") : result.error().errorDescription().toStdString();
}

// ---- What the new file holds -------------------------------------------------------------------

struct ContainerCase {
    // The brand is compared in full with its four characters, so "qt" needs two trailing spaces
    // and "M4V" one.
    const char *name;
    VideoCodec codec;
    const char *sourceFile;
    const char *outputExtension;
    const char *brand;
};

void PrintTo(const ContainerCase &c, std::ostream *os) { *os << c.name; }

class ConverterContainers : public ConverterTest, public ::testing::WithParamInterface<ContainerCase> {};

TEST_P(ConverterContainers, WritesHevcWithEveryFrame)
{
    const ContainerCase &c = GetParam();
    // Small and short, because libx265 really encodes each of these clips. The sound track is
    // there to show that AAC is copied along.
    ClipSpec spec = ClipSpec::sdr709(c.codec);
    spec.width = 160;
    spec.height = 90;
    spec.seconds = 1.5;
    spec.sound = {SoundTrack{}};
    const ConversionJob j = job(source(QString::fromLatin1(c.sourceFile), spec), QString::fromLatin1(c.outputExtension));
    const ConversionResult result = convert(j);
    ASSERT_TRUE(result.hasValue()) << describe(result);

    const FileFacts in = inspect(j.source);
    const FileFacts out = inspect(j.output);
    ASSERT_EQ(out.error, "");
    EXPECT_EQ(out.brand, c.brand);
    EXPECT_FALSE(out.encoderTag);
    const StreamFacts *video = out.first(AVMEDIA_TYPE_VIDEO);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->codec, AV_CODEC_ID_HEVC);
    // With this tag the parameter sets sit in the sample description, and not only among the
    // samples.
    EXPECT_EQ(video->tag, MKTAG('h', 'v', 'c', '1'));
    EXPECT_EQ(video->width, 160);
    EXPECT_EQ(video->height, 90);
    // The profile and pixel format come from decoding the stream, so they show what was really
    // encoded and not just what the container claims.
    EXPECT_EQ(video->decodedProfile, FF_PROFILE_HEVC_MAIN);
    EXPECT_EQ(video->decodedFormat, AV_PIX_FMT_YUV420P);
    // No frame lost at the end (encoder look-ahead flushed), none added.
    const StreamFacts *inVideo = in.first(AVMEDIA_TYPE_VIDEO);
    EXPECT_EQ(video->pts.size(), inVideo->pts.size());
    EXPECT_NEAR(video->trackSeconds, inVideo->trackSeconds, 0.001);
    EXPECT_EQ(out.all(AVMEDIA_TYPE_AUDIO).size(), 1u);

    EXPECT_EQ(result->outputBytes, QFileInfo(j.output).size());
    EXPECT_EQ(result->targetBitrate, BitratePlanner::targetBitrate(j.facts, j.settings));
    EXPECT_TRUE(result->audioPassthrough);
    EXPECT_EQ(result->encoder, QStringLiteral("libx265"));
    EXPECT_GT(result->seconds, 0);
    // Speed is the length of the clip over the time taken: 1.5 s made in 0.5 s is 3. The tolerance
    // grows with the speed, so it stays at one part in a million on fast machines too.
    EXPECT_NEAR(result->speed, j.facts.duration / result->seconds, 1e-6 * result->speed);
}

// The m4v row starts from HEVC: a source already in that codec still goes through the encoder and
// comes out as HEVC.
INSTANTIATE_TEST_SUITE_P(Cases, ConverterContainers,
                         ::testing::Values(ContainerCase{"mov", VideoCodec::H264, "in.mov", "mov", "qt  "},
                                           ContainerCase{"mp4", VideoCodec::H264, "in.mp4", "mp4", "isom"},
                                           ContainerCase{"m4v", VideoCodec::Hevc, "in.m4v", "m4v", "M4V "}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ConverterTest, ShrinksAndKeepsTheDisplayMatrix)
{
    struct Case {
        const char *name;
        int width, height, rotation;
        bool shrink;
        int outWidth, outHeight;
    };
    // The limit applies to the stored picture, before it is turned: a height of 1200 comes down to
    // 1080, and 1920 x 1080 / 1200 gives a width of 1728.
    const Case cases[] = {
        {"turned, same size", 160, 90, 270, false, 160, 90},
        {"turned and shrunk", 1920, 1200, 90, true, 1728, 1080},
    };
    for (const Case &c : cases) {
        ClipSpec spec = ClipSpec::sdr709();
        spec.width = c.width;
        spec.height = c.height;
        spec.rotation = c.rotation;
        spec.seconds = 0.2;
        spec.frameRate = {10, 1};
        ConversionJob j = job(source(QStringLiteral("turned.mov"), spec), QStringLiteral("mov"));
        // The outputs differ by width, since both rows share one folder and the second conversion
        // would be refused if the first one's file held its name.
        j.output = path(QStringLiteral("new-%1.mov").arg(c.outWidth));
        j.settings.shrink4K = c.shrink;
        const ConversionResult result = convert(j);
        ASSERT_TRUE(result.hasValue()) << c.name << ": " << describe(result);
        const std::optional<StreamFacts> in = pictureOf(j.source);
        const std::optional<StreamFacts> out = pictureOf(j.output);
        ASSERT_TRUE(in && out && in->displayMatrix && out->displayMatrix) << c.name;
        EXPECT_EQ(out->width, c.outWidth) << c.name;
        EXPECT_EQ(out->height, c.outHeight) << c.name;
        const auto &m = *in->displayMatrix;
        const auto &n = *out->displayMatrix;
        // Entries 6 and 7 are the shift that brings the turned picture back into view, so they
        // must shrink with it, here by 1728 / 1920 = 0.9. The other entries hold the turn itself
        // and stay exactly the same. An unscaled shift would push the smaller picture out of
        // place.
        const double scale = double(c.outWidth) / c.width;
        for (const int i : {0, 1, 2, 3, 4, 5, 8})
            EXPECT_EQ(n[i], m[i]) << c.name << " entry " << i;
        EXPECT_NEAR(n[6], m[6] * scale, 1) << c.name;
        EXPECT_NEAR(n[7], m[7] * scale, 1) << c.name;
        EXPECT_EQ(media::rotationDegrees(media::AffineTransform::fromDisplayMatrix(n.data())), c.rotation) << c.name;
    }
}

TEST_F(ConverterTest, TenBitHlgKeepsMain10DepthAndColourTags)
{
    ClipSpec spec = ClipSpec::hlg10();
    spec.seconds = 0.5;
    const ConversionJob j = job(source(QStringLiteral("hlg.mov"), spec), QStringLiteral("mov"));
    // Checks the fixture first. If the probe saw neither flag, the job would be planned as 8-bit
    // and the checks below would fail for a misleading reason.
    ASSERT_TRUE(j.facts.isTenBit || j.facts.isHDR);
    const ConversionResult result = convert(j);
    ASSERT_TRUE(result.hasValue()) << describe(result);
    const std::optional<StreamFacts> out = pictureOf(j.output);
    ASSERT_TRUE(out);
    // Profile and sample format are checked separately, since a stream marked Main 10 must also
    // decode to ten-bit pixels.
    EXPECT_EQ(out->decodedProfile, FF_PROFILE_HEVC_MAIN_10);
    EXPECT_EQ(out->decodedFormat, AV_PIX_FMT_YUV420P10LE);
    EXPECT_EQ(out->primaries, AVCOL_PRI_BT2020);
    EXPECT_EQ(out->transfer, AVCOL_TRC_ARIB_STD_B67);
    EXPECT_EQ(out->matrix, AVCOL_SPC_BT2020_NCL);
    EXPECT_EQ(out->decodedRange, AVCOL_RANGE_MPEG);
    EXPECT_FALSE(out->doviConfig);
}

TEST_F(ConverterTest, Hdr10StaticMetadataReachesContainerAndStream)
{
    ClipSpec spec = ClipSpec::hdr10();
    spec.seconds = 0.5;
    const ConversionJob j = job(source(QStringLiteral("pq.mp4"), spec));
    const ConversionResult result = convert(j);
    ASSERT_TRUE(result.hasValue()) << describe(result);
    const std::optional<StreamFacts> out = pictureOf(j.output);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->transfer, AVCOL_TRC_SMPTE2084);
    ASSERT_TRUE(out->mastering);
    ASSERT_TRUE(out->contentLight);
    // A default-made value serves as the reference for what the HDR10 clip carries.
    const MasteringDisplay want;
    // The fixture counts chromaticity in steps of 0.00002 and luminance in steps of 0.0001, while
    // FFmpeg gives fractions. A stored 34000 thus has to read as 0.68.
    EXPECT_NEAR(av_q2d(out->mastering->display_primaries[0][0]), want.red.x * 0.00002, 1e-5);
    EXPECT_NEAR(av_q2d(out->mastering->display_primaries[1][1]), want.green.y * 0.00002, 1e-5);
    EXPECT_NEAR(av_q2d(out->mastering->white_point[0]), want.white.x * 0.00002, 1e-5);
    EXPECT_NEAR(av_q2d(out->mastering->max_luminance), want.maxLuminance * 0.0001, 1e-3);
    EXPECT_EQ(out->contentLight->MaxCLL, 1000u);
    EXPECT_EQ(out->contentLight->MaxFALL, 400u);
    // The values above are in the container's facts, and these two flags show that the encoded
    // stream repeats them. Both matter because a player may read either place.
    EXPECT_TRUE(out->seiMastering);
    EXPECT_TRUE(out->seiContentLight);
    EXPECT_FALSE(out->doviConfig);
}

// Phone SDR colour as it comes, full range or not, in the container or only in the stream: the new
// file describes its colours as the source does, in the stream and in its colr box (QuickTime's
// nclc box has no room for the range), and its pixels keep their levels.
TEST_F(ConverterTest, SdrColourIsKeptAsTheSourceDescribesIt)
{
    // The four texts are what ffprobe reports for the finished file, while the last two fields
    // concern the container's own box. The two can differ: in the mov row ffprobe still says "pc"
    // although the box leaves the range unspecified.
    struct Case {
        const char *name;
        const char *sourceFile;
        ClipSpec spec;
        const char *outputExtension;
        QString range, primaries, transfer, matrix; // as ffprobe names them
        AVColorRange boxRange;
        std::optional<AVColorPrimaries> primariesWritten = std::nullopt; // none: the source's
    };
    // The same full-range clip with nothing said in the container, so the tags can come only from
    // the stream's own parameters.
    const ClipSpec vuiOnly = [] {
        ClipSpec s = ClipSpec::fullRange601();
        s.colourInContainer = false;
        return s;
    }();
    ClipSpec ntsc = ClipSpec::sdr709();
    ntsc.colour = {AVCOL_PRI_SMPTE170M, AVCOL_TRC_SMPTE170M, AVCOL_SPC_SMPTE170M, AVCOL_RANGE_MPEG};
    // The encoder has no value for these primaries, so this row expects a different one in the
    // result. Transfer and matrix have to stay as they were, which shows that only the missing
    // value is replaced.
    ClipSpec ebu = ClipSpec::sdr709();
    ebu.colour = {AVCOL_PRI_EBU3213, AVCOL_TRC_SMPTE170M, AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG};
    const Case cases[] = {
        {"full-range 601 h.264", "android.mp4", ClipSpec::fullRange601(), "mp4", "pc", "bt470bg", "smpte170m",
         "bt470bg", AVCOL_RANGE_JPEG},
        {"full-range 601 h.264 into mov", "android.mov", ClipSpec::fullRange601(), "mov", "pc", "bt470bg", "smpte170m",
         "bt470bg", AVCOL_RANGE_UNSPECIFIED},
        {"full-range 709 hevc", "phone.mp4", ClipSpec::fullRange709(), "mp4", "pc", "bt709", "bt709", "bt709",
         AVCOL_RANGE_JPEG},
        {"full-range 601 only in the stream", "vui.mp4", vuiOnly, "mp4", "pc", "bt470bg", "smpte170m", "bt470bg",
         AVCOL_RANGE_JPEG},
        {"video-range smpte170m", "ntsc.mp4", ntsc, "mp4", "tv", "smpte170m", "smpte170m", "smpte170m",
         AVCOL_RANGE_MPEG},
        {"ebu 3213 primaries, which libx265 lacks, as the nearest", "ebu.mp4", ebu, "mp4", "tv", "smpte170m",
         "smpte170m", "bt470bg", AVCOL_RANGE_MPEG, AVCOL_PRI_SMPTE170M},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConversionJob j = job(source(QString::fromLatin1(c.sourceFile), c.spec), QString::fromLatin1(c.outputExtension));
        j.output = path(QStringLiteral("new-") + QString::fromLatin1(c.sourceFile));
        const ConversionResult result = convert(j);
        ASSERT_TRUE(result.hasValue()) << describe(result);

        const kbl::testing::ProbedFile probed = kbl::testing::ffprobe(j.output);
        ASSERT_EQ(probed.error, "");
        EXPECT_EQ(probed.video("color_range"), c.range);
        EXPECT_EQ(probed.video("color_primaries"), c.primaries);
        EXPECT_EQ(probed.video("color_transfer"), c.transfer);
        EXPECT_EQ(probed.video("color_space"), c.matrix);

        const std::optional<StreamFacts> in = pictureOf(j.source);
        const std::optional<StreamFacts> out = pictureOf(j.output);
        ASSERT_TRUE(in && out);
        // Falls back to the source's primaries in every row that names no substitute.
        EXPECT_EQ(out->primaries, c.primariesWritten.value_or(c.spec.colour.primaries)); // the colr box
        EXPECT_EQ(out->transfer, c.spec.colour.transfer);
        EXPECT_EQ(out->matrix, c.spec.colour.matrix);
        EXPECT_EQ(out->range, c.boxRange);
        EXPECT_EQ(out->decodedRange, c.spec.colour.range);
        // Levels narrowed to video range would move the darkest and lightest by 10 steps and more.
        EXPECT_NEAR(out->lumaLow, in->lumaLow, 3);
        EXPECT_NEAR(out->lumaHigh, in->lumaHigh, 3);

        const VerificationOutcome outcome = Verifier::evaluate(Verifier::expectationSync(j.source, j.facts, false),
                                                               Verifier::measureSync(j.output));
        // The streamed reason is evaluated only when the check fails, and then the pointer isn't
        // null. On success nothing is dereferenced.
        EXPECT_EQ(outcome.as<VerificationOutcome::Failed>(), nullptr)
            << outcome.as<VerificationOutcome::Failed>()->reason.toStdString();
    }
}

TEST_F(ConverterTest, VariableFrameTimingSurvives)
{
    ClipSpec spec = ClipSpec::sdr709();
    // In units of 1/600 s the frames last 25, 41.7, 33.3, 66.7 and 16.7 ms, about 36.7 ms on
    // average. A file written at an even rate would put the second frame some 12 ms off, far
    // beyond the tolerance of 0.1 ms.
    spec.frameDurations = {15, 25, 20, 40, 10};
    spec.timeBase = {1, 600};
    spec.seconds = 2.0;
    const ConversionJob j = job(source(QStringLiteral("vfr.mov"), spec), QStringLiteral("mov"));
    const ConversionResult result = convert(j);
    ASSERT_TRUE(result.hasValue()) << describe(result);
    const FileFacts inFile = inspect(j.source);
    const FileFacts outFile = inspect(j.output);
    const StreamFacts *in = inFile.first(AVMEDIA_TYPE_VIDEO);
    const StreamFacts *out = outFile.first(AVMEDIA_TYPE_VIDEO);
    ASSERT_TRUE(in && out);
    ASSERT_EQ(out->pts.size(), in->pts.size());
    // Times are compared relative to the first frame, so a constant offset between the two files
    // doesn't count, while a shift of any single frame does.
    for (std::size_t i = 0; i < in->pts.size(); ++i)
        EXPECT_NEAR(out->pts[i] - out->pts[0], in->pts[i] - in->pts[0], 1e-4) << "frame " << i;
    // The last picture keeps its own length too.
    EXPECT_NEAR(outFile.seconds, inFile.seconds, 0.001);
}

// The check every new file must pass before its original may go.
TEST_F(ConverterTest, TheVerifierFindsNothingWrong)
{
    // Puts together what could disturb the check: ten-bit colour, a turned picture, uneven timing,
    // and two sound tracks of which the PCM one can't be copied into an mp4.
    ClipSpec spec = ClipSpec::hlg10(VideoCodec::H264);
    spec.rotation = 90;
    spec.frameDurations = {15, 25, 20};
    spec.seconds = 2.0;
    spec.sound = {SoundTrack{SoundCodec::Pcm, 44100, 1}, SoundTrack{}};
    const ConversionJob j = job(source(QStringLiteral("phone.mov"), spec));
    const ConversionResult result = convert(j);
    ASSERT_TRUE(result.hasValue()) << describe(result);
    const VerificationOutcome outcome = Verifier::evaluate(Verifier::expectationSync(j.source, j.facts, false),
                                                           Verifier::measureSync(j.output));
    if (const auto *failed = outcome.as<VerificationOutcome::Failed>())
        FAIL() << failed->reason.toStdString();
}

// Camera, phone and screen videos as they come: every picture fact the source states, in its
// container or only in its codec's own parameters, reaches the new file as ffprobe reads it, and
// the new file passes the check.
TEST_F(ConverterTest, RealVideosKeepEveryPictureFact)
{
    // The texts are compared with ffprobe's output as they stand. An untagged source expects empty
    // colours, so a tag made up during conversion fails the row.
    struct Case {
        const char *name;
        const char *sourceFile;
        ClipSpec spec;
        const char *outputExtension;
        QString size, sampleAspect, pixelFormat, profile;
        QString primaries, transfer, matrix; // empty: untagged
        QString sound;                       // codec of the first sound track; empty: none
    };
    // The edit runs last and can override any default set before it, so each row states just what
    // makes its clip special.
    auto clip = [](VideoCodec codec, int w, int h, auto edit) {
        ClipSpec spec;
        spec.codec = codec;
        spec.width = w;
        spec.height = h;
        spec.seconds = 1.0;
        spec.frameRate = {10, 1};
        edit(spec);
        return spec;
    };
    // The first sound codec is "aac" for the 3gp row because its AMR is re-encoded, "3gp" being
    // treated as MPEG-4. The ProRes row goes from 4:2:2 to 4:2:0 but keeps ten bits. In the last
    // row the depth field says 32 while the pixels are 8-bit, and the result must follow the
    // pixels.
    const Case cases[] = {
        {"mpeg-4 part 2 with aac", "old-camera.mov",
         clip(VideoCodec::Mpeg4Part2, 176, 144, [](ClipSpec &s) { s.sound = {SoundTrack{}}; }), "mov",
         "176x144", "1:1", "yuv420p", "Main", "", "", "", "aac"},
        {"h.263 with amr in 3gp", "phone.3gp",
         clip(VideoCodec::H263, 176, 144,
              [](ClipSpec &s) { s.sound = {SoundTrack{SoundCodec::AmrNb, 8000, 1}}; }),
         "3gp", "176x144", "1:1", "yuv420p", "Main", "", "", "", "aac"},
        {"anamorphic pixels", "anamorphic.mov",
         clip(VideoCodec::H264, 192, 144, [](ClipSpec &s) { s.sampleAspectRatio = {4, 3}; }), "mov", "192x144",
         "4:3", "yuv420p", "Main", "", "", "", ""},
        {"hlg only in the parameter sets", "hlg-vui.mov",
         clip(VideoCodec::Hevc, 160, 90, [](ClipSpec &s) {
             s.bitDepth = 10;
             s.colour = ColourTags::bt2020Hlg();
             s.colourInContainer = false;
         }),
         "mov", "160x90", "1:1", "yuv420p10le", "Main 10", "bt2020", "arib-std-b67", "bt2020nc", ""},
        {"pq only in the parameter sets", "pq-vui.mp4",
         clip(VideoCodec::Hevc, 160, 90, [](ClipSpec &s) {
             s.bitDepth = 10;
             s.colour = ColourTags::bt2020Pq();
             s.colourInContainer = false;
         }),
         "mp4", "160x90", "1:1", "yuv420p10le", "Main 10", "bt2020", "smpte2084", "bt2020nc", ""},
        {"phone colour only in the parameter sets", "pal-vui.mp4",
         clip(VideoCodec::H264, 160, 90, [](ClipSpec &s) {
             s.colour = {AVCOL_PRI_BT470BG, AVCOL_TRC_SMPTE170M, AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG};
             s.colourInContainer = false;
         }),
         "mp4", "160x90", "1:1", "yuv420p", "Main", "bt470bg", "smpte170m", "bt470bg", ""},
        {"10-bit prores 422 hq", "master.mov", clip(VideoCodec::ProRes, 160, 90, [](ClipSpec &s) { s.bitDepth = 10; }),
         "mov", "160x90", "1:1", "yuv420p10le", "Main 10", "", "", "", ""},
        {"8-bit mpeg-4 part 2 whose depth field says 32", "deep.mov",
         clip(VideoCodec::Mpeg4Part2, 176, 144, [](ClipSpec &s) { s.sampleDescriptionDepth = 32; }), "mov",
         "176x144", "1:1", "yuv420p", "Main", "", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConversionJob j = job(source(QString::fromLatin1(c.sourceFile), c.spec), QString::fromLatin1(c.outputExtension));
        // The output extension is appended to the full source name, as in "new-phone.3gp.3gp", so
        // names stay distinct in the shared folder whatever the pairing of source and output
        // types.
        j.output = path(QStringLiteral("new-") + QString::fromLatin1(c.sourceFile) + u'.' + QString::fromLatin1(c.outputExtension));
        const ConversionResult result = convert(j);
        ASSERT_TRUE(result.hasValue()) << describe(result);
        const kbl::testing::ProbedFile out = kbl::testing::ffprobe(j.output);
        ASSERT_EQ(out.error, "");
        EXPECT_EQ(out.video("codec_name"), u"hevc");
        EXPECT_EQ(out.video("width") + u'x' + out.video("height"), c.size);
        EXPECT_EQ(out.video("sample_aspect_ratio"), c.sampleAspect);
        EXPECT_EQ(out.video("pix_fmt"), c.pixelFormat);
        EXPECT_EQ(out.video("profile"), c.profile);
        EXPECT_EQ(out.video("color_primaries"), c.primaries);
        EXPECT_EQ(out.video("color_transfer"), c.transfer);
        EXPECT_EQ(out.video("color_space"), c.matrix);
        // A file without sound gives an empty object here and so an empty name, which matches the
        // rows that expect none.
        EXPECT_EQ(out.first("audio").value(u"codec_name").toString(), c.sound);

        const VerificationOutcome outcome = Verifier::evaluate(Verifier::expectationSync(j.source, j.facts, false),
                                                               Verifier::measureSync(j.output));
        EXPECT_EQ(outcome.as<VerificationOutcome::Failed>(), nullptr)
            << outcome.as<VerificationOutcome::Failed>()->reason.toStdString();
    }
}

// A second of 30 frames/s, then one frame a second, as screen recorders write when nothing moves.
ClipSpec sparseClip()
{
    // The durations add up as 30 x 20 / 600 = 1 s and 11 x 600 / 600 = 11 s, which is the 12 s
    // given as the length. The clip has 41 frames, a mean of about 3.4 a second. Two seconds at
    // that rate are 7 frames, which last 7 s in the still part, so a limit counted in frames alone
    // cannot keep key frames close enough.
    ClipSpec spec = ClipSpec::sdr709();
    spec.width = 320;
    spec.height = 180;
    spec.timeBase = {1, 600};
    spec.frameDurations.assign(30, 20);
    spec.frameDurations.insert(spec.frameDurations.end(), 11, 600);
    spec.seconds = 12.0;
    return spec;
}

TEST_F(ConverterTest, SparseVariableRateVideoGetsAKeyFrameEveryTwoSecondsAndPassesTheCheck)
{
    const ConversionJob j = job(source(QStringLiteral("sparse.mov"), sparseClip()), QStringLiteral("mov"));
    const ConversionResult result = convert(j);
    ASSERT_TRUE(result.hasValue()) << describe(result);
    const kbl::testing::ProbedFile out = kbl::testing::ffprobe(j.output);
    ASSERT_EQ(out.error, "");
    // Must come before front() and back(), which are undefined on an empty list.
    ASSERT_FALSE(out.keyFrameTimes.empty());
    EXPECT_EQ(out.keyFrameTimes.front(), 0.0);
    // Checks the gap between neighbours in time. The small allowance covers the rounding of times
    // printed as decimals.
    for (std::size_t i = 1; i < out.keyFrameTimes.size(); ++i)
        EXPECT_LE(out.keyFrameTimes[i] - out.keyFrameTimes[i - 1], BitratePlanner::keyframeInterval + 1e-6) << i;
    // The loop says nothing about the stretch after the last key frame. The last frame starts at
    // 11 s, so a key frame at 10 s or later closes that gap.
    EXPECT_GE(out.keyFrameTimes.back(), 10.0);

    const VerificationOutcome outcome = Verifier::evaluate(Verifier::expectationSync(j.source, j.facts, false),
                                                           Verifier::measureSync(j.output));
    EXPECT_EQ(outcome.as<VerificationOutcome::Failed>(), nullptr)
        << outcome.as<VerificationOutcome::Failed>()->reason.toStdString();
}

// ---- Sound -------------------------------------------------------------------------------------

// Older phones' 3GP and 3G2 files: H.263 with AMR-NB sound. The sound becomes AAC at its own 8 kHz,
// mono, at a bit rate that suits it, and plays exactly what the source's plays: from where it
// starts (also after the picture), as long, without the encoder's priming or padding.
TEST_F(ConverterTest, OldPhoneSoundPlaysAsTheSourceDoes)
{
    // A copy of the same clip whose sound begins 0.3 s after the picture, to show that the silence
    // in front is kept as a late start.
    ClipSpec late = ClipSpec::phone3gp();
    late.sound[0].start = 0.3;
    const struct {
        const char *name;
        const char *sourceFile;
        ClipSpec spec;
    } cases[] = {
        {"3gp", "phone.3gp", ClipSpec::phone3gp()},
        {"3g2 whose sound starts after the picture", "phone.3g2", late},
    };
    // An AAC frame holds 1024 samples, which at 8 kHz is 0.128 s. That is long enough for priming
    // or padding left in by mistake to show up clearly.
    constexpr double aacFrame = 1024.0 / 8000; // seconds
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ConversionJob j = job(source(QString::fromLatin1(c.sourceFile), c.spec));
        j.output = path(QStringLiteral("new-") + QString::fromLatin1(c.sourceFile) + QStringLiteral(".mp4"));
        const ConversionResult result = convert(j);
        ASSERT_TRUE(result.hasValue()) << describe(result);
        // Guards the purpose of the test: a copied track would keep its timing without any of the
        // trimming examined here.
        EXPECT_FALSE(result->audioPassthrough);

        const QJsonObject in = kbl::testing::ffprobe(j.source).first("audio");
        const QJsonObject out = kbl::testing::ffprobe(j.output).first("audio");
        ASSERT_EQ(in.value(u"codec_name").toString(), u"amr_nb");
        ASSERT_EQ(out.value(u"codec_name").toString(), u"aac");
        EXPECT_EQ(out.value(u"sample_rate").toString(), u"8000");
        EXPECT_EQ(out.value(u"channels").toInt(), 1);
        // Two bits per sample at 8 kHz mono make 16 kbit/s. The bound leaves the encoder some room
        // but would catch a rate meant for music.
        EXPECT_LE(out.value(u"bit_rate").toString().toInt(), 20'000);
        // ffprobe writes times as text in its JSON, so they are read as strings first. Reading the
        // value directly as a number would give 0.
        const auto seconds = [](const QJsonObject &stream, const char *key) {
            return stream.value(QLatin1String(key)).toString().toDouble();
        };
        EXPECT_NEAR(seconds(out, "start_time"), seconds(in, "start_time"), 1e-3);
        // FFmpeg's reader gives a track that starts late the length of its media, where the encoder's
        // padding still is: at most one frame more.
        EXPECT_NEAR(seconds(out, "duration"), seconds(in, "duration"), aacFrame + 1e-6);

        // What the edit lists present, to the millisecond of the movie's time scale.
        const media::MediaFile source = media::MediaFile::open(j.source);
        // The files opened here must stay alive while the track pointers below are used, since
        // those point into them.
        const media::MediaFile made = media::MediaFile::open(j.output);
        ASSERT_TRUE(source && made);
        const media::Track *heard = source.firstTrack(media::TrackType::Sound);
        const media::Track *kept = made.firstTrack(media::TrackType::Sound);
        ASSERT_TRUE(heard && kept);
        EXPECT_NEAR(kept->timeRange.start, heard->timeRange.start, 1e-3);
        EXPECT_NEAR(kept->timeRange.duration, heard->timeRange.duration, 1e-3);
        // Both lengths are optional, and this check comes before they are dereferenced.
        ASSERT_TRUE(source.duration() && made.duration());
        EXPECT_NEAR(*made.duration(), *source.duration(), 1e-3);

        const VerificationOutcome outcome = Verifier::evaluate(Verifier::expectationSync(j.source, j.facts, false),
                                                               Verifier::measureSync(j.output));
        EXPECT_EQ(outcome.as<VerificationOutcome::Failed>(), nullptr)
            << outcome.as<VerificationOutcome::Failed>()->reason.toStdString();
    }
}

// The three lists at the end run in parallel, one entry for each sound track expected in the new
// file, in track order. They must have equal lengths, since one index reads them all.
struct SoundCase {
    const char *name;
    const char *sourceFile;
    std::vector<SoundTrack> tracks;
    const char *outputExtension;
    bool passthrough;
    std::vector<AVCodecID> codecs;
    std::vector<int> channels;
    std::vector<int> rates;
};

void PrintTo(const SoundCase &c, std::ostream *os) { *os << c.name; }

class ConverterSoundTracks : public ConverterTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(ConverterSoundTracks, CopiedWhenTheContainerTakesThemElseAac)
{
    const SoundCase &c = GetParam();
    ClipSpec spec = ClipSpec::sdr709();
    spec.seconds = 1.0;
    // The tracks may be empty. Then the new file must have no sound track either.
    spec.sound = c.tracks;
    const ConversionJob j = job(source(QString::fromLatin1(c.sourceFile), spec), QString::fromLatin1(c.outputExtension));
    const ConversionResult result = convert(j);
    ASSERT_TRUE(result.hasValue()) << describe(result);
    EXPECT_EQ(result->audioPassthrough, c.passthrough);

    const FileFacts in = inspect(j.source);
    const FileFacts out = inspect(j.output);
    const auto inSound = in.all(AVMEDIA_TYPE_AUDIO);
    const auto outSound = out.all(AVMEDIA_TYPE_AUDIO);
    // A wrong number of tracks ends the test here, before the loop indexes the expected lists.
    ASSERT_EQ(outSound.size(), c.codecs.size());
    for (std::size_t i = 0; i < outSound.size(); ++i) {
        EXPECT_EQ(outSound[i]->codec, c.codecs[i]) << i;
        EXPECT_EQ(outSound[i]->channels, c.channels[i]) << i;
        EXPECT_EQ(outSound[i]->sampleRate, c.rates[i]) << i;
        // Re-encoding may move the end by a frame or so: 1024 samples at 22050 Hz are about 46 ms,
        // just inside this tolerance.
        EXPECT_NEAR(outSound[i]->seconds, inSound[i]->seconds, 0.05) << i;
        // A copied track must keep every timestamp exactly. AAC made from PCM is cut into frames
        // differently, so its timestamps can't be compared one to one.
        if (c.passthrough) {
            EXPECT_EQ(outSound[i]->pts, inSound[i]->pts) << i;
        }
    }
}

// Rate and channels can be set while the other fields of the track keep their defaults.
SoundTrack pcm(int rate = 48000, int channels = 2)
{
    SoundTrack t;
    t.codec = SoundCodec::Pcm;
    t.sampleRate = rate;
    t.channels = channels;
    return t;
}

// The same PCM source is copied into mov but becomes AAC in mp4, so the container decides and not
// the codec alone. In the last row one PCM track beside an AAC one is enough to make the
// passthrough flag false. With no sound at all the flag is true.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConverterSoundTracks,
    ::testing::Values(
        SoundCase{"none", "none.mp4", {}, "mp4", true, {}, {}, {}},
        SoundCase{"aac copied", "aac.mp4", {SoundTrack{}}, "mp4", true, {AV_CODEC_ID_AAC}, {2}, {48000}},
        SoundCase{"two aac copied", "two.mov", {SoundTrack{}, SoundTrack{SoundCodec::Aac, 44100, 1, 660.0}}, "mov", true,
                  {AV_CODEC_ID_AAC, AV_CODEC_ID_AAC}, {2, 1}, {48000, 44100}},
        SoundCase{"pcm kept in mov", "pcm.mov", {pcm()}, "mov", true, {AV_CODEC_ID_PCM_S16LE}, {2}, {48000}},
        SoundCase{"pcm to aac in mp4", "pcm.mov", {pcm()}, "mp4", false, {AV_CODEC_ID_AAC}, {2}, {48000}},
        SoundCase{"mono pcm to aac", "mono.mov", {pcm(22050, 1), SoundTrack{}}, "mp4", false,
                  {AV_CODEC_ID_AAC, AV_CODEC_ID_AAC}, {1, 2}, {22050, 48000}}),
    [](const auto &info) {
        std::string name = info.param.name;
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// ---- Lanes, pause and cancel -------------------------------------------------------------------

std::set<std::string> threadNames()
{
    // Linux has one folder for each thread under /proc/self/task, and its "comm" file holds the
    // thread's name and a line break. A thread may end between the listing and the opening, so a
    // file that won't open is skipped and isn't an error.
    std::set<std::string> names;
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly))
            names.insert(comm.readAll().trimmed().toStdString());
    }
    return names;
}

TEST_F(ConverterTest, EveryTrackHasItsNamedLane)
{
    // One PCM and one AAC track, to show that lanes are named by position whatever the sound's
    // codec.
    ClipSpec spec = ClipSpec::sdr709();
    spec.seconds = 2.0;
    spec.sound = {pcm(), SoundTrack{}};
    HEVCConverter converter(job(source(QStringLiteral("lanes.mov"), spec)));
    // Started paused, every lane waits at its gate before its first sample, so none can have
    // finished (sound lanes are quick) before the names are read.
    converter.setPaused(true);
    std::set<std::string> seen;
    std::thread watcher([&] {
        // The deadline keeps a missing lane from hanging the test. The pause is lifted after the
        // loop in either case, so the conversion ends and the checks below report what was not
        // seen.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until) {
            const auto names = threadNames();
            // Names are gathered over all rounds, so the lanes need not show up in the same
            // snapshot.
            seen.insert(names.begin(), names.end());
            if (seen.count("kbl.video") && seen.count("kbl.audio.0") && seen.count("kbl.audio.1"))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        converter.setPaused(false);
    });
    const ConversionResult result = convert(converter);
    // The set has no lock, because the watcher alone uses it until this join. Reading it any
    // earlier would be a data race.
    watcher.join();
    ASSERT_TRUE(result.hasValue()) << describe(result);
    EXPECT_TRUE(seen.count("kbl.video"));
    EXPECT_TRUE(seen.count("kbl.audio.0"));
    EXPECT_TRUE(seen.count("kbl.audio.1"));
    EXPECT_FALSE(seen.count("kbl.audio.2"));
}

TEST_F(ConverterTest, PauseStopsProgressAndResumeContinues)
{
    ClipSpec spec = ClipSpec::sdr709();
    spec.seconds = 3.0;
    spec.sound = {SoundTrack{}};
    const ConversionJob j = job(source(QStringLiteral("pause.mp4"), spec));
    HEVCConverter converter(j);
    ProgressLog log;
    // Reports go on arriving after the resume. The exchange lets the first one through and turns
    // back the rest, so the converter is paused once and the thread is started once.
    std::atomic<bool> pausedOnce{false};
    std::atomic<std::size_t> whilePausedFrom{0}, whilePausedTo{0};
    std::thread resumer;
    const auto progress = log.callback([&](double) {
        if (pausedOnce.exchange(true))
            return;
        converter.setPaused(true);
        // The waiting needs a thread of its own. Sleeping inside the callback would hold up the
        // lane that reports, and the test would then measure its own delay instead of the pause.
        resumer = std::thread([&] {
            // Gives the picture already under way time to finish, so that the count taken next
            // should be the settled one. It is compared with the count 400 ms later.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            whilePausedFrom = log.count();
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            whilePausedTo = log.count();
            EXPECT_TRUE(converter.isPaused());
            converter.setPaused(false);
        });
    });
    const ConversionResult result = convert(converter, progress);
    // Joined before the two counts are read, and before the converter and the log that the thread
    // refers to go out of scope.
    resumer.join();
    ASSERT_TRUE(result.hasValue()) << describe(result);
    EXPECT_EQ(whilePausedFrom.load(), whilePausedTo.load());
    EXPECT_LE(whilePausedFrom.load(), 2u); // the picture in hand when the pause came may still finish
    EXPECT_FALSE(converter.isPaused());
    EXPECT_EQ(log.values().back(), 1.0);
    // The reports after the resume make up nearly all of these, since at most two had come when
    // the pause took hold.
    EXPECT_GT(log.count(), 10u);
}

TEST_F(ConverterTest, CancelWhilePausedWakesTheLanesAndRemovesTheOutput)
{
    ClipSpec spec = ClipSpec::sdr709();
    spec.seconds = 3.0;
    // Two sound lanes beside the picture lane: the conversion returns only if the cancel reaches
    // all of the waiting lanes.
    spec.sound = {SoundTrack{}, pcm()};
    const ConversionJob j = job(source(QStringLiteral("cancel.mov"), spec));
    HEVCConverter converter(j);
    std::atomic<bool> once{false};
    std::atomic<bool> existedWhilePaused{false};
    std::thread canceller;
    const ConversionResult result = convert(converter, [&](double) {
        if (once.exchange(true))
            return;
        converter.setPaused(true);
        canceller = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            // Looked up before the cancel. It shows that the file existed, so its absence at the
            // end means it was removed and not that it was never made.
            existedWhilePaused = QFile::exists(j.output);
            converter.cancel();
        });
    });
    canceller.join();
    // The pause was never lifted: the conversion could only return because the cancel woke it.
    EXPECT_TRUE(converter.isPaused());
    ASSERT_FALSE(result.hasValue());
    // The cancel must come back as its own error, not as a read or write failure caused by lanes
    // that were broken off.
    EXPECT_EQ(result.error(), ConversionError::cancelled());
    EXPECT_TRUE(existedWhilePaused.load());
    EXPECT_FALSE(QFile::exists(j.output));
}

TEST_F(ConverterTest, CancelBeforeStartWritesNothing)
{
    const ConversionJob j = job(source(QStringLiteral("early.mp4"), ClipSpec::sdr709()));
    HEVCConverter converter(j);
    // The request comes before run() and has to be remembered, so the later start ends at once
    // with no file made and no progress reported.
    converter.cancel();
    ProgressLog log;
    const ConversionResult result = convert(converter, log.callback());
    ASSERT_FALSE(result.hasValue());
    EXPECT_EQ(result.error(), ConversionError::cancelled());
    EXPECT_FALSE(QFile::exists(j.output));
    EXPECT_EQ(log.count(), 0u);
}

TEST_F(ConverterTest, ProgressRisesInStepsAndEndsAtOne)
{
    ClipSpec spec = ClipSpec::sdr709();
    spec.seconds = 2.0;
    const ConversionJob j = job(source(QStringLiteral("progress.mp4"), spec));
    ProgressLog log;
    const ConversionResult result = convert(j, log.callback());
    ASSERT_TRUE(result.hasValue()) << describe(result);
    const std::vector<double> v = log.values();
    ASSERT_GE(v.size(), 3u);
    // The first report comes near the beginning: a clip of 2 s at 30 frames a second has 60
    // pictures, so one picture is about 0.017.
    EXPECT_LT(v.front(), 0.05);
    EXPECT_EQ(v.back(), 1.0);
    // The last step is left out, since the closing 1.0 may follow closely on the report before it.
    // It is only required not to go backwards.
    for (std::size_t i = 1; i + 1 < v.size(); ++i)
        EXPECT_GE(v[i] - v[i - 1], 0.004) << i;
    EXPECT_GE(v.back(), v[v.size() - 2]);
}

TEST_F(ConverterTest, TimeRangeConvertsOnlyThatStretch)
{
    ClipSpec spec = ClipSpec::sdr709();
    spec.seconds = 3.0;
    spec.keyFrameInterval = 45; // the range starts between key frames
    spec.sound = {SoundTrack{}, pcm()};
    ConversionJob j = job(source(QStringLiteral("range.mov"), spec));
    // Starts at 1 s and lasts 1 s. With a key frame every 45 pictures the nearest one before
    // picture 30 is the first, so decoding has to begin there and pictures 0 to 29 must be thrown
    // away.
    j.timeRange = MediaTimeRange{1.0, 1.0};
    ProgressLog log;
    const ConversionResult result = convert(j, log.callback());
    ASSERT_TRUE(result.hasValue()) << describe(result);
    const FileFacts out = inspect(j.output);
    const StreamFacts *video = out.first(AVMEDIA_TYPE_VIDEO);
    ASSERT_NE(video, nullptr);
    // One second at 30 frames a second. Pictures decoded only to reach the start would raise this
    // number.
    ASSERT_EQ(video->pts.size(), 30u);
    // The stretch is moved to begin at zero. Keeping the source's times would leave an empty first
    // second.
    EXPECT_NEAR(video->pts.front(), 0.0, 1e-6);
    EXPECT_NEAR(video->trackSeconds, 1.0, 0.001);
    for (const StreamFacts *sound : out.all(AVMEDIA_TYPE_AUDIO))
        EXPECT_NEAR(sound->seconds, 1.0, 0.05);
    ASSERT_FALSE(log.values().empty());
    // Progress counts within the range. Measured against the whole clip, it would begin at about 1
    // / 3.
    EXPECT_LT(log.values().front(), 0.05);
    // Speed times time taken gives back the length converted, which is 1 s for the range and not
    // the 3 s of the source.
    EXPECT_NEAR(result->speed * result->seconds, 1.0, 1e-9);
}

// ---- Pacing ------------------------------------------------------------------------------------

// A paced picture is fed once its time has come, never earlier. Every picture of these clips is
// reported, right after it went to the encoder. Only lower bounds on time are checked: a slow
// machine cannot fail these tests.
constexpr double paceSlack = 0.05; // the pacing's own allowance is 20 ms

TEST_F(ConverterTest, PacingFeedsThePictureNoFasterThanItPlays)
{
    ClipSpec spec = ClipSpec::sdr709();
    spec.seconds = 2.0;
    spec.sound = {SoundTrack{}};
    ConversionJob j = job(source(QStringLiteral("paced.mp4"), spec));
    j.realTimePacing = true;
    ProgressLog log;
    const ConversionResult result = convert(j, log.callback());
    ASSERT_TRUE(result.hasValue()) << describe(result);
    // One snapshot serves all checks below. In a 2 s clip a fraction of 0.5 may not be reported
    // before 1.0 - 0.05 = 0.95 s.
    const auto reports = log.reports();
    ASSERT_FALSE(reports.empty());
    // Makes sure the reports reach the end of the clip, since the loop below proves nothing about
    // pictures that were not reported.
    EXPECT_GT(reports.back().fraction, 0.9);
    for (const auto &r : reports)
        EXPECT_GE(r.at, r.fraction * spec.seconds - paceSlack) << "fraction " << r.fraction;
    // The converter's own clock agrees.
    EXPECT_GE(result->seconds, spec.seconds - paceSlack);
}

TEST_F(ConverterTest, PausedTimeDoesNotCountForPacing)
{
    ClipSpec spec = ClipSpec::sdr709();
    spec.seconds = 2.0;
    ConversionJob j = job(source(QStringLiteral("paced-pause.mp4"), spec));
    j.realTimePacing = true;
    HEVCConverter converter(j);
    // The pause comes from a progress report, on the picture lane, which meets its pause gate as
    // soon as it has handed on the pictures it holds. The resume waits until no picture has been
    // reported for `pause` seconds, so the lane has stood at the gate for nearly all that time.
    constexpr double pause = 1.0;
    // The lane may reach its gate a little after its last report, so slightly less than the full
    // second counts as paused time. The limits below are lowered by this much.
    constexpr double gateReach = 0.2; // from the lane's last report to its gate, with room for load
    ProgressLog log;
    std::atomic<bool> once{false};
    std::atomic<double> resumedAt{0};
    std::thread resumer;
    // The order of the two conditions matters: reports below 0.25 return before the exchange and
    // so don't use up the single pause. It then falls about half a second into the clip, with
    // pacing well under way.
    const ConversionResult result = convert(converter, log.callback([&](double fraction) {
        if (fraction < 0.25 || once.exchange(true))
            return;
        converter.setPaused(true);
        resumer = std::thread([&] {
            // back() is valid from the start, because the log stored the current report before it
            // called this function. Each late report restarts the wait.
            while (log.now() - log.reports().back().at < pause)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // Noted before the pause is lifted, so that every picture fed because of the resume
            // carries a later time and is picked out below.
            resumedAt = log.now();
            converter.setPaused(false);
        });
    }));
    resumer.join();
    ASSERT_TRUE(result.hasValue()) << describe(result);
    std::vector<ProgressLog::Report> after;
    for (const auto &r : log.reports())
        if (r.at > resumedAt)
            after.push_back(r);
    // Without this check an empty list would pass the loop that follows, even if the whole clip
    // had gone through during the pause.
    ASSERT_FALSE(after.empty()) << "the pause did not hold the picture";
    // After the pause the picture goes on in real time instead of catching up.
    for (const auto &r : after)
        EXPECT_GE(r.at, r.fraction * spec.seconds + pause - gateReach - paceSlack) << "fraction " << r.fraction;
    // For a 2 s clip and a 1 s pause this is 2 + 1 - 0.2 - 0.05 = 2.75 s. A clock that ran on
    // during the pause would let the conversion finish after about 2 s.
    EXPECT_GE(result->seconds, spec.seconds + pause - gateReach - paceSlack);
}

// ---- The source and the output path ------------------------------------------------------------

TEST_F(ConverterTest, OutputNamingTheSourceIsRefusedAndTheSourceUntouched)
{
    struct Case {
        const char *name;
        // Turns the source path into an output path and makes the link where the case needs one,
        // so it has to run before the conversion.
        std::function<QString(const QString &)> outputFor;
    };
    const Case cases[] = {
        {"same path", [](const QString &s) { return s; }},
        {"same path spelled differently", [](const QString &s) { return QFileInfo(s).absolutePath() + "/./" + QFileInfo(s).fileName(); }},
        {"symbolic link", [this](const QString &s) {
             const QString link = path(QStringLiteral("link.mp4"));
             QFile::link(s, link);
             return link;
         }},
        {"hard link", [this](const QString &s) {
             // A hard link is a second name for the same file with nothing in its path to tell, so
             // comparing resolved paths would not be enough to recognise it.
             const QString link = path(QStringLiteral("hard.mp4"));
             ::link(QFile::encodeName(s).constData(), QFile::encodeName(link).constData());
             return link;
         }},
    };
    const QString src = source(QStringLiteral("precious.mp4"), ClipSpec::sdr709());
    const QByteArray before = digest(src);
    // An empty digest means the file could not be read. Without this check, a lost source would
    // compare equal in the loop.
    ASSERT_FALSE(before.isEmpty());
    for (const Case &c : cases) {
        ConversionJob j = job(src);
        j.output = c.outputFor(src);
        const ConversionResult result = convert(j);
        ASSERT_FALSE(result.hasValue()) << c.name;
        // Just the kind of error is checked, because the spelled-out reason may differ between the
        // rows.
        EXPECT_TRUE(result.error().is<ConversionError::CannotWrite>()) << c.name;
        EXPECT_EQ(digest(src), before) << c.name;
    }
}

// Whatever is at the output path stays as it was: the new file is only ever created.
TEST_F(ConverterTest, NothingAtTheOutputPathIsTouched)
{
    const QString src = source(QStringLiteral("again.mp4"), ClipSpec::sdr709());
    const QString file = path(QStringLiteral("taken.mp4"));
    // The fixture returns an error text or nothing, so "false" here means that the file was
    // written.
    ASSERT_FALSE(writeRandomBytes(file, 5000));
    const QString folder = path(QStringLiteral("folder.mp4"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString fifo = path(QStringLiteral("pipe.mp4"));
    // Opening a pipe for writing normally blocks until somebody reads from it, so a conversion
    // that simply opened this name could hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = path(QStringLiteral("link.mp4"));
    // The link points to nothing, so a check that follows links would call the name free, and
    // creating the file through it would make "nowhere.mp4". The last check of the test looks for
    // exactly that.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("nowhere.mp4")), link));
    // A folder is reported as a folder, while the pipe and the dangling link count as files. The
    // last row has a free name but no folder to hold it.
    const struct {
        QString output;
        const char *detail;
    } cases[] = {
        {file, "a file already has the new file's name"},
        {folder, "a folder already has the new file's name"},
        {fifo, "a file already has the new file's name"},
        {link, "a file already has the new file's name"},
        {path(QStringLiteral("missing/new.mp4")), "the folder for the new file doesn't exist"},
    };
    const QByteArray before = digest(file);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        ConversionJob j = job(src);
        j.output = c.output;
        const ConversionResult result = convert(j);
        ASSERT_FALSE(result.hasValue());
        EXPECT_EQ(result.error(), ConversionError::cannotWrite(QString::fromLatin1(c.detail)));
    }
    EXPECT_EQ(digest(file), before);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    struct stat st {};
    // Uses lstat, which looks at the entry itself without opening it, so the pipe can't block the
    // test here.
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("nowhere.mp4"))));
}

// A volume without room is told apart from every other write failure, wherever the conversion
// meets it: the video may convert once there is room.
TEST_F(ConverterTest, ANewFileWithoutRoomFailsAsOutOfSpace)
{
    // Separates when the volume fills up from the error given on creating the file. Rows with a
    // creation error use "never", as they fail before anything is written.
    enum class Full { never, fromTheStart, afterThePictureBegins };
    const ClipSpec small = ClipSpec::sdr709();
    ClipSpec big = small; // far more than the muxer buffers, so the lanes meet the full disk
    big.width = 640;
    big.height = 360;
    big.seconds = 3;
    big.bitRate = 8'000'000;
    // Shared by the rows that must all end alike, whether the space ran out at the name, the
    // header, the pictures or the finish.
    const ConversionError full = ConversionError::outOfSpace(QStringLiteral("the disk is full"));
    const struct {
        const char *name;
        // A reference to one of the two clips above, which live until the end of the test.
        const ClipSpec &spec;
        std::optional<int> createError;
        Full when;
        ConversionError expected;
        // Tells the two rows that fill up after the first picture apart. The big clip meets the
        // full disk midway. The small one still fits in the muxer's buffers, so it gets past half
        // and fails when the file is finished.
        bool pastHalf; // more than half the pictures were written when it failed
    } cases[] = {
        {"no room for the name", small, ENOSPC, Full::never, full, false},
        {"the quota used up", small, EDQUOT, Full::never,
         ConversionError::outOfSpace(QStringLiteral("the disk quota is used up")), false},
        {"full for the header", small, std::nullopt, Full::fromTheStart, full, false},
        {"full while the pictures are written", big, std::nullopt, Full::afterThePictureBegins, full, false},
        {"full when the file is finished", small, std::nullopt, Full::afterThePictureBegins, full, true},
        {"a read-only volume is no lack of room", small, EROFS, Full::never,
         ConversionError::cannotWrite(media::failureText(AVERROR(EROFS))), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ConversionJob j = job(source(QStringLiteral("clip-%1.mp4").arg(c.spec.width), c.spec));
        // Shared with the converter, while the test keeps its own hold to fill the disk during the
        // run and to read the count afterwards.
        auto disk = std::make_shared<kbl::testing::FullDisk>();
        disk->createError = c.createError;
        disk->fullFromTheStart = c.when == Full::fromTheStart;
        HEVCConverter converter(j, disk);
        ProgressLog progress;
        std::atomic<bool> filled = false;
        const ConversionResult result = convert(converter, progress.callback([&](double) {
            // Waits for the first report, by which time the file exists and its pictures have
            // begun. The exchange fills the disk a single time.
            if (c.when == Full::afterThePictureBegins && !filled.exchange(true))
                disk->fillUp();
        }));
        ASSERT_FALSE(result.hasValue());
        EXPECT_EQ(result.error(), c.expected);
        // The file is opened exactly once, so a failure is not followed by another attempt.
        EXPECT_EQ(disk->opened, 1);
        const std::vector<double> values = progress.values();
        // A conversion that failed before its first picture has no reports and counts as 0.
        const double reached = values.empty() ? 0 : values.back();
        EXPECT_EQ(reached > 0.5, c.pastHalf) << reached;
        // The file the conversion made is gone. (One full from the start was /dev/full before the
        // conversion saw it, so the conversion does not know the name as its own.)
        if (c.when != Full::fromTheStart)
            EXPECT_FALSE(QFile::exists(j.output));
        // The rows share one output name. A file left behind would make the next row fail with a
        // taken name instead of the error it is meant to show.
        QFile::remove(j.output);
    }
}

TEST_F(ConverterTest, UnreadableSourcesFailAsCannotRead)
{
    struct Case {
        const char *name;
        // Returns an error text or nothing, like the fixtures it calls. The "missing" row makes no
        // file and reports no error.
        std::function<std::optional<QString>(const QString &)> make;
        const char *detail; // empty: any
    };
    const Case cases[] = {
        {"missing", [](const QString &) { return std::optional<QString>(); }, "the file doesn't exist"},
        {"random bytes", [](const QString &p) { return writeRandomBytes(p, 4096); }, ""},
        {"empty", [](const QString &p) { return writeEmptyFile(p); }, "the file is empty"},
    };
    for (const Case &c : cases) {
        const QString src = path(QStringLiteral("bad-%1.mp4").arg(QString::fromLatin1(c.name).replace(' ', '-')));
        ASSERT_FALSE(c.make(src)) << c.name;
        // Filled by hand, because the helper job() probes the source and would record a failure
        // for files that cannot be read.
        ConversionJob j;
        j.source = src;
        j.output = path(QStringLiteral("bad-out.mp4"));
        const ConversionResult result = convert(j);
        ASSERT_FALSE(result.hasValue()) << c.name;
        EXPECT_TRUE(result.error().is<ConversionError::CannotRead>()) << c.name;
        // Looks at the first character, which is the terminating zero for an empty text. Random
        // bytes may fail in more than one way, so that row settles for the kind of error.
        if (*c.detail) {
            EXPECT_EQ(result.error(), ConversionError::cannotRead(QString::fromLatin1(c.detail))) << c.name;
        }
        EXPECT_FALSE(QFile::exists(j.output)) << c.name;
    }
}

// Screen recordings come at odd sizes, which 4:2:0 HEVC cannot hold: the video is kept, and
// nothing reaches an encoder.
TEST_F(ConverterTest, AnOddPictureSizeIsRefusedWithItsOwnReason)
{
    ClipSpec spec;
    spec.width = 319;
    spec.height = 179;
    // 4:2:0 keeps one chroma sample for each two by two pixels, which doesn't divide an odd size.
    // The source uses 4:4:4 so that the clip can be made at 319 by 179 at all.
    spec.chroma444 = true;
    const ConversionJob j = job(source(QStringLiteral("screen.mov"), spec));
    // Confirms that the odd width survived the making of the clip. A size rounded to even would
    // test nothing here.
    ASSERT_EQ(j.facts.width, 319);
    const ConversionResult result = convert(j);
    ASSERT_FALSE(result.hasValue());
    EXPECT_EQ(result.error(), ConversionError::unencodableSize(QStringLiteral("319 \u00D7 179")));
    EXPECT_EQ(result.error().reason(), QStringLiteral("its picture size can't be encoded"));
    EXPECT_FALSE(QFile::exists(j.output));
}

// A sound track some recorders leave without a single sample is no sound, on both sides of the
// check; the real one beside it is kept.
TEST_F(ConverterTest, ASoundTrackWithoutSamplesCountsAsNoSound)
{
    ClipSpec spec = ClipSpec::sdr709();
    // The tracks differ in their channels, two and one, so the check on the new file can tell
    // which of them was kept.
    spec.sound = {SoundTrack{}, SoundTrack{SoundCodec::Aac, 44100, 1}};
    const QString src = source(QStringLiteral("empty-sound.mov"), spec);
    // Empties the first track after the clip is made and before the job is built, so that the
    // probe already sees the file without those samples.
    ASSERT_EQ(emptySoundTrack(src, 0), std::nullopt);
    const ConversionJob j = job(src, QStringLiteral("mov"));
    EXPECT_EQ(j.facts.audioTrackCount, 1);
    const ConversionResult result = convert(j);
    ASSERT_TRUE(result.hasValue()) << describe(result);
    const kbl::testing::ProbedFile out = kbl::testing::ffprobe(j.output);
    ASSERT_EQ(out.error, "");
    // One picture stream and one sound stream. An empty track carried over would make it three.
    ASSERT_EQ(out.streams.size(), 2);
    EXPECT_EQ(out.first("audio").value(u"channels").toInt(), 1);
    const VerificationOutcome outcome = Verifier::evaluate(Verifier::expectationSync(j.source, j.facts, false),
                                                           Verifier::measureSync(j.output));
    EXPECT_EQ(outcome.as<VerificationOutcome::Failed>(), nullptr)
        << outcome.as<VerificationOutcome::Failed>()->reason.toStdString();
}

// ---- Metadata and dates ------------------------------------------------------------------------

TEST_F(ConverterTest, CarriesMetadataAndTheCreationDate)
{
    const QString src = source(QStringLiteral("dated.mov"), ClipSpec::sdr709());
    MetadataItem location;
    location.keySpace = MetadataKeySpace::quickTimeMetadata;
    location.key = "com.apple.quicktime.location.ISO6709";
    location.value = QByteArrayLiteral("+48.8577+002.2950+035.000/");
    location.dataType = MetadataDataType::utf8;
    // Has to come before the file date is set below, because writing to the file gives it a new
    // modification time.
    ASSERT_FALSE(QuickTimeMetadata::append(src, {location}));
    // The oldest file date stands in for a creation date the source does not carry.
    const QDateTime taken(QDate(2015, 7, 14), QTime(10, 30), Qt::UTC);
    // Access and modification time get the same value, years older than the file itself, so the
    // date expected at the end can't be confused with the time of the test run.
    const utimbuf times{taken.toSecsSinceEpoch(), taken.toSecsSinceEpoch()};
    ASSERT_EQ(::utime(QFile::encodeName(src).constData(), &times), 0);

    const ConversionJob j = job(src, QStringLiteral("mov"));
    const ConversionResult result = convert(j);
    ASSERT_TRUE(result.hasValue()) << describe(result);

    const auto items = QuickTimeMetadata::read(j.output);
    ASSERT_TRUE(items.hasValue());
    // Searches by identifier instead of position, since the new file may hold other items and in
    // another order.
    const auto found = std::find_if(items->begin(), items->end(), [](const MetadataItem &item) {
        return QuickTimeMetadata::identifier(item) == MetadataIdentifier::quickTimeMetadataLocationISO6709;
    });
    ASSERT_NE(found, items->end());
    EXPECT_EQ(found->value, location.value);
    const auto date = MovieAtoms::creationDate(j.output);
    ASSERT_TRUE(date.hasValue());
    // Two levels: the check above says the file could be read, and this one says that it holds a
    // date. Both are needed before the double dereference.
    ASSERT_TRUE(date->has_value());
    EXPECT_EQ(**date, taken);
}

} // namespace
