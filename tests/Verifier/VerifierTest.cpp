/*
 * Checks how a converted file is judged against its source. Verifier::expectationSync says what
 * the new file should be like, Verifier::measureSync reads what it is like, and Verifier::evaluate
 * compares the two and gives one outcome. The first tests feed evaluate with values built by hand,
 * where expected() and good() describe a matching pair and a case changes only what it is about.
 * The later ones run the whole path on clips made in a temporary folder, including clips with one
 * thing wrong. Where a file has two things wrong, the outcome names the one that is checked first.
 */
#include "MediaFixtures.h"
#include "Probe/ColorInfo.h"
#include "Verifier/Verifier.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kbl;
using namespace kbl::fixtures;

namespace {

// The source side of a matching pair. The duration goes in twice, as the length of the whole file
// and as that of the picture, and colors stays unset, which leaves the new file free to carry
// whatever tags it likes.
SourceExpectation expected(double duration = 20, QList<double> audio = {20}, qint64 bytes = 400)
{
    return SourceExpectation{1920, 1080, duration, std::move(audio), bytes, duration, 16.0 / 9};
}

// A 10-bit HLG source: its tags must come through.
SourceExpectation hlg()
{
    // Setting colors is what turns the comparison of tags on. The same new file that passes
    // against expected() fails against this one if its tags are missing.
    SourceExpectation e = expected();
    e.colors = QMap<QString, QString>{{QString(WriterColorKey::primaries), QString(ColorTag::primariesITU_R_2020)},
                                      {QString(WriterColorKey::transferFunction), QString(ColorTag::transferITU_R_2100_HLG)},
                                      {QString(WriterColorKey::yCbCrMatrix), QString(ColorTag::matrixITU_R_2020)}};
    return e;
}

// The new file's side of the pair. By default it passes against expected(): 300 bytes is exactly
// three quarters of 400, the largest size that still counts as a gain.
OutputFacts good(double duration = 20, QList<double> audio = {20}, qint64 bytes = 300)
{
    OutputFacts out;
    out.opened = true;
    out.videoTrackCount = 1;
    out.videoCodec = QStringLiteral("hvc1");
    out.displayWidth = 1920;
    out.displayHeight = 1080;
    out.duration = duration;
    // The count must be taken before the list is moved from on the next line; after that, audio no
    // longer has to hold its items.
    out.audioTrackCount = audio.size();
    out.audioDurations = std::move(audio);
    out.framesDecoded = {true, true, true};
    out.fileBytes = bytes;
    out.videoDuration = duration;
    out.displayAspect = 16.0 / 9;
    return out;
}

// Width and height are given as stored, before the rotation is applied. The members after the
// codec are fixed values, except for the size in bytes at the end.
VideoFacts facts(qint64 w, qint64 h, qint64 rotation, double duration = 2, qint64 bytes = 1000)
{
    return VideoFacts{w, h, rotation, 30, duration, QStringLiteral("avc1"), 1e6, 0, 0, false, false, bytes};
}

} // namespace

TEST(Verifier, Tolerance)
{
    // The three points fit half a percent of the length, but no less than 0.15 s. At 30 s both
    // give the same, 30 × 0.005 = 0.15, and at 600 s the share takes over with 600 × 0.005 = 3.0.
    EXPECT_EQ(Verifier::tolerance(0), 0.15);
    EXPECT_EQ(Verifier::tolerance(30), 0.15);
    EXPECT_EQ(Verifier::tolerance(600), 3.0);
}

