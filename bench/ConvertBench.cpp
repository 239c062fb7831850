// Our converter beside the ffmpeg command line on the same generated clips: the same encoder
// (libx265), preset, average bit rate and key-frame interval on both sides, sound copied; the 4K
// clip is shrunk to a short side of 1080 (ours with shrink4K, ffmpeg with a scale filter to the
// same size). Prints one JSON line per clip with medians of alternating runs: wall times, peak
// memory, processor time (with its ratio beside the wall ratio: the time two conversions side
// by side would take), and how far our output's bit rate is from the target.
//
//   kbl-bench-convert [--runs R]
//   kbl-bench-convert --ours SOURCE OUTPUT [--shrink4K]   (internal: one run in a fresh process)

#include "BenchSupport.h"
#include "Converter/HEVCConverter.h"
#include "Formatting/Numbers.h"
#include "Json/Json.h"
#include "MediaFixtures.h"
#include "Media/MediaFile.h"
#include "Probe/VideoProbe.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace kbl;
using namespace kbl::bench;

namespace {

// One generated source and how to convert it. The name is printed into the JSON line unescaped, so
// it must hold no quotes or backslashes.
struct Clip {
    const char *name;
    int width;
    int height;
    double seconds;
    std::int64_t sourceBitRate;
    // Reaches our side as the shrink4K setting and ffmpeg through the size in the plan.
    bool shrink;
    int runs; // by default
};

// Heights must differ between entries, since the file names in the temporary folder are built from
// them.
const Clip clips[] = {
    {"1080p30 H.264 + AAC, 20 s", 1920, 1080, 20.0, 20'000'000, false, 3},
    {"2160p30 H.264 + AAC, 10 s, shrunk to 1080p", 3840, 2160, 10.0, 45'000'000, true, 5},
};

// Phone-like footage: 8-bit BT.709 H.264 at 30 frames/s with stereo AAC.
fixtures::ClipSpec specFor(const Clip &clip)
{
    fixtures::ClipSpec spec = fixtures::ClipSpec::sdr709(fixtures::VideoCodec::H264);
    spec.width = clip.width;
    spec.height = clip.height;
    spec.seconds = clip.seconds;
    spec.frameRate = {30, 1};
    spec.bitRate = clip.sourceBitRate;
    // At 30 frames/s this puts a key frame at every second of the source.
    spec.keyFrameInterval = 30;
    spec.sound = {fixtures::SoundTrack{}};
    return spec;
}

// Used by the parent to make the plan and by the child to convert, so both derive their bit rate
// from the same settings.
ConversionJob jobFor(const QString &source, const QString &output, bool shrink)
{
    ConversionSettings settings = ConversionSettings::defaults();
    settings.shrink4K = shrink;
    // The qualifier is needed: inside this namespace the plain name finds just the function above,
    // which hides the shared one.
    return bench::jobFor(source, output, FileType::mpeg4, settings);
}

// One conversion of ours, as a job of the fast speed, in this (fresh) process.
int runOurs(const QString &source, const QString &output, bool shrink)
{
    const ConversionJob job = jobFor(source, output, shrink);
    HEVCConverter converter(job);
    const ConversionResult result = converter.runBlocking();
    if (!result)
        fail(QStringLiteral("our conversion failed: ") + result.error().errorDescription());
    // The kernel keeps the high-water mark, so one reading after the conversion covers the whole
    // run.
    const auto text = json::encode(QJsonObject{{QStringLiteral("rss_mb"), peakRssMb(QStringLiteral("self"))},
                                               {QStringLiteral("encoder"), result->encoder},
                                               {QStringLiteral("target_bitrate"), result->targetBitrate}});
    // The parent parses this line from the sink, so nothing else may go to standard output in this
    // mode. An empty object leaves the encoder blank, which the parent then rejects.
    std::printf("%s\n", text ? text->constData() : "{}");
    return 0;
}

// What the parent measured from outside, joined with what the child reported about itself.
struct OursRun {
    Measured measured;
    QString encoder;
    double targetBitrate = 0;
};

OursRun measureOurs(const QString &source, const QString &output, bool shrink, const QString &sink)
{
    // Without this, a file left by the previous run could be taken for this run's result.
    QFile::remove(output);
    // Starts this same program again, so each run has its own memory peak and start-up cost, as
    // ffmpeg does. The order of arguments must match the check at the top of main().
    std::vector<std::string> args{QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString(), "--ours",
                                  QFile::encodeName(source).toStdString(), QFile::encodeName(output).toStdString()};
    if (shrink)
        args.emplace_back("--shrink4K");
    OursRun run;
    run.measured = measureProcess(std::move(args), sink, QStringLiteral("our conversion"));
    QFile out(sink);
    out.open(QIODevice::ReadOnly);
    // Output that is no JSON object yields an empty one, and the lookups below then give 0 or an
    // empty string.
    const QJsonObject line = QJsonDocument::fromJson(out.readAll()).object();
    // Our own reading at the end is exact; the poll may miss the last moments.
    run.measured.rssMb = std::max(run.measured.rssMb, line.value(u"rss_mb").toDouble());
    run.encoder = line.value(u"encoder").toString();
    run.targetBitrate = line.value(u"target_bitrate").toDouble();
    return run;
}

// The same encode with the ffmpeg command line.
Measured measurePeer(const QString &source, const QString &output, const Plan &plan, const QString &sink)
{
    // ffmpeg would overwrite the file anyway; removing it first gives both sides the same starting
    // point.
    QFile::remove(output);
    return measureProcess(bench::ffmpegArgs(source, output, plan), sink, QStringLiteral("ffmpeg"));
}

// The defaults describe a file without a readable picture track: -1 frames can't equal the count
// of a source that has frames.
struct PictureFacts {
    std::int64_t frames = -1;
    double bitRate = 0;
    qint64 width = 0;
    qint64 height = 0;
};

PictureFacts pictureFacts(const QString &path)
{
    // The track pointer comes from this file object, so the figures are copied out while the
    // object is alive.
    media::MediaFile file = media::MediaFile::open(path);
    const media::Track *video = file ? file.firstTrack(media::TrackType::Picture) : nullptr;
    if (!video)
        return {};
    return {video->sampleCount, video->estimatedDataRate, rounded(video->naturalWidth), rounded(video->naturalHeight)};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    setName(QStringLiteral("convert"));
    const QStringList args = app.arguments();
    if ((args.size() == 4 || (args.size() == 5 && args[4] == u"--shrink4K")) && args[1] == u"--ours")
        return runOurs(args[2], args[3], args.size() == 5);

    const int runs = runsArgument(args, 0); // 0: each clip's own count

    QTemporaryDir folder;
    if (!folder.isValid())
        fail(QStringLiteral("no temporary folder"));
    const QString sink = folder.filePath(QStringLiteral("stdout.txt"));
    int status = 0;
    for (const Clip &clip : clips) {
        const QString source = folder.filePath(QStringLiteral("source-%1.mp4").arg(clip.height));
        if (const auto error = fixtures::makeClip(source, specFor(clip)))
            fail(*error);
        const QString ours = folder.filePath(QStringLiteral("ours-%1.mp4").arg(clip.height));
        const QString peer = folder.filePath(QStringLiteral("peer-%1.mp4").arg(clip.height));
        const ConversionJob job = jobFor(source, ours, clip.shrink);
        const Plan plan = planFor(job);

        const int count = runs > 0 ? runs : clip.runs;
        std::vector<double> oursSeconds, peerSeconds, oursCpu, peerCpu, oursRss, peerRss;
        QString encoder;
        double target = 0;
        for (int run = 0; run < count; ++run) {
            // Alternate which side goes first, so neither always meets a cold cache.
            for (int side = 0; side < 2; ++side) {
                if ((side == 0) == (run % 2 == 0)) {
                    const OursRun m = measureOurs(source, ours, clip.shrink, sink);
                    if (m.encoder != u"libx265")
                        fail(QStringLiteral("ours used %1; the ffmpeg side here runs libx265").arg(m.encoder));
                    oursSeconds.push_back(m.measured.seconds);
                    oursCpu.push_back(m.measured.cpuSeconds);
                    oursRss.push_back(m.measured.rssMb);
                    encoder = m.encoder;
                    target = m.targetBitrate;
                } else {
                    const Measured m = measurePeer(source, peer, plan, sink);
                    peerSeconds.push_back(m.seconds);
                    peerCpu.push_back(m.cpuSeconds);
                    peerRss.push_back(m.rssMb);
                }
            }
        }
        if (rounded(target) != plan.bitRate)
            fail(QStringLiteral("ours asked for %1 bit/s, the ffmpeg side for %2").arg(rounded(target)).arg(plan.bitRate));

        const PictureFacts in = pictureFacts(source);
        const PictureFacts out = pictureFacts(ours);
        const PictureFacts other = pictureFacts(peer);
        const bool framesMatch = in.frames > 0 && out.frames == in.frames && other.frames == in.frames;
        const bool sizesMatch = out.width == plan.width && out.height == plan.height && other.width == plan.width
            && other.height == plan.height;
        const double o = median(oursSeconds);
        const double p = median(peerSeconds);
        const double oCpu = median(oursCpu);
        const double pCpu = median(peerCpu);
        const double oRss = median(oursRss);
        const double pRss = median(peerRss);
        const double bitrateError = std::abs(out.bitRate - target) / target;
        const bool met = o / p <= 1.05 && oRss / pRss <= 1.25 && bitrateError <= 0.10;
        if (!framesMatch || !sizesMatch)
            status = 1;
        std::printf("{\"bench\":\"convert\",\"case\":\"%s\",\"ours_s\":%s,\"peer_s\":%s,\"ratio\":%s,"
                    "\"ours_cpu_s\":%s,\"peer_cpu_s\":%s,\"cpu_ratio\":%s,"
                    "\"ours_rss_mb\":%s,\"peer_rss_mb\":%s,\"rss_ratio\":%s,"
                    "\"target_bitrate\":%lld,\"ours_bitrate\":%lld,\"bitrate_error\":%s,\"peer_bitrate\":%lld,\"runs\":%d,"
                    "\"encoder\":\"%s\",\"preset\":\"%s\",\"size\":\"%lldx%lld\",\"frames_match\":%s,"
                    "\"sizes_match\":%s,\"aim\":\"<= 1.05x the ffmpeg command in time, <= 1.25x its peak memory, "
                    "the bit rate within 10 percent of the target\",\"met\":%s}\n",
                    clip.name, qPrintable(fixed(o, 3)), qPrintable(fixed(p, 3)), qPrintable(fixed(o / p, 4)),
                    qPrintable(fixed(oCpu, 1)), qPrintable(fixed(pCpu, 1)), qPrintable(fixed(oCpu / pCpu, 4)),
                    qPrintable(fixed(oRss, 1)), qPrintable(fixed(pRss, 1)), qPrintable(fixed(oRss / pRss, 4)),
                    static_cast<long long>(rounded(target)), static_cast<long long>(rounded(out.bitRate)),
                    qPrintable(fixed(bitrateError, 4)), static_cast<long long>(rounded(other.bitRate)), count,
                    qPrintable(encoder), x265Preset() ? x265Preset() : "default (medium)",
                    static_cast<long long>(plan.width), static_cast<long long>(plan.height),
                    framesMatch ? "true" : "false", sizesMatch ? "true" : "false", met ? "true" : "false");
        std::fflush(stdout);
    }
    return status;
}
