// Our converter beside the ffmpeg command line on the same generated clips: libx265 on both
// sides with the same preset, average bit rate and key-frame interval, sound copied. Prints one
// JSON line per clip; "frames_match" tells whether both files hold every frame of the source.
//
//   kbl-bench-convert [--runs R]
//   kbl-bench-convert --ours SOURCE OUTPUT     (internal: one measured run in a fresh process)

#include "Bitrate/BitratePlanner.h"
#include "Converter/HEVCConverter.h"
#include "Encode/HevcEncoder.h"
#include "Formatting/Numbers.h"
#include "MediaFixtures.h"
#include "Media/MediaFile.h"
#include "Probe/VideoProbe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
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
    const QByteArray text = message.toUtf8();
    std::fprintf(stdout, "{\"bench\":\"convert\",\"error\":\"%s\"}\n", text.constData());
    std::exit(1);
}

struct Clip {
    const char *name;
    int width;
    int height;
    double seconds;
    std::int64_t sourceBitRate;
};

const Clip clips[] = {
    {"1080p30 H.264 + AAC, 3 s", 1920, 1080, 3.0, 20'000'000},
    {"2160p30 H.264 + AAC, 2 s", 3840, 2160, 2.0, 45'000'000},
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

ConversionJob jobFor(const QString &source, const QString &output)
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
    return job;
}

double peakRssMb(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// One measured conversion of ours, in this (fresh) process.
int runOurs(const QString &source, const QString &output)
{
    const ConversionJob job = jobFor(source, output);
    HEVCConverter converter(job);
    const double start = now();
    const ConversionResult result = converter.runBlocking();
    const double seconds = now() - start;
    if (!result) {
        std::printf("{\"error\":\"%s\"}\n", qPrintable(result.error().errorDescription()));
        return 1;
    }
    std::printf("{\"seconds\":%s,\"rss_mb\":%s}\n", qPrintable(fixed(seconds, 6)),
                qPrintable(fixed(peakRssMb(RUSAGE_SELF), 1)));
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

struct Measured {
    double seconds = 0;
    double rssMb = 0;
};

Measured measureOurs(const QString &source, const QString &output)
{
    QFile::remove(output);
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--ours"), source, output});
    if (!child.waitForFinished(1'800'000) || child.exitCode() != 0)
        fail(QStringLiteral("our conversion failed: ") + QString::fromUtf8(child.readAllStandardOutput()).trimmed());
    const QJsonObject line = QJsonDocument::fromJson(child.readAllStandardOutput()).object();
    return {line.value(u"seconds").toDouble(), line.value(u"rss_mb").toDouble()};
}

// The same encode with the ffmpeg command line.
Measured measurePeer(const QString &source, const QString &output, const ConversionJob &job)
{
    QFile::remove(output);
    const qint64 bitRate = rounded(BitratePlanner::targetBitrate(job.facts, job.settings));
    const qint64 keyInterval = std::max<qint64>(1, rounded(job.facts.fps * 2));
    std::vector<std::string> args{"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", QFile::encodeName(source).toStdString(),
                                  "-map", "0:v:0", "-map", "0:a?", "-c:v", "libx265"};
    if (const char *preset = x265Preset())
        args.insert(args.end(), {"-preset", preset});
    args.insert(args.end(), {"-b:v", std::to_string(bitRate), "-g", std::to_string(keyInterval), "-x265-params",
                             "log-level=none:open-gop=0", "-tag:v", "hvc1", "-c:a", "copy",
                             QFile::encodeName(output).toStdString()});
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const double start = now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ) != 0)
        fail(QStringLiteral("ffmpeg could not be started"));
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) < 0)
        fail(QStringLiteral("waiting for ffmpeg failed"));
    const double seconds = now() - start;
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(QStringLiteral("ffmpeg failed"));
    return {seconds, static_cast<double>(usage.ru_maxrss) / 1024.0};
}

// With a working hardware encoder ours does not run libx265, and the two sides differ.
bool hardwareEncoder()
{
    encode::HardwareDevices devices;
    const auto kinds = encode::hevcEncoderKinds(true);
    return std::any_of(kinds.begin(), kinds.end(), [&](encode::HevcEncoderKind k) { return devices.available(k); });
}

std::int64_t pictureCount(const QString &path)
{
    media::MediaFile file = media::MediaFile::open(path);
    const media::Track *video = file ? file.firstTrack(media::TrackType::Picture) : nullptr;
    return video ? video->sampleCount : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == u"--ours")
        return runOurs(args[2], args[3]);

    int runs = 3;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--runs")
            runs = std::max(1, args[i + 1].toInt());
    }

    QTemporaryDir folder;
    if (!folder.isValid())
        fail(QStringLiteral("no temporary folder"));
    int status = 0;
    const bool hardware = hardwareEncoder();
    for (const Clip &clip : clips) {
        const QString source = folder.filePath(QStringLiteral("source-%1.mp4").arg(clip.height));
        if (const auto error = fixtures::makeClip(source, specFor(clip)))
            fail(*error);
        const QString ours = folder.filePath(QStringLiteral("ours-%1.mp4").arg(clip.height));
        const QString peer = folder.filePath(QStringLiteral("peer-%1.mp4").arg(clip.height));
        const ConversionJob job = jobFor(source, ours);

        std::vector<double> oursSeconds, peerSeconds, oursRss, peerRss;
        for (int run = 0; run < runs; ++run) {
            // Alternate which side goes first, so neither always meets a cold cache.
            for (int side = 0; side < 2; ++side) {
                if ((side == 0) == (run % 2 == 0)) {
                    const Measured m = measureOurs(source, ours);
                    oursSeconds.push_back(m.seconds);
                    oursRss.push_back(m.rssMb);
                } else {
                    const Measured m = measurePeer(source, peer, job);
                    peerSeconds.push_back(m.seconds);
                    peerRss.push_back(m.rssMb);
                }
            }
        }
        const std::int64_t frames = pictureCount(source);
        const bool framesMatch = frames > 0 && pictureCount(ours) == frames && pictureCount(peer) == frames;
        if (!framesMatch)
            status = 1;
        const double o = median(oursSeconds);
        const double p = median(peerSeconds);
        std::printf("{\"bench\":\"convert\",\"case\":\"%s\",\"ours_s\":%s,\"peer_s\":%s,\"ratio\":%s,"
                    "\"ours_rss_mb\":%s,\"peer_rss_mb\":%s,\"runs\":%d,\"ours_encoder\":\"%s\",\"preset\":\"%s\","
                    "\"bit_rate\":%lld,\"ours_bytes\":%lld,\"peer_bytes\":%lld,\"frames_match\":%s}\n",
                    clip.name, qPrintable(fixed(o, 6)), qPrintable(fixed(p, 6)), qPrintable(fixed(o / p, 4)),
                    qPrintable(fixed(median(oursRss), 1)), qPrintable(fixed(median(peerRss), 1)), runs, hardware ? "hardware" : "libx265",
                    x265Preset() ? x265Preset() : "default (medium)",
                    static_cast<long long>(rounded(BitratePlanner::targetBitrate(job.facts, job.settings))),
                    static_cast<long long>(QFileInfo(ours).size()), static_cast<long long>(QFileInfo(peer).size()),
                    framesMatch ? "true" : "false");
        std::fflush(stdout);
    }
    return status;
}
