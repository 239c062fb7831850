// Our converter beside the ffmpeg command line on the same generated clips: the same encoder
// (libx265), preset, average bit rate and key-frame interval on both sides, sound copied; the 4K
// clip is shrunk to a short side of 1080 (ours with shrink4K, ffmpeg with a scale filter to the
// same size). Prints one JSON line per clip with medians of alternating runs: wall times, peak
// memory, processor time, and how far our output's bit rate is from the target.
//
//   kbl-bench-convert [--runs R]
//   kbl-bench-convert --ours SOURCE OUTPUT [--shrink4K]   (internal: one run in a fresh process)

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
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

using namespace kbl;

namespace {

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

[[noreturn]] void fail(const QString &message)
{
    const auto text = json::encode(QJsonObject{{QStringLiteral("bench"), QStringLiteral("convert")},
                                               {QStringLiteral("error"), message}});
    std::printf("%s\n", text ? text->constData() : "{\"bench\":\"convert\",\"error\":\"?\"}");
    std::exit(1);
}

struct Clip {
    const char *name;
    int width;
    int height;
    double seconds;
    std::int64_t sourceBitRate;
    bool shrink;
    int runs; // by default
};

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
    spec.keyFrameInterval = 30;
    spec.sound = {fixtures::SoundTrack{}};
    return spec;
}

ConversionJob jobFor(const QString &source, const QString &output, bool shrink)
{
    const ProbeResult facts = VideoProbe::probeSync(source);
    if (!facts)
        fail(QStringLiteral("the source could not be probed"));
    ConversionJob job;
    job.source = source;
    job.output = output;
    job.fileType = FileType::mpeg4;
    job.facts = *facts;
    job.settings = ConversionSettings::defaults();
    job.settings.shrink4K = shrink;
    return job;
}