TEST(Verifier, EvaluationInItsFixedOrder)
{
    // Each call starts from a new good() and returns the edited copy, so an edit in one case can't
    // reach another.
    const auto with = [](auto edit) {
        OutputFacts o = good();
        edit(o);
        return o;
    };
    // Cases named "x before y" carry two faults and expect the text for the first, so changing the
    // order of the checks in evaluate breaks them. Others sit on either side of a limit: 2.5 s off
    // passes at 600 s, where 3.0 is allowed, but fails at 100 s, where 0.5 is. An aspect of
    // 1920/1082, about 1.774 against 1.778, passes as rounding. In "no decode test" the lengths
    // are within 0.15 s, so the empty frame list alone must cause the failure.
    const struct { const char *what; SourceExpectation source; OutputFacts output; VerificationOutcome outcome; } cases[] = {
        {"passes", expected(), good(), VerificationOutcome::passed()},
        {"hev1 passes", expected(), with([](OutputFacts &o) { o.videoCodec = QStringLiteral("hev1"); }), VerificationOutcome::passed()},
        {"unopened", expected(), OutputFacts::unopened(), VerificationOutcome::failed(QStringLiteral("the new file wouldn't open"))},
        {"two picture tracks", expected(), with([](OutputFacts &o) { o.videoTrackCount = 2; }), VerificationOutcome::failed(QStringLiteral("the new file had no single picture track"))},
        {"no picture track", expected(), with([](OutputFacts &o) { o.videoTrackCount = 0; }), VerificationOutcome::failed(QStringLiteral("the new file had no single picture track"))},
        {"upper-case codec", expected(), with([](OutputFacts &o) { o.videoCodec = QStringLiteral("HVC1"); }), VerificationOutcome::failed(QStringLiteral("the new file wasn't HEVC"))},
        {"codec before size", expected(), with([](OutputFacts &o) { o.videoCodec = QStringLiteral("avc1"); o.displayWidth = 5; }), VerificationOutcome::failed(QStringLiteral("the new file wasn't HEVC"))},
        {"size before length", expected(), with([](OutputFacts &o) { o.displayHeight = 1088; o.duration = 3; }), VerificationOutcome::failed(QStringLiteral("it came out a different size"))},
        {"0.5 s shorter of 20", expected(20), good(19.5), VerificationOutcome::failed(QStringLiteral("it came out 0.5 s shorter"))},
        {"within tolerance of 600", expected(600, {}), good(597.5, {}), VerificationOutcome::passed()},
        {"4.5 s longer of 600", expected(600, {}), good(604.5, {}), VerificationOutcome::failed(QStringLiteral("it came out 4.5 s longer"))},
        {"2.5 s shorter", expected(100, {}), good(97.5, {}), VerificationOutcome::failed(QStringLiteral("it came out 2.5 s shorter"))},
        {"pixel aspect dropped", expected(), with([](OutputFacts &o) { o.displayAspect = 4.0 / 3; }), VerificationOutcome::failed(QStringLiteral("it came out a different shape"))},
        {"aspect within rounding", expected(), with([](OutputFacts &o) { o.displayAspect = 1920.0 / 1082; }), VerificationOutcome::passed()},
        {"shape before length", expected(), with([](OutputFacts &o) { o.displayAspect = 1; o.duration = 3; }), VerificationOutcome::failed(QStringLiteral("it came out a different shape"))},
        {"hdr colours lost", hlg(), good(), VerificationOutcome::failed(QStringLiteral("its colours came out different"))},
        {"hdr colours changed", hlg(), with([](OutputFacts &o) { o.colors = hlg().colors; o.colors->insert(QString(WriterColorKey::transferFunction), QString(ColorTag::transferSMPTE_ST_2084_PQ)); }), VerificationOutcome::failed(QStringLiteral("its colours came out different"))},
        {"hdr colours kept", hlg(), with([](OutputFacts &o) { o.colors = hlg().colors; }), VerificationOutcome::passed()},
        {"sdr tags are free", expected(), with([](OutputFacts &o) { o.colors = hlg().colors; }), VerificationOutcome::passed()},
        {"colours before length", hlg(), with([](OutputFacts &o) { o.duration = 3; }), VerificationOutcome::failed(QStringLiteral("its colours came out different"))},
        {"picture cut, sound whole", expected(4, {4}), with([](OutputFacts &o) { o.duration = 4; o.audioDurations = {4}; o.videoDuration = 3.43; }), VerificationOutcome::failed(QStringLiteral("its picture came out 0.6 s shorter"))},
        {"picture within tolerance", expected(4, {4}), with([](OutputFacts &o) { o.duration = 4; o.audioDurations = {4}; o.videoDuration = 3.85; }), VerificationOutcome::passed()},
        {"picture longer", expected(20, {20}), with([](OutputFacts &o) { o.videoDuration = 20.5; }), VerificationOutcome::failed(QStringLiteral("its picture came out 0.5 s longer"))},
        {"whole length before picture length", expected(20, {20}), with([](OutputFacts &o) { o.duration = 19; o.videoDuration = 1; }), VerificationOutcome::failed(QStringLiteral("it came out 1.0 s shorter"))},
        {"expected length unknown", expected(0, {}), good(0.2, {}), VerificationOutcome::failed(QStringLiteral("it came out 0.2 s longer"))},
        {"sound went missing", expected(20, {20, 20}), good(20, {20}), VerificationOutcome::failed(QStringLiteral("its sound went missing"))},
        {"gained a sound track", expected(20, {20, 20}), good(20, {20, 20, 20}), VerificationOutcome::failed(QStringLiteral("it gained a sound track"))},
        {"no sound either side", expected(20, {}), good(20, {}), VerificationOutcome::passed()},
        {"sound 0.1 s short", expected(20, {20}), good(20, {19.9}), VerificationOutcome::passed()},
        {"sound 4 s short of 600", expected(600, {600}), good(600, {596}), VerificationOutcome::failed(QStringLiteral("its sound came out a different length"))},
        {"middle frame failed", expected(), with([](OutputFacts &o) { o.framesDecoded = {true, false, true}; }), VerificationOutcome::failed(QStringLiteral("some of it didn't play back"))},
        {"no decode test", expected(0.1, {}), with([](OutputFacts &o) { o.duration = 0; o.videoDuration = 0.1; o.framesDecoded = {}; o.audioTrackCount = 0; o.audioDurations = {}; }), VerificationOutcome::failed(QStringLiteral("some of it didn't play back"))},
        {"three quarters passes", expected(20, {20}, 400), good(20, {20}, 300), VerificationOutcome::passed()},
        {"one byte more is compact", expected(20, {20}, 400), good(20, {20}, 301), VerificationOutcome::alreadyCompact()},
        {"source of 0 bytes", expected(20, {20}, 0), good(20, {20}, 0), VerificationOutcome::alreadyCompact()},
        {"unreadable size never passes", expected(), with([](OutputFacts &o) { o.fileBytes = std::nullopt; }), VerificationOutcome::failed(QStringLiteral("the new file's size couldn't be read"))},
    };
    // The texts hold lengths rounded to a tenth: a picture of 3.43 s for one of 4 s is 0.57 s
    // short and must read 0.6 s. For sizes, 300 of 400 bytes passes and 301 is already compact, as
    // is 0 of 0.
    for (const auto &c : cases)
        EXPECT_EQ(Verifier::evaluate(c.source, c.output), c.outcome) << c.what;

    // An unopened file equals default facts with a size of 0. The size is optional, and 0 is not
    // the same as no value, which stands for a size that couldn't be read.
    OutputFacts built;
    built.fileBytes = 0;
    EXPECT_EQ(OutputFacts::unopened(), built);
}

