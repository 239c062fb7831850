// A whole batch through the engine and the item processor (scan, probe, convert, check, save) on
// a folder of generated clips of mixed sizes, beside a shell loop of the ffmpeg command with the
// same encoder, preset, bit rate, key-frame interval and output size for each clip. The clips
// that are already small go through both sides too: ours converts, checks and keeps them.
// Prints one JSON line with medians of alternating runs, each with its range over the runs (a
// ratio's range is that of the runs' own ratios); the aim is at most 1.05 times the loop in wall
// time and in processor time.
//
//   kbl-bench-batch [--runs R]
//   kbl-bench-batch --ours FOLDER STATE CACHE   (internal: one batch in a fresh process)

#include "BenchSupport.h"
#include "Engine/ConversionEngine.h"
#include "Engine/HEVCItemProcessor.h"
#include "FolderLibrary/FolderLibrary.h"
#include "Formatting/Numbers.h"
#include "Json/Json.h"
#include "MediaFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>

using namespace kbl;
using namespace kbl::bench;

namespace {

// One row of the batch. The suffix of `name` also chooses the output type on the ffmpeg side, and
// no two rows may share a name, since all clips go into one folder.
struct Clip {
    const char *name;
    fixtures::VideoCodec codec;
    int width;
    int height;
    double seconds;
    std::int64_t bitRate;
};

// Phone-like footage of every common size, and three videos that are small already.
const Clip clips[] = {
    {"uhd-landscape.mov", fixtures::VideoCodec::H264, 3840, 2160, 3, 45'000'000},
    {"uhd-portrait.mp4", fixtures::VideoCodec::H264, 2160, 3840, 3, 45'000'000},
    {"fhd-1.mov", fixtures::VideoCodec::H264, 1920, 1080, 4, 20'000'000},
    {"fhd-2.mp4", fixtures::VideoCodec::H264, 1920, 1080, 4, 16'000'000},
    {"fhd-portrait.mov", fixtures::VideoCodec::H264, 1080, 1920, 4, 18'000'000},
    {"fhd-long.m4v", fixtures::VideoCodec::H264, 1920, 1080, 8, 12'000'000},
    {"hd-1.mov", fixtures::VideoCodec::H264, 1280, 720, 5, 8'000'000},
    {"hd-2.mp4", fixtures::VideoCodec::H264, 1280, 720, 5, 6'000'000},
    {"hd-3.mov", fixtures::VideoCodec::H264, 1280, 720, 6, 5'000'000},
    {"small-hevc.mov", fixtures::VideoCodec::Hevc, 640, 360, 5, 300'000},
    {"small-hevc.mp4", fixtures::VideoCodec::Hevc, 854, 480, 5, 500'000},
    {"small-h264.mov", fixtures::VideoCodec::H264, 640, 360, 5, 250'000},
};
constexpr int clipCount = int(std::size(clips));
constexpr int defaultRuns = 3;
constexpr double aim = 1.05;

// Both sides take their settings from here: the engine directly, the ffmpeg loop through the job
// its arguments are planned from. A change here therefore reaches both.
ConversionSettings batchSettings()
{
    ConversionSettings settings = ConversionSettings::defaults(); // fast: no pacing, no rests
    settings.shrink4K = true;
    return settings;
}

fixtures::ClipSpec specFor(const Clip &clip, std::uint64_t seed)
{
    fixtures::ClipSpec spec = fixtures::ClipSpec::sdr709(clip.codec);
    spec.width = clip.width;
    spec.height = clip.height;
    spec.seconds = clip.seconds;
    spec.frameRate = {30, 1};
    spec.bitRate = clip.bitRate;
    spec.keyFrameInterval = 30;
    spec.sound = {fixtures::SoundTrack{}};
    spec.seed = seed;
    return spec;
}

// One batch of ours in this (fresh) process: the folder library scans the folder and the engine
// converts everything it found. Prints what became of the items.
int runOurs(const QString &folder, const QString &state, const QString &cache)
{
    // The library and the queue store are given the same state folder, which measureOurs names
    // anew for each run, so that no batch starts from the state of an earlier one.
    FolderLibrary library({FolderSource::make(folder)}, state, FolderLibrary::Options{{}, cache, {}});
    LibraryRouter router({&library});
    QueueStore store(state);
    HEVCItemProcessor processor;
    // The conditions are fixed at a nominal thermal state, so the engine is not told how warm the
    // machine really is.
    ConversionEngine engine(&router, &store, &processor,
                            [] { return DeviceConditions{DeviceConditions::Thermal::nominal, std::nullopt, true}; });

    const double started = now();
    const QList<VideoItem> found = library.scanSync(1, {});
    const double scanned = now() - started;

    QEventLoop loop;
    std::optional<QueueFile> finished;
    // Set before `start`, so that a batch finishing inside that call is caught too.
    engine.onFinished = [&](const QueueFile &batch) {
        finished = batch;
        loop.quit();
    };
    engine.start(found, batchSettings(), {});
    // A batch that finished during `start` has already called quit, and a quit before exec has no
    // effect, so entering the loop then would wait forever.
    if (!finished)
        loop.exec();

    int done = 0;
    int compact = 0;
    QJsonArray failures;
    // The order matters: an item counts as compact only when it is not done, and what is neither
    // goes to `failures` with its reason, or `not finished`. So done, compact and failures add up
    // to the number of items.
    for (const QueueItem &item : finished->items) {
        if (item.state == ItemState::done)
            ++done;
        else if (item.alreadyCompact)
            ++compact;
        else
            failures.append(item.fileName + QStringLiteral(": ") + item.reason.value_or(QStringLiteral("not finished")));
    }
    const auto text = json::encode(QJsonObject{{QStringLiteral("rss_mb"), peakRssMb(QStringLiteral("self"))},
                                               {QStringLiteral("scan_s"), scanned},
                                               {QStringLiteral("items"), qint64(finished->items.size())},
                                               {QStringLiteral("done"), done},
                                               {QStringLiteral("compact"), compact},
                                               {QStringLiteral("failures"), failures}});
    std::printf("%s\n", text ? text->constData() : "{}");
    // Failed items do not change the exit code; the parent process finds them in the printed line.
    return 0;
}

struct OursRun {
    Measured measured;
    QJsonObject line;
};

// A fresh state folder and work place per run; the new files beside the originals go after it.
OursRun measureOurs(const QString &folder, const QString &scratch, const QString &sink, int run)
{
    const QString state = scratch + QStringLiteral("/state-%1").arg(run);
    const QString cache = scratch + QStringLiteral("/cache-%1").arg(run);
    QDir().mkpath(cache);
    OursRun out;
    // The program starts itself again with --ours, which main hands to runOurs. A fresh process
    // keeps the peak memory of one run from showing up in the next.
    out.measured = measureProcess({QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString(), "--ours",
                                   QFile::encodeName(folder).toStdString(), QFile::encodeName(state).toStdString(),
                                   QFile::encodeName(cache).toStdString()},
                                  sink, QStringLiteral("our batch"));
    QFile text(sink);
    text.open(QIODevice::ReadOnly);
    // Output that is not JSON gives an empty object; its `items` then reads as 0, which the check
    // in main does not accept.
    out.line = QJsonDocument::fromJson(text.readAll()).object();
    out.measured.rssMb = std::max(out.measured.rssMb, out.line.value(u"rss_mb").toDouble());
    // Files with `(HEVC` in their names are taken as the output of this run. Left in place, they
    // would lie in the folder that the next run scans, where exactly the generated clips are
    // expected.
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*(HEVC*")}, QDir::Files))
        QFile::remove(folder + QLatin1Char('/') + name);
    QDir(state).removeRecursively();
    QDir(cache).removeRecursively();
    return out;
}

// Single quotes for the shell.
std::string shellQuoted(const std::string &word)
{
    // A single quote cannot stand inside single quotes, so the quoted part is closed, an escaped
    // quote added and a new part opened: it's becomes 'it'\''s'.
    std::string out = "'";
    for (const char c : word)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The shell loop: one line of ffmpeg arguments per clip, run one after the other.
QString writePeerScript(const QString &folder, const QString &outputs, const QString &scratch)
{
    QFile list(scratch + QStringLiteral("/peer.list"));
    if (!list.open(QIODevice::WriteOnly))
        fail(QStringLiteral("the clip list could not be written"));
    for (const Clip &clip : clips) {
        const QString source = folder + QLatin1Char('/') + QString::fromUtf8(clip.name);
        const OutputFileType type = ConversionJob::fileTypeForExtension(QFileInfo(source).suffix());
        // ffmpeg's muxer for ".m4v" takes no HEVC; ".mp4" is the same file family.
        const QString extension = type.extension == u"m4v" ? QStringLiteral("mp4") : type.extension;
        // small-hevc.mov and small-hevc.mp4 share their base name, so the extension alone keeps
        // their outputs apart.
        const QString output = outputs + QLatin1Char('/') + QFileInfo(source).completeBaseName() + QLatin1Char('.') + extension;
        std::vector<std::string> args = ffmpegArgs(source, output, planFor(jobFor(source, output, type.type, batchSettings())));
        std::string line;
        for (std::size_t i = 1; i < args.size(); ++i) // the loop names the program itself
            line += (i > 1 ? " " : "") + shellQuoted(args[i]);
        list.write(line.c_str());
        // The newline ends the record of each clip; `read` reports failure on a last line without
        // one, which would drop the last clip from the loop.
        list.write("\n");
    }
    list.close();

    const QString script = scratch + QStringLiteral("/peer.sh");
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("the shell loop could not be written"));
    // `read -r` with an empty IFS leaves backslashes and outer blanks as they are, `eval` undoes
    // the quoting into positional parameters, and "$@" passes them on word by word. The first
    // ffmpeg that fails ends the script with status 1, so that a broken batch does not look
    // finished.
    const std::string loop = "while IFS= read -r args; do\n"
                             "  eval \"set -- $args\"\n"
                             "  ffmpeg \"$@\" || exit 1\n"
                             "done < " + shellQuoted(QFile::encodeName(list.fileName()).toStdString()) + "\n";
    file.write(loop.c_str());
    return script;
}

Measured measurePeer(const QString &script, const QString &outputs, const QString &sink)
{
    // Emptied before the measurement starts, so each run writes into a new folder and the clean-up
    // is not timed.
    QDir(outputs).removeRecursively();
    QDir().mkpath(outputs);
    return measureProcess({"sh", QFile::encodeName(script).toStdString()}, sink, QStringLiteral("the ffmpeg loop"));
}

// "[low,high]" of the values, to `digits` after the point.
std::string range(const std::vector<double> &values, int digits)
{
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return "[" + fixed(*low, digits).toStdString() + "," + fixed(*high, digits).toStdString() + "]";
}

// Each run's ours ÷ peer.
std::vector<double> ratios(const std::vector<double> &ours, const std::vector<double> &peer)
{
    std::vector<double> out;
    for (std::size_t i = 0; i < ours.size() && i < peer.size(); ++i)
        out.push_back(ours[i] / peer[i]);
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    setName(QStringLiteral("batch"));
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == u"--ours")
        return runOurs(args[2], args[3], args[4]);

    const int runs = runsArgument(args, defaultRuns);

    QTemporaryDir scratch;
    if (!scratch.isValid())
        fail(QStringLiteral("no temporary folder"));
    const QString folder = scratch.filePath(QStringLiteral("Videos"));
    const QString outputs = scratch.filePath(QStringLiteral("peer"));
    QDir().mkpath(folder);
    qint64 sourceBytes = 0;
    std::uint64_t seed = 1;
    for (const Clip &clip : clips) {
        const QString path = folder + QLatin1Char('/') + QString::fromUtf8(clip.name);
        if (const auto error = fixtures::makeClip(path, specFor(clip, seed++)))
            fail(*error);
        sourceBytes += QFileInfo(path).size();
    }
    const QString script = writePeerScript(folder, outputs, scratch.path());
    const QString sink = scratch.filePath(QStringLiteral("stdout.txt"));

    std::vector<double> oursSeconds, peerSeconds, oursCpu, peerCpu, oursRss, peerRss, scanSeconds;
    QJsonObject last;
    for (int run = 0; run < runs; ++run) {
        // Alternate which side goes first, so neither always meets a cold cache.
        for (int side = 0; side < 2; ++side) {
            if ((side == 0) == (run % 2 == 0)) {
                const OursRun m = measureOurs(folder, scratch.path(), sink, run);
                if (m.line.value(u"items").toInt() != clipCount || !m.line.value(u"failures").toArray().isEmpty())
                    fail(QStringLiteral("our batch did not convert every clip: ")
                         + QString::fromUtf8(QJsonDocument(m.line).toJson(QJsonDocument::Compact)));
                oursSeconds.push_back(m.measured.seconds);
                oursCpu.push_back(m.measured.cpuSeconds);
                oursRss.push_back(m.measured.rssMb);
                scanSeconds.push_back(m.line.value(u"scan_s").toDouble());
                last = m.line;
            } else {
                const Measured m = measurePeer(script, outputs, sink);
                peerSeconds.push_back(m.seconds);
                peerCpu.push_back(m.cpuSeconds);
                peerRss.push_back(m.rssMb);
            }
        }
    }

    const double wall = median(oursSeconds) / median(peerSeconds);
    const double cpu = median(oursCpu) / median(peerCpu);
    const double rss = median(oursRss) / median(peerRss);
    std::printf("{\"bench\":\"batch\",\"case\":\"%d clips, 4K to small, %s MB\",\"ours_s\":%s,\"ours_s_range\":%s,"
                "\"peer_s\":%s,\"peer_s_range\":%s,\"ratio\":%s,\"ratio_range\":%s,\"ours_cpu_s\":%s,"
                "\"ours_cpu_s_range\":%s,\"peer_cpu_s\":%s,\"peer_cpu_s_range\":%s,\"cpu_ratio\":%s,"
                "\"cpu_ratio_range\":%s,\"ours_rss_mb\":%s,\"peer_rss_mb\":%s,\"rss_ratio\":%s,"
                "\"rss_ratio_range\":%s,\"ours_scan_s\":%s,\"done\":%lld,\"kept_compact\":%lld,\"runs\":%d,"
                "\"preset\":\"%s\",\"aim\":\"ratio and cpu_ratio <= %s\",\"met\":%s}\n",
                clipCount, qPrintable(fixed(double(sourceBytes) / 1e6, 1)), qPrintable(fixed(median(oursSeconds), 3)),
                range(oursSeconds, 3).c_str(), qPrintable(fixed(median(peerSeconds), 3)), range(peerSeconds, 3).c_str(),
                qPrintable(fixed(wall, 4)), range(ratios(oursSeconds, peerSeconds), 4).c_str(),
                qPrintable(fixed(median(oursCpu), 1)), range(oursCpu, 1).c_str(), qPrintable(fixed(median(peerCpu), 1)),
                range(peerCpu, 1).c_str(), qPrintable(fixed(cpu, 4)), range(ratios(oursCpu, peerCpu), 4).c_str(),
                qPrintable(fixed(median(oursRss), 1)), qPrintable(fixed(median(peerRss), 1)), qPrintable(fixed(rss, 4)),
                range(ratios(oursRss, peerRss), 4).c_str(), qPrintable(fixed(median(scanSeconds), 3)),
                static_cast<long long>(last.value(u"done").toInteger()),
                static_cast<long long>(last.value(u"compact").toInteger()), runs,
                x265Preset() ? x265Preset() : "default (medium)", qPrintable(fixed(aim, 2)),
                wall <= aim && cpu <= aim ? "true" : "false");
    return 0;
}