// Peak resident size of a running process since it started its program (VmHWM), in MiB.
double peakRssMb(const QString &pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// One conversion of ours, as a job of the fast speed, in this (fresh) process.
int runOurs(const QString &source, const QString &output, bool shrink)
{
    const ConversionJob job = jobFor(source, output, shrink);
    HEVCConverter converter(job);
    const ConversionResult result = converter.runBlocking();
    if (!result)
        fail(QStringLiteral("our conversion failed: ") + result.error().errorDescription());
    const auto text = json::encode(QJsonObject{{QStringLiteral("rss_mb"), peakRssMb(QStringLiteral("self"))},
                                               {QStringLiteral("encoder"), result->encoder},
                                               {QStringLiteral("target_bitrate"), result->targetBitrate}});
    std::printf("%s\n", text ? text->constData() : "{}");
    return 0;
}

// The preset our converter gives libx265. The fallback ladder reaches libx265 only once the
// hardware requirement is dropped, and by then the speed preference is gone too.
const char *x265Preset()
{
    ConversionJob job;
    job.facts.width = 1920;
    job.facts.height = 1080;
    job.facts.fps = 30;
    job.settings = ConversionSettings::defaults();
    const DerivedValues derived = DerivedValues::from(job, 1920, 1080, std::nullopt);
    const VideoSettings full = videoSettings(derived, compressionProperties(job.facts, derived, HEVCConverter::prioritizeSpeed()));
    const auto picked = HEVCConverter::applicableVideoSettings(
        full, [](const VideoSettings &s) { return !s.requireHardwareAcceleratedEncoder.value_or(false); }, false);
    const bool fast = picked && picked->compressionProperties
        && picked->compressionProperties->prioritizeEncodingSpeedOverQuality.value_or(false);
    return fast ? "faster" : nullptr;
}

double secondsOf(const timeval &t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

struct Measured {
    double seconds = 0;
    double cpuSeconds = 0; // user and system time of the process
    double rssMb = 0;
};

// Runs a program to its end with its standard output in `sink`. The peak memory is read from
// /proc while it runs: the rusage of a child also counts the pages of the process that spawned it.
Measured measureProcess(std::vector<std::string> args, const QString &sink, const QString &what)
{
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray sinkPath = QFile::encodeName(sink);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, sinkPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const double start = now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        fail(what + QStringLiteral(" could not be started"));
    const QString pidText = QString::number(pid);
    double peak = 0;
    int status = 0;
    rusage usage{};
    for (;;) {
        peak = std::max(peak, peakRssMb(pidText));
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            break;
        if (done < 0)
            fail(QStringLiteral("waiting for ") + what + QStringLiteral(" failed"));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const double seconds = now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        QFile out(sink);
        out.open(QIODevice::ReadOnly);
        fail(what + QStringLiteral(" failed: ") + QString::fromUtf8(out.readAll()).trimmed());
    }
    return {seconds, secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime), peak};
}

struct OursRun {
    Measured measured;
    QString encoder;
    double targetBitrate = 0;
};

OursRun measureOurs(const QString &source, const QString &output, bool shrink, const QString &sink)
{
    QFile::remove(output);
    std::vector<std::string> args{QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString(), "--ours",
                                  QFile::encodeName(source).toStdString(), QFile::encodeName(output).toStdString()};
    if (shrink)
        args.emplace_back("--shrink4K");
    OursRun run;
    run.measured = measureProcess(std::move(args), sink, QStringLiteral("our conversion"));
    QFile out(sink);
    out.open(QIODevice::ReadOnly);
    const QJsonObject line = QJsonDocument::fromJson(out.readAll()).object();
    // Our own reading at the end is exact; the poll may miss the last moments.
    run.measured.rssMb = std::max(run.measured.rssMb, line.value(u"rss_mb").toDouble());
    run.encoder = line.value(u"encoder").toString();
    run.targetBitrate = line.value(u"target_bitrate").toDouble();
    return run;
}

// What our converter gives the encoder for this job.
struct Plan {
    qint64 bitRate = 0;
    qint64 keyInterval = 0;
    qint64 width = 0;
    qint64 height = 0;
    bool resized = false;
};

Plan planFor(const ConversionJob &job)
{
    const DerivedValues derived = DerivedValues::from(job, job.facts.width, job.facts.height, std::nullopt);
    const CompressionProperties c = compressionProperties(job.facts, derived, HEVCConverter::prioritizeSpeed());
    return {c.averageBitRate, c.maxKeyFrameInterval.value_or(std::max<qint64>(1, rounded(job.facts.fps * 2))),
            derived.output.width, derived.output.height, derived.resized};
}

// The same encode with the ffmpeg command line.
Measured measurePeer(const QString &source, const QString &output, const Plan &plan, const QString &sink)
{
    QFile::remove(output);
    std::vector<std::string> args{"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", QFile::encodeName(source).toStdString(),
                                  "-map", "0:v:0", "-map", "0:a?"};
    if (plan.resized)
        args.insert(args.end(), {"-vf", "scale=" + std::to_string(plan.width) + ":" + std::to_string(plan.height)});
    args.insert(args.end(), {"-c:v", "libx265"});
    if (const char *preset = x265Preset())
        args.insert(args.end(), {"-preset", preset});
    args.insert(args.end(), {"-b:v", std::to_string(plan.bitRate), "-g", std::to_string(plan.keyInterval),
                             "-x265-params", "log-level=none:open-gop=0", "-tag:v", "hvc1", "-c:a", "copy",
                             QFile::encodeName(output).toStdString()});
    return measureProcess(std::move(args), sink, QStringLiteral("ffmpeg"));
}

struct PictureFacts {
    std::int64_t frames = -1;
    double bitRate = 0;
    qint64 width = 0;
    qint64 height = 0;
};

PictureFacts pictureFacts(const QString &path)
{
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
    const QStringList args = app.arguments();
    if ((args.size() == 4 || (args.size() == 5 && args[4] == u"--shrink4K")) && args[1] == u"--ours")
        return runOurs(args[2], args[3], args.size() == 5);

    int runs = 0; // 0: each clip's own count
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--runs")
            runs = std::max(1, args[i + 1].toInt());
    }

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
        const double oRss = median(oursRss);
        const double pRss = median(peerRss);
        const double bitrateError = std::abs(out.bitRate - target) / target;
        const bool met = o / p <= 1.05 && oRss / pRss <= 1.25 && bitrateError <= 0.10;
        if (!framesMatch || !sizesMatch)
            status = 1;
        std::printf("{\"bench\":\"convert\",\"case\":\"%s\",\"ours_s\":%s,\"peer_s\":%s,\"ratio\":%s,"
                    "\"ours_cpu_s\":%s,\"peer_cpu_s\":%s,\"ours_rss_mb\":%s,\"peer_rss_mb\":%s,\"rss_ratio\":%s,"
                    "\"target_bitrate\":%lld,\"ours_bitrate\":%lld,\"bitrate_error\":%s,\"peer_bitrate\":%lld,\"runs\":%d,"
                    "\"encoder\":\"%s\",\"preset\":\"%s\",\"size\":\"%lldx%lld\",\"frames_match\":%s,"
                    "\"sizes_match\":%s,\"targets_met\":%s}\n",
                    clip.name, qPrintable(fixed(o, 3)), qPrintable(fixed(p, 3)), qPrintable(fixed(o / p, 4)),
                    qPrintable(fixed(median(oursCpu), 1)), qPrintable(fixed(median(peerCpu), 1)),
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