TEST(Verifier, ExpectationOfRealFiles)
{
    QTemporaryDir dir;
    const QString twoTracks = dir.filePath(QStringLiteral("two.mov"));
    // The second track has a single channel, so the two sound tracks differ and both must still be
    // counted.
    ASSERT_EQ(makeClip(twoTracks, ClipSpec{.seconds = 2, .sound = {SoundTrack{}, SoundTrack{.channels = 1}}}), std::nullopt);

    // The size comes from these facts and not from the clip, which is the same file for each row.
    // Shrinking takes 3840 × 2160 to 1920 × 1080, and a quarter turn then swaps the sides to 1080
    // × 1920; a half turn leaves them as they are. A picture of 160 × 90 is small enough already
    // and isn't enlarged.
    const struct { VideoFacts facts; bool shrink; qint64 w, h; } sizes[] = {
        {facts(3840, 2160, 90), true, 1080, 1920},
        {facts(3840, 2160, 90), false, 2160, 3840},
        {facts(3840, 2160, 180), true, 1920, 1080},
        {facts(160, 90, 0), true, 160, 90},
    };
    for (const auto &c : sizes) {
        const SourceExpectation e = Verifier::expectationSync(twoTracks, c.facts, c.shrink);
        EXPECT_EQ(e.displayWidth, c.w);
        EXPECT_EQ(e.displayHeight, c.h);
        // The 1000 bytes are the default in facts(), not the size of the clip on disk.
        EXPECT_EQ(e.fileBytes, 1000);
        // The next line reads the first item, so the test must stop here if the list is shorter.
        ASSERT_EQ(e.audioDurations.size(), 2);
        EXPECT_NEAR(e.audioDurations[0], 2, 0.05);
        EXPECT_NEAR(e.duration, 2, 0.05);
    }

    // An unreadable source counts no sound and 0 s.
    const QString junk = dir.filePath(QStringLiteral("junk.mov"));
    ASSERT_EQ(writeRandomBytes(junk, 4096), std::nullopt);
    // The facts claim 33 s, yet the expected duration is 0, so the length is read from the file
    // while the width still comes from the facts. A new file of any real length then fails: with 0
    // expected, even 0.2 s is over the 0.15 s allowed.
    const SourceExpectation e = Verifier::expectationSync(junk, facts(1920, 1080, 0, 33), false);
    EXPECT_EQ(e.duration, 0);
    EXPECT_TRUE(e.audioDurations.isEmpty());
    EXPECT_EQ(e.displayWidth, 1920);
}

