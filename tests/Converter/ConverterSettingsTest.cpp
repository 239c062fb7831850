// The converter's pure decisions: container choice, error texts, the speed flag, the settings it
// offers and the order in which it relaxes them, and the sound set-up, over fake acceptors.

#include "Converter/HEVCConverter.h"
#include "Probe/ColorInfo.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace kbl;

// ---- Container ---------------------------------------------------------------------------------

TEST(ConverterFileType, MapsExtensionsWhateverTheirCase)
{
    struct Case {
        const char16_t *extension;
        FileType type;
        const char16_t *output;
    };
    // Two kinds have extensions of their own, matched without regard to case. Everything else
    // falls back to MPEG-4 with "mp4", including the empty string. The whole string is compared:
    // "mov.bak" holds "mov" but still gives "mp4".
    const Case cases[] = {
        {u"mov", FileType::quickTimeMovie, u"mov"}, {u"MOV", FileType::quickTimeMovie, u"mov"},
        {u"qt", FileType::quickTimeMovie, u"mov"},  {u"QT", FileType::quickTimeMovie, u"mov"},
        {u"M4V", FileType::appleM4V, u"m4v"},       {u"m4v", FileType::appleM4V, u"m4v"},
        {u"mp4", FileType::mpeg4, u"mp4"},          {u"3gp", FileType::mpeg4, u"mp4"},
        {u"avi", FileType::mpeg4, u"mp4"},          {u"", FileType::mpeg4, u"mp4"},
        {u"mov.bak", FileType::mpeg4, u"mp4"},
    };
    for (const Case &c : cases) {
        const OutputFileType got = ConversionJob::fileTypeForExtension(QStringView(c.extension));
        // Compares the container type and the extension for the new file together, so a row fails
        // if either half is wrong.
        EXPECT_EQ(got, (OutputFileType{c.type, QString::fromUtf16(c.output)})) << QString::fromUtf16(c.extension).toStdString();
    }
}

// ---- Errors ------------------------------------------------------------------------------------

TEST(ConverterErrorText, DescriptionCarriesTheDetailAndReasonDoesNot)
{
    struct Case {
        ConversionError error;
        const char *description;
        const char *reason;
    };
    // Where a case has a detail, the description puts it in brackets after the reason, and an
    // empty detail still leaves "()". The cancelled case reads the same in both texts, while the
    // missing encoder has a shorter reason of its own.
    const Case cases[] = {
        {ConversionError::cannotRead(QStringLiteral("no picture track")), "it couldn't be read (no picture track)",
         "it couldn't be read"},
        {ConversionError::cannotWrite(QStringLiteral("sound track can't be kept")),
         "the new file couldn't be written (sound track can't be kept)", "the new file couldn't be written"},
        {ConversionError::failed(QStringLiteral("x")), "converting failed (x)", "converting failed"},
        {ConversionError::cannotRead(QString()), "it couldn't be read ()", "it couldn't be read"},
        {ConversionError::cancelled(), "it was stopped", "it was stopped"},
        {ConversionError::noHardwareEncoder(), "this device has no HEVC encoder", "no HEVC encoder"},
        {ConversionError::unencodableSize(QStringLiteral("1919 \u00D7 1079")),
         "its picture size can't be encoded (1919 \u00D7 1079)", "its picture size can't be encoded"},
        {ConversionError::outOfSpace(QStringLiteral("the disk is full")),
         "there's no room for the new file (the disk is full)", "there's no room for the new file"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.error.errorDescription().toStdString(), c.description);
        EXPECT_EQ(c.error.reason().toStdString(), c.reason);
    }
}

// Other tests compare whole errors with this equality, so it has to tell apart both the case and
// the detail. Otherwise a wrong message would pass there unnoticed.
TEST(ConverterErrorText, EqualOnlyForTheSameCaseAndDetail)
{
    const auto a = QStringLiteral("a");
    EXPECT_EQ(ConversionError::cannotRead(a), ConversionError::cannotRead(a));
    EXPECT_NE(ConversionError::cannotRead(a), ConversionError::cannotWrite(a));
    EXPECT_NE(ConversionError::cannotRead(a), ConversionError::cannotRead(QStringLiteral("b")));
    EXPECT_NE(ConversionError::cancelled(), ConversionError::noHardwareEncoder());
    EXPECT_EQ(ConversionError::cancelled(), ConversionError::cancelled());
}

