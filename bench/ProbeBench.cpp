// Probing a folder of small clips six at a time, as the folder scan does, beside one ffprobe
// process per file (also six at a time). Prints one JSON line; "matches" tells whether our
// sizes, durations and codecs agree with ffprobe's.
//
//   kbl-bench-probe [--files N] [--runs R]
//   kbl-bench-probe --ours FOLDER      (internal: one measured run in a fresh process)
//   kbl-bench-probe --make FOLDER N    (internal: generates the clips)

#include "BenchSupport.h"
#include "Formatting/Numbers.h"
#include "MediaFixtures.h"
#include "Probe/VideoProbe.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Times our probing of generated clips against ffprobe and compares the facts both report. The
// program runs itself again in two internal modes: one child makes the clips, and a new child does
// each measured run of ours, handing its figures back as a line of JSON on standard output. The
// ffprobe processes are spawned straight from the parent, which clocks them and reads their memory
// use as they exit. When the timed runs are over, the parent probes the clips once more itself and
// checks them one by one against ffprobe. The printed figures are medians over the runs.
extern char **environ;

using namespace kbl;
using bench::fail;
using bench::median;
using bench::now;
using bench::peakRssMb;

namespace {

constexpr int scanWidth = 6;

// A mix like a phone's camera folder: both codecs, turned clips, 10-bit HLG, 0-2 sound tracks.
fixtures::ClipSpec clipSpec(int i)
{
    using fixtures::VideoCodec;
    // The test for 7 comes first, so clip 21 is HLG although 3 divides it too. Clips 0, 7 and 14
    // are HLG, 3, 6 and 9 are HEVC in SDR, and 1, 2 and 4 are H.264.
    fixtures::ClipSpec spec = i % 7 == 0 ? fixtures::ClipSpec::hlg10(VideoCodec::Hevc)
        : i % 3 == 0                     ? fixtures::ClipSpec::sdr709(VideoCodec::Hevc)
                                         : fixtures::ClipSpec::sdr709(VideoCodec::H264);
    // Size and length both follow i % 3, so they go together: 160x90 lasts 1.0 s, 320x240 lasts
    // 1.5 s and 128x72 lasts 2.0 s.
    static constexpr int sizes[3][2] = {{160, 90}, {320, 240}, {128, 72}};
    spec.width = sizes[i % 3][0];
    spec.height = sizes[i % 3][1];
    spec.seconds = 1.0 + 0.5 * (i % 3);
    spec.rotation = 90 * (i % 4);
    spec.frameRate = i % 2 ? AVRational{30, 1} : AVRational{25, 1};
    spec.seed = static_cast<std::uint64_t>(i) + 1;
    // Clip 0 is silent, clip 4 has two tracks, and clips 1 to 3 have one; the pattern repeats
    // every five clips.
    const int sound = i % 5 == 0 ? 0 : i % 5 == 4 ? 2 : 1;
    spec.sound.assign(static_cast<std::size_t>(sound), fixtures::SoundTrack{});
    return spec;
}

void makeClips(const QString &folder, int count)
{
    QStringList paths;
    // The number is padded to four digits, so clipsIn's order by name is also the order by number
    // up to 9999. Clip 1 becomes clip-0001.mp4 and clip 2 clip-0002.mov.
    for (int i = 0; i < count; ++i)
        paths.append(QDir(folder).filePath(QStringLiteral("clip-%1.%2").arg(i, 4, 10, QLatin1Char('0')).arg(i % 4 == 1 ? u"mp4" : u"mov")));
    // Atomic because the clips are made on several threads at once; blockingMap returns only when
    // all are done, so the count read afterwards is final.
    std::atomic<int> failures{0};
    QtConcurrent::blockingMap(paths, [&](const QString &path) {
        // The map hands over only the path, so the number is read back from the name: dropping the
        // five characters of "clip-" leaves "0007", which is 7 in base ten.
        const int i = QFileInfo(path).completeBaseName().mid(5).toInt();
        if (fixtures::makeClip(path, clipSpec(i)))
            ++failures;
    });
    if (failures > 0)
        fail(QStringLiteral("%1 clips could not be made").arg(failures.load()));
}

QStringList clipsIn(const QString &folder)
{
    QStringList paths;
    for (const QString &name : QDir(folder).entryList(QDir::Files, QDir::Name))
        paths.append(QDir(folder).filePath(name));
    return paths;
}

std::vector<ProbeResult> probeAll(const QStringList &paths)
{
    QThreadPool pool;
    pool.setMaxThreadCount(scanWidth);
    // Results come back in the order of the paths, whichever probe ends first; matchesPeer relies
    // on this when it pairs them by index.
    const QList<ProbeResult> results =
        QtConcurrent::blockingMapped<QList<ProbeResult>>(&pool, paths, [](const QString &path) { return VideoProbe::probeSync(path); });
    return {results.begin(), results.end()};
}

// One measured run of ours, in this (fresh) process.
int runOurs(const QString &folder)
{
    const QStringList paths = clipsIn(folder);
    // The folder is listed before the clock starts, so only the probing is timed.
    const double start = now();
    const std::vector<ProbeResult> results = probeAll(paths);
    const double seconds = now() - start;
    const auto ok = std::count_if(results.begin(), results.end(), [](const ProbeResult &r) { return r.hasValue(); });
    // measureOurs reads these three keys from standard output, so nothing else may be printed
    // there in this mode.
    std::printf("{\"seconds\":%s,\"rss_mb\":%s,\"ok\":%lld}\n", qPrintable(fixed(seconds, 6)),
                qPrintable(fixed(peakRssMb(QStringLiteral("self")), 1)), static_cast<long long>(ok));
    return 0;
}

struct Measured {
    double seconds = 0;
    double rssMb = 0;
};

Measured measureOurs(const QString &self, const QString &folder, int expected)
{
    QProcess child;
    child.start(self, {QStringLiteral("--ours"), folder});
    if (!child.waitForFinished(600'000) || child.exitCode() != 0)
        fail(QStringLiteral("our probe run failed"));
    const QJsonObject line = QJsonDocument::fromJson(child.readAllStandardOutput()).object();
    // Output that isn't JSON gives an empty object and so 0 here, which counts as every clip
    // having failed.
    if (line.value(u"ok").toInt() != expected)
        fail(QStringLiteral("our probe failed on %1 of %2 clips").arg(expected - line.value(u"ok").toInt()).arg(expected));
    // These seconds are the child's own and leave out its start-up, whereas measurePeer's clock
    // includes starting each ffprobe.
    return {line.value(u"seconds").toDouble(), line.value(u"rss_mb").toDouble()};
}

// ffprobe on every file, at most six processes at once; output to `sink` (a path). The peak
// size of each child is at least this process's size when it spawned it, so the clips are made
// in another process and this one stays small.
Measured measurePeer(const QStringList &paths, const char *sink)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Up to six processes write to this file at once, and appending keeps them from overwriting
    // one another. Without O_CREAT the file must already exist, so main creates it before each
    // run.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, sink, O_WRONLY | O_APPEND, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    double peakKb = 0;
    int running = 0;
    // Waits for whichever child ends next and takes that child's own usage. The peak kept is that
    // of the largest single ffprobe, not the sum of those running together.
    auto reap = [&] {
        int status = 0;
        rusage usage{};
        if (wait4(-1, &status, 0, &usage) < 0)
            fail(QStringLiteral("waiting for ffprobe failed"));
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            fail(QStringLiteral("ffprobe failed"));
        peakKb = std::max(peakKb, static_cast<double>(usage.ru_maxrss));
        --running;
    };
    const double start = now();
    for (const QString &path : paths) {
        // With six running, one must end before the next starts, so the seventh file waits for the
        // first exit among the first six.
        if (running == scanWidth)
            reap();
        // argv points into this buffer, so it has to outlive the spawn call.
        QByteArray file = QFile::encodeName(path);
        char *argv[] = {const_cast<char *>("ffprobe"), const_cast<char *>("-v"), const_cast<char *>("quiet"),
                        const_cast<char *>("-of"), const_cast<char *>("json"), const_cast<char *>("-show_streams"),
                        const_cast<char *>("-show_format"), file.data(), nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, "ffprobe", &actions, nullptr, argv, environ) != 0)
            fail(QStringLiteral("ffprobe could not be started"));
        ++running;
    }
    // The last processes, six at most, are still running after the loop, and the clock stops only
    // once they have ended.
    while (running > 0)
        reap();
    const double seconds = now() - start;
    posix_spawn_file_actions_destroy(&actions);
    return {seconds, peakKb / 1024.0};
}

// Our width, height, duration and codec against ffprobe's for every clip.
bool matchesPeer(const QStringList &paths)
{
    // Probing here can enlarge this process and with it the peaks of ffprobe children spawned
    // later, so main calls this after the last timed run.
    const std::vector<ProbeResult> ours = probeAll(paths);
    for (int i = 0; i < paths.size(); ++i) {
        QProcess peer;
        peer.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("quiet"), QStringLiteral("-of"),
                                               QStringLiteral("json"), QStringLiteral("-show_streams"),
                                               QStringLiteral("-show_format"), paths[i]});
        // A clip that we could not probe ends the comparison here, before its result is
        // dereferenced below.
        if (!peer.waitForFinished(60'000) || !ours[static_cast<std::size_t>(i)])
            return false;
        const QJsonObject doc = QJsonDocument::fromJson(peer.readAllStandardOutput()).object();
        QJsonObject video;
        for (const QJsonValue stream : doc.value(u"streams").toArray()) {
            if (stream.toObject().value(u"codec_type").toString() == u"video") {
                video = stream.toObject();
                break;
            }
        }
        const VideoFacts &f = *ours[static_cast<std::size_t>(i)];
        // ffprobe writes the duration as a JSON string, hence the step through text; a missing one
        // becomes 0.
        const double peerDuration = doc.value(u"format").toObject().value(u"duration").toString().toDouble();
        // The codec is compared by its tag in the container, not by ffprobe's codec name.
        // Durations may differ by 2 ms: 1.5015 passes against 1.5, 1.503 does not.
        if (video.value(u"width").toInteger() != f.width || video.value(u"height").toInteger() != f.height
            || video.value(u"codec_tag_string").toString() != f.videoCodec || std::abs(peerDuration - f.duration) > 0.002)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::setName(QStringLiteral("probe"));
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == u"--ours")
        return runOurs(args[2]);
    if (args.size() == 4 && args[1] == u"--make") {
        makeClips(args[2], args[3].toInt());
        return 0;
    }

    int files = 300;
    int runs = 5;
    // Options come in pairs: a last name without a value is ignored, and a value that isn't a
    // number becomes 1.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--files")
            files = std::max(1, args[i + 1].toInt());
        else if (args[i] == u"--runs")
            runs = std::max(1, args[i + 1].toInt());
    }