TEST(Verifier, MeasuresRealFiles)
{
    QTemporaryDir dir;
    const QString hevc = dir.filePath(QStringLiteral("new.mp4"));
    // The clip is stored as 320 × 180 with a quarter turn, so that the measured size shows whether
    // the rotation was applied.
    ASSERT_EQ(makeClip(hevc, ClipSpec{.codec = VideoCodec::Hevc, .width = 320, .height = 180, .seconds = 2, .rotation = 90, .sound = {SoundTrack{}}}),
              std::nullopt);
    const OutputFacts m = Verifier::measureSync(hevc);
    EXPECT_TRUE(m.opened);
    EXPECT_EQ(m.videoTrackCount, 1);
    EXPECT_EQ(m.videoCodec, QStringLiteral("hvc1"));
    EXPECT_EQ(m.displayWidth, 180); // turned a quarter
    EXPECT_EQ(m.displayHeight, 320);
    EXPECT_NEAR(m.duration, 2, 0.05);
    EXPECT_EQ(m.audioTrackCount, 1);
    // Three frames are tried, and each has its own result in the list. One false among them is
    // enough for evaluate to fail the file.
    EXPECT_EQ(m.framesDecoded, (QList<bool>{true, true, true}));
    EXPECT_EQ(m.fileBytes, QFileInfo(hevc).size());

    // It passes against its own expectation.
    SourceExpectation source = Verifier::expectationSync(hevc, VideoFacts{320, 180, 90, 30, 2, QStringLiteral("hvc1"), 0, 0, 1, false, false, *m.fileBytes * 2}, false);
    // The facts above claim twice the file's real size, so the new file counts as half of its
    // source. With its true size it would be over three quarters and come out as already compact.
    EXPECT_EQ(Verifier::evaluate(source, m), VerificationOutcome::passed());

    const QString avc = dir.filePath(QStringLiteral("old.mov"));
    ASSERT_EQ(makeClip(avc, ClipSpec{.seconds = 1}), std::nullopt);
    // An H.264 file is measured like any other and reported with its own codec. Turning it down is
    // left to evaluate.
    EXPECT_EQ(Verifier::measureSync(avc).videoCodec, QStringLiteral("avc1"));

    // The first name is never created, and the second is the front half of the clip above. That
    // clip wasn't made with fastStart, so its movie box comes last and the cut removes it. Both
    // must give the same facts as a file that didn't open.
    for (const auto &bad : {QStringLiteral("missing.mp4"), QStringLiteral("cut.mp4")}) {
        if (bad == u"cut.mp4") {
            ASSERT_EQ(writeTruncatedCopy(hevc, dir.filePath(bad), QFileInfo(hevc).size() / 2), std::nullopt);
        }
        EXPECT_EQ(Verifier::measureSync(dir.filePath(bad)), OutputFacts::unopened()) << qPrintable(bad);
    }
}