// ---- Speed over quality ------------------------------------------------------------------------

TEST(ConverterPrioritizeSpeed, OnlyTheVariableBeingSetCounts)
{
    // The lookup passed in says whether a variable is set, so the decision can be tried without
    // touching the environment. Nothing set means speed is preferred.
    EXPECT_TRUE(HEVCConverter::prioritizeSpeed([](const char *) { return false; }));
    std::vector<std::string> asked;
    EXPECT_FALSE(HEVCConverter::prioritizeSpeed([&](const char *name) {
        asked.emplace_back(name);
        return true;
    }));
    // Comparing the whole list fails on a second name as well as on a repeated question.
    EXPECT_EQ(asked, std::vector<std::string>{"KBL_QUALITY_MODE"});
}

// Runs itself in child processes, each with KBL_EXPECT_SPEED telling the child what to expect.
TEST(ConverterPrioritizeSpeed, FromTheProcessEnvironment)
{
    // This variable marks the child process. The first call reads the environment the parent
    // prepared, and the second must give the same answer after that environment was turned round:
    // a child expecting speed sets the variable, the other removes it.
    if (const char *expected = std::getenv("KBL_EXPECT_SPEED")) {
        const bool speed = std::string(expected) == "1";
        EXPECT_EQ(HEVCConverter::prioritizeSpeed(), speed);
        // Changing the environment later changes nothing.
        if (speed)
            setenv("KBL_QUALITY_MODE", "", 1);
        else
            unsetenv("KBL_QUALITY_MODE");
        EXPECT_EQ(HEVCConverter::prioritizeSpeed(), speed);
        // Without this return the child would go on to start children of its own.
        return;
    }
    struct Case {
        const char *name;
        std::optional<QString> value;
        const char *expected;
    };
    const Case cases[] = {
        {"unset", std::nullopt, "1"},
        {"empty", QString(), "0"},
        {"set", QStringLiteral("1"), "0"},
    };
    // Each row needs a fresh process, because the answer stays fixed once a process has it.
    for (const Case &c : cases) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Clears whatever the shell running the tests had set, so that the "unset" row really
        // starts without the variable.
        env.remove(QStringLiteral("KBL_QUALITY_MODE"));
        // An empty value is still inserted. A variable that is set but empty counts as set, so
        // that row expects "0".
        if (c.value)
            env.insert(QStringLiteral("KBL_QUALITY_MODE"), *c.value);
        env.insert(QStringLiteral("KBL_EXPECT_SPEED"), QString::fromLatin1(c.expected));
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ConverterPrioritizeSpeed.FromTheProcessEnvironment")});
        ASSERT_TRUE(child.waitForFinished(30'000)) << c.name;
        // The message is built only when the check fails, so on success the child's output is
        // still unread for the next check.
        EXPECT_EQ(child.exitCode(), 0) << c.name << "\n" << child.readAllStandardOutput().toStdString();
        // A filter that matches no test also exits with 0. This line proves that the one test ran
        // in the child and passed.
        EXPECT_TRUE(child.readAllStandardOutput().contains("[  PASSED  ] 1 test")) << c.name;
    }
}

// ---- Settings offered --------------------------------------------------------------------------

ConversionJob jobFor(VideoFacts facts, bool shrink4K = false)
{
    // Source, output and container stay at their defaults, since the functions tried here work
    // from the facts and settings alone.
    ConversionJob job;
    job.facts = facts;
    job.settings = ConversionSettings::defaults();
    job.settings.shrink4K = shrink4K;
    return job;
}

VideoFacts facts(qint64 width, qint64 height, double fps, bool tenBit = false, bool hdr = false)
{
    VideoFacts f;
    f.width = width;
    f.height = height;
    f.fps = fps;
    f.duration = 10;
    f.isTenBit = tenBit;
    f.isHDR = hdr;
    return f;
}

ColorProperties hlgColours()
{
    return {{WriterColorKey::primaries, ColorTag::primariesITU_R_2020},
            {WriterColorKey::transferFunction, ColorTag::transferITU_R_2100_HLG},
            {WriterColorKey::yCbCrMatrix, ColorTag::matrixITU_R_2020}};
}

TEST(ConverterSettings, FrameRateGivesExpectedRateAndKeyFrameInterval)
{
    struct Case {
        double fps;
        qint64 expectedRate;
        std::optional<qint64> keyFrameInterval;
    };
    // The expected rate is rounded and at least 1: 2.5 gives 3, and 0.4 rounds to 0 but is raised
    // to 1. The key frame interval is two seconds of frames from the unrounded rate: 2.5 gives 5,
    // not 6, and 29.97 gives 59.94, so 60. A rate of 0 gives no interval in frames.
    const Case cases[] = {
        {29.97, 30, 60}, {59.94, 60, 120}, {0.4, 1, 1}, {0, 1, std::nullopt}, {25, 25, 50}, {2.5, 3, 5},
    };
    for (const Case &c : cases) {
        const ConversionJob job = jobFor(facts(1920, 1080, c.fps));
        const DerivedValues derived = DerivedValues::from(job, 0, 0, std::nullopt);
        const CompressionProperties p = compressionProperties(job.facts, derived, true);
        EXPECT_EQ(p.expectedSourceFrameRate, c.expectedRate) << c.fps;
        EXPECT_EQ(p.maxKeyFrameInterval, c.keyFrameInterval) << c.fps;
        // The limit in seconds holds in every row, so a clip with an unknown rate still has a
        // bound on its key frame distance.
        EXPECT_EQ(p.maxKeyFrameIntervalDuration, 2.0);
        EXPECT_TRUE(p.allowFrameReordering);
    }
}

TEST(ConverterSettings, DepthDecidesPixelsAndProfile)
{
    struct Case {
        const char *name;
        bool tenBit;
        bool hdr;
        quint32 pixels;
        HevcProfileLevel profile;
    };
    // Either flag alone is enough for the ten-bit pixels and the Main 10 profile: the second row
    // is HDR without the ten-bit flag and gets the same as ten-bit SDR.
    const Case cases[] = {
        {"8-bit", false, false, 0x34323076, HevcProfileLevel::mainAutoLevel},
        {"HDR but 8-bit", false, true, 0x78343230, HevcProfileLevel::main10AutoLevel},
        {"10-bit SDR", true, false, 0x78343230, HevcProfileLevel::main10AutoLevel},
    };
    for (const Case &c : cases) {
        const ConversionJob job = jobFor(facts(1920, 1080, 30, c.tenBit, c.hdr));
        const DerivedValues derived = DerivedValues::from(job, 0, 0, std::nullopt);
        EXPECT_EQ(readerOutputSettings(derived).pixelFormat, c.pixels) << c.name;
        EXPECT_EQ(compressionProperties(job.facts, derived, true).profileLevel, c.profile) << c.name;
    }
}

TEST(ConverterSettings, ReaderSizeOnlyWhenResized)
{
    // The two zeros are the natural size, which isn't needed while the facts hold a width and a
    // height. With no resizing, the reader is given no size at all.
    const DerivedValues same = DerivedValues::from(jobFor(facts(1920, 1080, 30)), 0, 0, std::nullopt);
    EXPECT_EQ(readerOutputSettings(same), (ReaderOutputSettings{0x34323076, std::nullopt, std::nullopt}));
    const DerivedValues shrunk = DerivedValues::from(jobFor(facts(3840, 2160, 30), true), 0, 0, std::nullopt);
    EXPECT_TRUE(shrunk.resized);
    EXPECT_EQ(readerOutputSettings(shrunk), (ReaderOutputSettings{0x34323076, 1920, 1080}));
}

TEST(ConverterSettings, DerivedValuesUseOutputSizeAndNaturalSizeFallback)
{
    VideoFacts f = facts(0, 0, 30, true);
    f.videoBitrate = 0;
    // The facts have no size, so the natural size steps in with its fractions cut off, not
    // rounded: 2160.7 becomes 2160, not 2161. Shrinking then works from 3840 by 2160.
    const DerivedValues d = DerivedValues::from(jobFor(f, true), 3840.9, 2160.7, hlgColours());
    EXPECT_EQ(d.sourceWidth, 3840);
    EXPECT_EQ(d.sourceHeight, 2160);
    EXPECT_EQ(d.output, (OutputSize{1920, 1080}));
    // The bit rate is planned for the picture as written, 1920 by 1080, not for the larger source.
    EXPECT_EQ(d.targetBitrate, BitratePlanner::targetBitrate(1920, 1080, 30, Quality::looksTheSame, true, 0));
    // Colours are binding when the video is ten-bit and colours are known. The two checks after
    // this one take away one condition each.
    EXPECT_TRUE(d.mustKeepColors);
    EXPECT_FALSE(DerivedValues::from(jobFor(f), 64, 36, std::nullopt).mustKeepColors);
    EXPECT_FALSE(DerivedValues::from(jobFor(facts(64, 36, 30)), 0, 0, hlgColours()).mustKeepColors);
}

TEST(ConverterSettings, VideoSettingsRequireHardwareAndCarryColours)
{
    const ConversionJob job = jobFor(facts(1920, 1080, 30, true));
    const DerivedValues derived = DerivedValues::from(job, 0, 0, hlgColours());
    // The last argument is the speed preference. Passing false here shows below that it arrives
    // unchanged inside the finished settings.
    const VideoSettings s = videoSettings(derived, compressionProperties(job.facts, derived, false));
    EXPECT_EQ(s.width, 1920);
    EXPECT_EQ(s.height, 1080);
    EXPECT_EQ(s.colorProperties, hlgColours());
    EXPECT_EQ(s.requireHardwareAcceleratedEncoder, true);
    ASSERT_TRUE(s.compressionProperties);
    EXPECT_FALSE(s.compressionProperties->prioritizeEncodingSpeedOverQuality);
    EXPECT_EQ(s.compressionProperties->averageBitRate, qint64(derived.targetBitrate));
}

// ---- Fallback ladder ---------------------------------------------------------------------------

VideoSettings fullSettings(bool tenBit, std::optional<ColorProperties> colours, bool speed = true)
{
    const ConversionJob job = jobFor(facts(1920, 1080, 30, tenBit));
    const DerivedValues derived = DerivedValues::from(job, 0, 0, std::move(colours));
    return videoSettings(derived, compressionProperties(job.facts, derived, speed));
}

struct LadderCase {
    const char *name;
    VideoSettings settings;
    bool mustKeepColors;
    // Gets the candidate and its zero-based position among those asked so far, which lets a case
    // accept by order as well as by content.
    std::function<bool(const VideoSettings &, std::size_t call)> accepts;
    std::size_t asked;      // candidates the acceptor sees
    std::optional<int> picked; // index among them; none: an error
    const char *error = "";
};

// GoogleTest finds this function through the type of its argument. Without it a failing case would
// be printed as raw bytes.
void PrintTo(const LadderCase &c, std::ostream *os) { *os << c.name; }

bool none(const VideoSettings &, std::size_t) { return false; }
bool all(const VideoSettings &, std::size_t) { return true; }
// Tests whether the requirement is present, not its value: the ladder removes it altogether
// instead of setting it to false.
bool softwareOnly(const VideoSettings &s, std::size_t) { return !s.requireHardwareAcceleratedEncoder; }
bool noColours(const VideoSettings &s, std::size_t) { return !s.colorProperties; }
bool secondCall(const VideoSettings &, std::size_t call) { return call == 1; }

class ConverterLadder : public ::testing::TestWithParam<LadderCase> {};

TEST_P(ConverterLadder, AsksEveryCandidateInOrder)
{
    const LadderCase &c = GetParam();
    std::vector<VideoSettings> asked;
    const auto result = HEVCConverter::applicableVideoSettings(
        c.settings,
        [&](const VideoSettings &s) {
            asked.push_back(s);
            // The candidate is already stored, so its index is the size less one: 0 for the first
            // call.
            return c.accepts(s, asked.size() - 1);
        },
        c.mustKeepColors);
    // Ends the test on a wrong count, which keeps the indexing below within the list, including
    // the picked index.
    ASSERT_EQ(asked.size(), c.asked);

    // Each candidate relaxes the one before it, in this order.
    const VideoSettings &full = c.settings;
    ASSERT_EQ(asked[0], full);
    if (asked.size() > 1) {
        EXPECT_EQ(asked[1], dropping({CompressionKey::prioritizeEncodingSpeedOverQuality}, full));
    }
    if (asked.size() > 2) {
        EXPECT_EQ(asked[2], dropping({CompressionKey::prioritizeEncodingSpeedOverQuality, CompressionKey::profileLevel}, full));
    }
    if (asked.size() > 3) {
        // The fourth builds on the third, so what was dropped before stays dropped. Only the
        // hardware requirement goes, and the colours are still there.
        VideoSettings fourth = asked[2];
        fourth.requireHardwareAcceleratedEncoder.reset();
        EXPECT_EQ(asked[3], fourth);
        EXPECT_EQ(asked[3].colorProperties, full.colorProperties);
    }
    // A fifth candidate appears only when colours aren't binding, since it gives them up. With
    // binding colours the ladder ends after four.
    if (asked.size() > 4) {
        VideoSettings fifth = asked[3];
        fifth.colorProperties = std::nullopt;
        EXPECT_EQ(asked[4], fifth);
    }

    if (c.picked) {
        ASSERT_TRUE(result.hasValue());
        EXPECT_EQ(*result, asked[static_cast<std::size_t>(*c.picked)]);
    } else {
        ASSERT_FALSE(result.hasValue());
        EXPECT_EQ(result.error(), ConversionError::cannotWrite(QString::fromUtf8(c.error)));
    }
}

const char *hdrRefused = "this device can't make HDR HEVC, so it was left as it was";
const char *refused = "this device's HEVC encoder refused the settings";

// In "hardware requirement refused" the candidates 0 to 2 still demand hardware, so index 3 is the
// first to pass and four are asked. In "colours refused" the colours go last, so index 4 passes
// after five questions. When nothing passes, binding colours also choose the HDR message over the
// general one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConverterLadder,
    ::testing::Values(
        LadderCase{"first accepted", fullSettings(false, std::nullopt), false, all, 1, 0},
        LadderCase{"hardware requirement refused", fullSettings(true, hlgColours()), true, softwareOnly, 4, 3},
        LadderCase{"colours refused", fullSettings(false, hlgColours()), false, noColours, 5, 4},
        LadderCase{"HDR with colours, nothing accepted", fullSettings(true, hlgColours()), true, none, 4, std::nullopt,
                   hdrRefused},
        LadderCase{"8-bit, nothing accepted", fullSettings(false, hlgColours()), false, none, 5, std::nullopt, refused},
        LadderCase{"10-bit without colours is not bound", fullSettings(true, std::nullopt), false, none, 5,
                   std::nullopt, refused},
        // Without a speed preference the first two candidates are equal; both are asked.
        LadderCase{"equal candidates asked twice", fullSettings(false, std::nullopt, false), false,
                   secondCall, 2, 1}),
    [](const auto &info) {
        // Test names may hold letters, digits and underscores: "8-bit, nothing accepted" becomes
        // "8_bit__nothing_accepted". Two case names must still differ after this. The cast is
        // needed because std::isalnum is undefined for negative characters.
        std::string name = info.param.name;
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(ConverterLadderWithoutCompression, FirstRelaxationsChangeNothing)
{
    VideoSettings s = fullSettings(false, std::nullopt);
    // With no compression block there is nothing to drop, so the first three candidates are equal.
    // They are still asked one by one, which keeps the count at five.
    s.compressionProperties.reset();
    std::vector<VideoSettings> asked;
    const auto result = HEVCConverter::applicableVideoSettings(
        s,
        [&](const VideoSettings &candidate) {
            asked.push_back(candidate);
            return false;
        },
        false);
    ASSERT_EQ(asked.size(), 5u);
    EXPECT_EQ(asked[0], s);
    EXPECT_EQ(asked[1], s);
    EXPECT_EQ(asked[2], s);
    EXPECT_FALSE(result.hasValue());
}

// ---- Sound -------------------------------------------------------------------------------------

struct SoundCase {
    const char *name;
    std::optional<SoundFormatHint> hint;
    bool copyAllowed;
    std::function<bool(const AacSettings &)> aacAccepted;
    bool addAllowed;
    std::optional<SoundSetup> expected; // none: "sound track can't be kept"
    int passThroughAsked;
    int aacAsked;
};

void PrintTo(const SoundCase &c, std::ostream *os) { *os << c.name; }

SoundFormatHint hint(double rate, quint32 channels) { return {SoundStreamDescription{rate, channels}}; }

// The decoder's output and the AAC encoder's input share one rate and channel count, so both
// blocks are filled from the same two values.
SoundSetup reencoded(double rate, qint64 channels, std::optional<qint64> bitRate)
{
    return {false, PcmDecodeSettings{0x6c70636d, rate, channels}, AacSettings{0x61616320, rate, channels, bitRate}};
}

bool anyAac(const AacSettings &) { return true; }
bool noAac(const AacSettings &) { return false; }
// Stands for an encoder that refuses the chosen bit rate but works when left to pick its own.
bool aacWithoutBitRate(const AacSettings &s) { return !s.encoderBitRate; }

class ConverterSound : public ::testing::TestWithParam<SoundCase> {};

TEST_P(ConverterSound, CopiesFirstThenReencodes)
{
    const SoundCase &c = GetParam();
    int passThroughAsked = 0;
    int aacAsked = 0;
    // Holds the pair offered last, so that it can be compared with the set-up returned in the end.
    std::optional<std::pair<PcmDecodeSettings, AacSettings>> added;
    HEVCConverter::SoundAnswers answers;
    answers.canPassThrough = [&] {
        ++passThroughAsked;
        return c.copyAllowed;
    };
    answers.canApply = [&](const AacSettings &s) {
        ++aacAsked;
        return c.aacAccepted(s);
    };
    answers.canAdd = [&](const PcmDecodeSettings &d, const AacSettings &a) {
        added.emplace(d, a);
        return c.addAllowed;
    };
    const auto result = HEVCConverter::soundSetup(c.hint, answers);
    EXPECT_EQ(passThroughAsked, c.passThroughAsked);
    EXPECT_EQ(aacAsked, c.aacAsked);
    if (c.expected) {
        ASSERT_TRUE(result.hasValue());
        EXPECT_EQ(*result, *c.expected);
        // A copied track has no decode or AAC settings to compare, so the offered pair is checked
        // for re-encoded sound alone.
        if (!c.expected->passThrough) {
            ASSERT_TRUE(added);
            EXPECT_EQ(added->first, c.expected->decode);
            EXPECT_EQ(added->second, c.expected->aac);
        }
    } else {
        ASSERT_FALSE(result.hasValue());
        EXPECT_EQ(result.error(), ConversionError::cannotWrite(QStringLiteral("sound track can't be kept")));
    }
}

// Rates above 48000 and more than two channels are brought down first: 96 kHz with six channels
// becomes 48000 and 2, and 2 x 48000 x 2 gives 192000. Mono at 22050 gives 44100. A missing rate
// becomes 48000, a channel count of 0 becomes 1, and a missing description means 48000 in stereo.
// A refused bit rate leads to a second AAC question without one, hence the count of 2. A refused
// decode output ends in the error with no further question.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConverterSound,
    ::testing::Values(
        SoundCase{"copied", hint(44100, 2), true, anyAac, true, SoundSetup{}, 1, 0},
        // The bit rate follows the sound there is: two bits per sample and channel, at most 192 kbit/s.
        SoundCase{"six channels at 96 kHz", hint(96000, 6), false, anyAac, true, reencoded(48000, 2, 192'000), 1, 1},
        SoundCase{"stereo at 44100 Hz", hint(44100, 2), false, anyAac, true, reencoded(44100, 2, 176'400), 1, 1},
        SoundCase{"mono at 22050 Hz", hint(22050, 1), false, anyAac, true, reencoded(22050, 1, 44'100), 1, 1},
        SoundCase{"phone speech: mono at 8000 Hz", hint(8000, 1), false, anyAac, true, reencoded(8000, 1, 16'000), 1,
                  1},
        SoundCase{"no channels given", hint(44100, 0), false, anyAac, true, reencoded(44100, 1, 88'200), 1, 1},
        SoundCase{"no rate given", hint(0, 2), false, anyAac, true, reencoded(48000, 2, 192'000), 1, 1},
        SoundCase{"hint without description", SoundFormatHint{}, false, anyAac, true,
                  reencoded(48000, 2, 192'000), 1, 1},
        SoundCase{"no hint: never copied", std::nullopt, true, anyAac, true, reencoded(48000, 2, 192'000), 0, 1},
        SoundCase{"bit rate refused", hint(48000, 2), false, aacWithoutBitRate, true,
                  reencoded(48000, 2, std::nullopt), 1, 2},
        SoundCase{"AAC refused", hint(48000, 2), false, noAac, true, std::nullopt, 1, 2},
        SoundCase{"decode output refused", hint(48000, 2), false, anyAac, false, std::nullopt, 1, 1}),
    [](const auto &info) {
        std::string name = info.param.name;
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

} // namespace
