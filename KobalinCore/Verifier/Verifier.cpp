/*
 * Decides whether a converted file can stand in for its source. expectationSync works out what the
 * new file must match, from the probed facts and the source itself; measureSync reads the same
 * figures from the new file and tries a few decodes. evaluate then compares the two without
 * touching the disk and stops at the first mismatch. Both sides must be computed the same way
 * (turned sizes, pixel aspect, track order), so a change to one of them usually needs its twin in
 * the other. The coroutine versions only run the synchronous ones on a worker.
 */
#include "Verifier/Verifier.h"

#include "Bitrate/BitratePlanner.h"
#include "Formatting/Numbers.h"
#include "Media/FrameGrabber.h"
#include "Media/MediaFile.h"
#include "Probe/ColorInfo.h"
#include "Probe/VideoProbe.h"

#include "Async/OnWorker.h"

#include <QFileInfo>
#include <cmath>

namespace kbl::Verifier {

namespace {

// Seconds a decoded frame may lie before or after the requested time and still count.
constexpr double decodeTolerance = 0.25;
constexpr std::int64_t decodeMaxPixels = 320;
// Shares of the running time at which a frame is tried. evaluate expects exactly three successes,
// so its list has to change together with this one.
constexpr double decodeAt[] = {0.1, 0.5, 0.9};

// Shapes closer than this count as the same: sizes are rounded to even numbers when shrunk.
constexpr double aspectTolerance = 0.01;

// An infinite or undefined length becomes 0, which keeps the later sums and comparisons on
// ordinary numbers.
double length(const media::Track &track)
{
    return std::isfinite(track.timeRange.duration) ? track.timeRange.duration : 0.0;
}

// Width ÷ height on screen of a picture of width × height pixels.
double displayAspect(double width, double height, double pixelAspect, bool quarterTurn)
{
    // Written as a negation so that an undefined size is caught too. 0 means "no known shape", and
    // evaluate skips the shape test when the source has it.
    if (!(width > 0 && height > 0))
        return 0;
    // Example: 1440 × 1080 with a pixel aspect of 4/3 gives 1440 × 1.333 / 1080 = 1.778, and with
    // a quarter turn 1 / 1.778 = 0.5625.
    const double aspect = width * pixelAspect / height;
    return quarterTurn ? 1.0 / aspect : aspect;
}

// Keeps the order of the tracks, since evaluate pairs the lengths of source and output by
// position.
QList<double> soundLengths(const media::MediaFile &file)
{
    QList<double> lengths;
    for (const media::Track *track : file.tracks(media::TrackType::Sound))
        lengths.append(length(*track));
    return lengths;
}

} // namespace

double tolerance(double seconds);

namespace {

// "… 2.5 s shorter" when the lengths differ by more than the tolerance.
std::optional<QString> lengthDiffers(const QString &start, double expected, double measured)
{
    const double difference = std::abs(measured - expected);
    // Against an expected 100 s the tolerance is 0.5 s: 99.6 s passes, 97.5 s is reported as 2.5 s
    // shorter. An undefined length fails this test and so counts as differing.
    if (difference <= tolerance(expected))
        return std::nullopt;
    return start + fixed(difference, 1) + (measured < expected ? QStringLiteral(" s shorter") : QStringLiteral(" s longer"));
}

} // namespace

double tolerance(double seconds)
{
    // Half a percent, but at least 0.15 s, which rules below 30 s: a 10 s clip may differ by 0.15
    // s, a 600 s one by 3 s.
    return std::max(0.15, seconds * 0.005);
}

SourceExpectation expectationSync(const QString &sourcePath, const VideoFacts &facts, bool shrink4K)
{
    // A source that won't open keeps length 0 and no sound lengths, so evaluate turns down a new
    // file of ordinary length instead of accepting it unchecked.
    SourceExpectation expected;
    const media::MediaFile file = media::MediaFile::open(sourcePath);
    double pixelAspect = 1;
    if (file) {
        expected.audioDurations = soundLengths(file);
        // A length that is not a number falls back to the probed one; an unreadable file counts 0 s.
        expected.duration = file.duration().value_or(facts.duration);
        if (const media::Track *picture = file.firstTrack(media::TrackType::Picture)) {
            expected.videoDuration = length(*picture);
            pixelAspect = picture->aspect();
            if ((facts.isTenBit || facts.isHDR) && picture->format)
                expected.colors = ColorInfo(*picture->format).writerColorProperties();
        }
    }
    // A picture track that gives no length of its own is held to the whole file's.
    if (!(expected.videoDuration > 0))
        expected.videoDuration = expected.duration;
    const OutputSize size = BitratePlanner::outputSize(facts.width, facts.height, shrink4K);
    // The planned size is that of the unturned picture. With a rotation of 90 or 270 a planned
    // 1920 × 1080 is expected as 1080 × 1920 on screen; 0 and 180 leave it as it is.
    const bool quarterTurn = facts.rotation % 180 != 0;
    expected.displayWidth = quarterTurn ? size.height : size.width;
    expected.displayHeight = quarterTurn ? size.width : size.height;
    // Takes the unswapped size, because displayAspect does the turn itself; the swapped one would
    // be turned twice.
    expected.displayAspect = displayAspect(double(size.width), double(size.height), pixelAspect, quarterTurn);
    expected.fileBytes = facts.fileBytes;
    return expected;
}

OutputFacts measureSync(const QString &outputPath)
{
    media::MediaFile file = media::MediaFile::open(outputPath);
    if (!file)
        return OutputFacts::unopened();

    OutputFacts out;
    out.opened = true;
    const auto pictures = file.tracks(media::TrackType::Picture);
    const auto sounds = file.tracks(media::TrackType::Sound);
    out.videoTrackCount = qint64(pictures.size());
    out.audioTrackCount = qint64(sounds.size());
    if (!pictures.empty()) {
        // Only the first picture track is described. That is enough, as evaluate rejects any count
        // but one before it looks at these figures.
        const media::Track &track = *pictures.front();
        if (track.format)
            out.videoCodec = VideoProbe::fourCC(track.format->mediaSubtype);
        // The bounding box of the picture's rectangle in pixels under the track's transform; the
        // pixel aspect is checked on its own.
        const bool coded = track.format && track.format->width >= 1;
        const double w = coded ? track.format->width : track.naturalWidth;
        const double h = coded ? track.format->height : track.naturalHeight;
        const media::AffineTransform &t = track.preferredTransform;
        // Example: a quarter turn has a = 0, b = 1, c = -1, d = 0, so 1920 × 1080 gives a width of
        // 0 + 1080 and a height of 1920 + 0. The absolute values make the direction of the turn
        // irrelevant.
        out.displayWidth = rounded(std::abs(t.a * w) + std::abs(t.c * h));
        out.displayHeight = rounded(std::abs(t.b * w) + std::abs(t.d * h));
        out.displayAspect = displayAspect(w, h, track.aspect(), media::rotationDegrees(t) % 180 != 0);
        out.videoDuration = length(track);
        if (track.format)
            out.colors = ColorInfo(*track.format).writerColorProperties();
    }
    out.audioDurations = soundLengths(file);
    out.duration = file.duration().value_or(0.0);

    // Without a picture or a length no frame is tried; framesDecoded then stays empty and fails
    // evaluate's comparison.
    if (!pictures.empty() && out.duration > 0) {
        media::FrameGrabber grabber(file, pictures.front()->index);
        for (double share : decodeAt) {
            media::GrabRequest request;
            // A 60 s file is tried at 6, 30 and 54 s.
            request.time = share * out.duration;
            request.toleranceBefore = decodeTolerance;
            request.toleranceAfter = decodeTolerance;
            request.appliesPreferredTransform = false;
            request.maxPixels = decodeMaxPixels;
            // Only success is recorded and the picture is dropped, so a small, unturned frame will
            // do.
            out.framesDecoded.append(grabber.frameAt(request).has_value());
        }
    }

    const QFileInfo info(outputPath);
    // Set explicitly to none when the file is missing, as the field starts at 0, which would read
    // as a real size.
    out.fileBytes = info.exists() ? std::optional<qint64>(info.size()) : std::nullopt;
    return out;
}

QCoro::Task<SourceExpectation> expectation(QString sourcePath, VideoFacts facts, bool shrink4K)
{
    // The lambda carries its own copies of the arguments, so the worker doesn't depend on the
    // caller's variables.
    auto task = onWorker([=] { return expectationSync(sourcePath, facts, shrink4K); });
    co_return co_await std::move(task);
}

QCoro::Task<OutputFacts> measure(QString outputPath)
{
    auto task = onWorker([=] { return measureSync(outputPath); });
    co_return co_await std::move(task);
}

// The order matters: the tests on opening and track count come first because the figures compared
// later mean nothing without them.
VerificationOutcome evaluate(const SourceExpectation &source, const OutputFacts &output)
{
    if (!output.opened)
        return VerificationOutcome::failed(QStringLiteral("the new file wouldn't open"));
    if (output.videoTrackCount != 1)
        return VerificationOutcome::failed(QStringLiteral("the new file had no single picture track"));
    if (output.videoCodec != u"hvc1" && output.videoCodec != u"hev1")
        return VerificationOutcome::failed(QStringLiteral("the new file wasn't HEVC"));
    if (output.displayWidth != source.displayWidth || output.displayHeight != source.displayHeight)
        return VerificationOutcome::failed(QStringLiteral("it came out a different size"));
    // The allowance is relative: around 1.778 the shape may be off by about 0.018. The negated
    // comparison also rejects an undefined shape.
    if (source.displayAspect > 0
        && !(std::abs(output.displayAspect - source.displayAspect) <= aspectTolerance * source.displayAspect))
        return VerificationOutcome::failed(QStringLiteral("it came out a different shape"));
    // An output without tags differs from a source that has some, so it fails here as well.
    if (source.colors && output.colors != source.colors)
        return VerificationOutcome::failed(QStringLiteral("its colours came out different"));
    if (const auto reason = lengthDiffers(QStringLiteral("it came out "), source.duration, output.duration))
        return VerificationOutcome::failed(*reason);
    // The whole file lasts as long as its longest track: the picture is held to its own length.
    if (const auto reason = lengthDiffers(QStringLiteral("its picture came out "), source.videoDuration, output.videoDuration))
        return VerificationOutcome::failed(*reason);
    if (output.audioTrackCount != source.audioDurations.size())
        return VerificationOutcome::failed(output.audioTrackCount > source.audioDurations.size()
                                               ? QStringLiteral("it gained a sound track")
                                               : QStringLiteral("its sound went missing"));
    // The counts agree by now; the smaller size keeps the index inside both lists whatever facts
    // are passed in.
    const qsizetype pairs = std::min(source.audioDurations.size(), output.audioDurations.size());
    for (qsizetype i = 0; i < pairs; ++i)
        if (!(std::abs(output.audioDurations[i] - source.audioDurations[i]) <= tolerance(source.audioDurations[i])))
            return VerificationOutcome::failed(QStringLiteral("its sound came out a different length"));
    if (output.framesDecoded != QList<bool>{true, true, true})
        return VerificationOutcome::failed(QStringLiteral("some of it didn't play back"));
    // A new file whose size cannot be read proves nothing about the space it saves.
    if (!output.fileBytes)
        return VerificationOutcome::failed(QStringLiteral("the new file's size couldn't be read"));
    // A share exactly at the limit still passes. A source size of 0 allows no comparison and ends
    // as already compact.
    if (source.fileBytes > 0 && double(*output.fileBytes) <= BitratePlanner::maxOutputShare * double(source.fileBytes))
        return VerificationOutcome::passed();
    // Every check held, but the new file is not small enough to be worth the swap.
    return VerificationOutcome::alreadyCompact();
}

} // namespace kbl::Verifier