// Faults a conversion can leave in a new file that its whole length and sound do not show.
TEST(Verifier, FindsWhatIsMissingFromRealFiles)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.mp4"));
    // The base for the clips below: each copies it and changes what its case needs, so the rest
    // still matches the source.
    ClipSpec whole{.codec = VideoCodec::Hevc, .width = 160, .height = 90, .seconds = 4, .sound = {SoundTrack{}}};
    ASSERT_EQ(makeClip(source, whole), std::nullopt);
    // The size claimed is a million bytes, so a new file of up to 750,000 passes the size check
    // and the small clips here are judged on their other properties.
    const VideoFacts sourceFacts{160, 90, 0, 30, 4, QStringLiteral("hvc1"), 1e6, 0, 1, false, false, 1'000'000};
    const SourceExpectation e = Verifier::expectationSync(source, sourceFacts, false);
    EXPECT_NEAR(e.videoDuration, 4, 0.001);
    EXPECT_NEAR(e.displayAspect, 16.0 / 9, 1e-9);
    // The source isn't HDR, so no tags are demanded of the new file.
    EXPECT_EQ(e.colors, std::nullopt);
    // The source must pass against its own expectation first. Without this, a failure further down
    // could come from the clip itself and not from the change made to it.
    ASSERT_EQ(Verifier::evaluate(e, Verifier::measureSync(source)), VerificationOutcome::passed());

    // An HLG source, whose tags are expected to come through.
    const QString hlgSource = dir.filePath(QStringLiteral("hlg.mp4"));
    ClipSpec hlgSpec = whole;
    hlgSpec.bitDepth = 10;
    hlgSpec.colour = ColourTags::bt2020Hlg();
    ASSERT_EQ(makeClip(hlgSource, hlgSpec), std::nullopt);
    VideoFacts hlgFacts = sourceFacts;
    // The facts are written by hand, so both flags have to be set to match the clip; they are
    // copied from those of the plain source, where they are false.
    hlgFacts.isTenBit = hlgFacts.isHDR = true;
    const SourceExpectation hlgExpected = Verifier::expectationSync(hlgSource, hlgFacts, false);
    // Stops before the optional is dereferenced on the next line.
    ASSERT_TRUE(hlgExpected.colors);
    EXPECT_EQ(hlgExpected.colors->value(QString(WriterColorKey::transferFunction)), QString(ColorTag::transferITU_R_2100_HLG));
    ASSERT_EQ(Verifier::evaluate(hlgExpected, Verifier::measureSync(hlgSource)), VerificationOutcome::passed());

    ClipSpec cutPicture = whole;
    cutPicture.seconds = 3.43;
    // The sound keeps its 4 s while the picture ends at 3.43, so the file as a whole is as long as
    // before and only the picture's own length gives it away.
    cutPicture.sound = {SoundTrack{.seconds = 4}};
    ClipSpec squeezed = whole;
    // The stored size stays 160 × 90, but pixels of 4:3 widen the shown shape from 16:9 to 64:27,
    // about 2.37. That is why the outcome speaks of the shape and not of the size.
    squeezed.sampleAspectRatio = {4, 3};
    ClipSpec streamed = whole;
    // With the movie box in front, the file still describes the full length after its end is cut
    // off. Losing the last 5 % must be noticed all the same.
    streamed.fastStart = true;
    ClipSpec untagged = whole;
    // Ten bits without the HLG tags. The depth also makes the loop below compare this clip with
    // the HLG expectation.
    untagged.bitDepth = 10;
    // A track as long as the source's, but the sound in it begins a second late.
    ClipSpec lateSound = whole;
    // With a silent first second, about 3 s of sound is left where 4 s is expected, far more than
    // the 0.15 s allowed.
    lateSound.sound = {SoundTrack{.start = 1.0}};
    const struct {
        const char *name;
        ClipSpec spec;
        double keep; // share of the file kept
        VerificationOutcome outcome;
    } cases[] = {
        {"picture cut, sound whole", cutPicture, 1.0, VerificationOutcome::failed(QStringLiteral("its picture came out 0.6 s shorter"))},
        {"pixel aspect changed", squeezed, 1.0, VerificationOutcome::failed(QStringLiteral("it came out a different shape"))},
        {"movie box first, cut to 95 %", streamed, 0.95, VerificationOutcome::failed(QStringLiteral("the new file wouldn't open"))},
        {"hlg tags lost", untagged, 1.0, VerificationOutcome::failed(QStringLiteral("its colours came out different"))},
        {"sound a second short after a silent start", lateSound, 1.0,
         VerificationOutcome::failed(QStringLiteral("its sound came out a different length"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both names are used again for each case, so each round has to overwrite the files of the
        // one before.
        const QString made = dir.filePath(QStringLiteral("made.mp4"));
        const QString output = dir.filePath(QStringLiteral("new.mp4"));
        ASSERT_EQ(makeClip(made, c.spec), std::nullopt);
        // A share of 1.0 copies the whole file. For a smaller one the cast drops the fraction:
        // 0.95 of 1001 bytes is 950.95, and 950 are kept.
        ASSERT_EQ(writeTruncatedCopy(made, output, qint64(QFileInfo(made).size() * c.keep)), std::nullopt);
        // The bit depth picks the expectation: the clip of 10 bits is held against the HLG source,
        // the others against the plain one.
        EXPECT_EQ(Verifier::evaluate(c.spec.bitDepth == 10 ? hlgExpected : e, Verifier::measureSync(output)), c.outcome);
    }
}