    QTemporaryDir folder;
    if (!folder.isValid())
        fail(QStringLiteral("no temporary folder"));
    const QString clips = folder.filePath(QStringLiteral("clips"));
    QDir().mkpath(clips);
    QProcess maker;
    maker.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--make"), clips, QString::number(files)});
    if (!maker.waitForFinished(-1) || maker.exitCode() != 0)
        fail(QStringLiteral("the clips could not be made"));
    const QStringList paths = clipsIn(clips);
    if (paths.size() != files)
        fail(QStringLiteral("the clips could not be made"));
    // The file lies beside the clips folder, not in it, or clipsIn would list it as a clip.
    const QByteArray sink = QFile::encodeName(folder.filePath(QStringLiteral("ffprobe.out")));

    std::vector<double> oursSeconds, peerSeconds, oursRss, peerRss;
    for (int run = 0; run < runs; ++run) {
        QFile(QString::fromUtf8(sink)).open(QIODevice::WriteOnly | QIODevice::Truncate);
        // Alternate which side goes first, so neither always meets a cold cache.
        for (int side = 0; side < 2; ++side) {
            // Run 0 measures ours and then ffprobe, run 1 ffprobe and then ours.
            if ((side == 0) == (run % 2 == 0)) {
                const Measured m = measureOurs(QCoreApplication::applicationFilePath(), clips, files);
                oursSeconds.push_back(m.seconds);
                oursRss.push_back(m.rssMb);
            } else {
                const Measured m = measurePeer(paths, sink.constData());
                peerSeconds.push_back(m.seconds);
                peerRss.push_back(m.rssMb);
            }
        }
    }
    const bool matches = matchesPeer(paths);
    const double ours = median(oursSeconds);
    const double peer = median(peerSeconds);
    std::printf("{\"bench\":\"probe\",\"case\":\"%d clips, %d at a time\",\"ours_s\":%s,\"peer_s\":%s,\"ratio\":%s,"
                "\"ours_rss_mb\":%s,\"peer_rss_mb\":%s,\"files\":%d,\"runs\":%d,\"matches\":%s,"
                "\"aim\":\"<= 0.05x one ffprobe process a file (20x faster), the same facts\",\"met\":%s}\n",
                files, scanWidth, qPrintable(fixed(ours, 6)), qPrintable(fixed(peer, 6)),
                qPrintable(fixed(ours / peer, 4)), qPrintable(fixed(median(oursRss), 1)),
                qPrintable(fixed(median(peerRss), 1)), files, runs, matches ? "true" : "false",
                matches && ours <= 0.05 * peer ? "true" : "false");
    // Only differing facts make the exit code 1; a missed speed aim shows in "met" alone. With
    // ffprobe at 9 s, the aim is met up to 0.45 s.
    return matches ? 0 : 1;
}
