/*
 * Times child processes, samples their peak memory, and turns a conversion job into settings that
 * ffmpeg can be given too. A job starts in jobFor(), which probes the source; planFor() derives
 * bit rate, key interval and size from it, and ffmpegArgs() spells these as a command that
 * measureProcess() can run. Errors end the process through fail(), so callers get no error value
 * to check. The name set by setName() is shared state that fail() reads, so it has to be set first
 * or the error line carries "?".
 */
#include "BenchSupport.h"

#include "Converter/ConverterSettings.h"
#include "Converter/HEVCConverter.h"
#include "Formatting/Numbers.h"
#include "Json/Json.h"
#include "Probe/VideoProbe.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program; measureProcess() hands it on so that the child
// inherits the environment.
extern char **environ;

namespace kbl::bench {

namespace {

QString &benchName()
{
    static QString name = QStringLiteral("?");
    return name;
}

// Joins whole seconds and microseconds: 2 s and 500000 us give 2.5.
double secondsOf(const timeval &t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// Gives 0 when the process is gone or has no such line, which leaves a maximum taken over several
// processes unchanged.
double ownPeakRssMb(const QString &pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The kernel writes the figure in kB after the label: "VmHWM: 204800 kB" loses its first 6
        // characters, keeps 204800 and becomes 200 MiB.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

} // namespace

double now()
{
    // The steady clock never jumps when the system time is set, but its zero is arbitrary, so only
    // differences between two calls mean anything.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Needs at least one value. The vector is a copy, so sorting leaves the caller's run order alone.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // An even count averages the two middle values: 1, 2, 4, 10 gives (2 + 4) / 2 = 3, while 1, 2,
    // 10 gives 2.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

int runsArgument(const QStringList &args, int fallback)
{
    int runs = fallback;
    // Arguments are read as option and value pairs after the program name. A trailing --runs
    // without a value is ignored, and the last of several wins.
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        // Text that is no number converts to 0 and so becomes 1 run.
        if (args[i] == u"--runs")
            runs = std::max(1, args[i + 1].toInt());
    }
    return runs;
}

void setName(const QString &name) { benchName() = name; }

void fail(const QString &message)
{
    // Encoding can fail, in which case a fixed line keeps the output valid JSON.
    const auto text = json::encode(QJsonObject{{QStringLiteral("bench"), benchName()}, {QStringLiteral("error"), message}});
    std::printf("%s\n", text ? text->constData() : "{\"error\":\"?\"}");
    std::exit(1);
}

// Walks the process tree and takes the largest single peak, not the sum: a parent at 50 and a
// child at 300 give 300. "self" works as pid too.
double peakRssMb(const QString &pid)
{
    double peak = ownPeakRssMb(pid);
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    // The kernel lists children per thread, so each thread of the process has to be asked. Threads
    // may end meanwhile, and their files are then skipped.
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks + QLatin1Char('/') + task + QStringLiteral("/children"));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &child : children.readAll().split(' '))
            if (!child.trimmed().isEmpty())
                peak = std::max(peak, peakRssMb(QString::fromLatin1(child.trimmed())));
    }
    return peak;
}

// The peak memory is read from /proc while the program runs: the rusage of a child also counts
// the pages of the process that spawned it.
Measured measureProcess(std::vector<std::string> args, const QString &sink, const QString &what)
{
    // These pointers lead into the strings of args, which therefore must not change until the
    // spawn is done.
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray sinkPath = QFile::encodeName(sink);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Truncating drops the text of an earlier run from the same sink. Standard error is not
    // redirected.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, sinkPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Taken before the spawn, so program start-up counts as part of the run.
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
        // Memory is read before wait4(), because reaping the child removes its /proc entry.
        peak = std::max(peak, peakRssMb(pidText));
        // WNOHANG returns 0 while the child still runs; once it has ended, the same call fills in
        // status and usage.
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            break;
        if (done < 0)
            fail(QStringLiteral("waiting for ") + what + QStringLiteral(" failed"));
        // The pause limits the cost of polling; the end of the child may be noticed about 2 ms
        // late.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const double seconds = now() - start;
    // Death by a signal counts as failure as well. What the program wrote to the sink becomes the
    // reason in the message.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        QFile out(sink);
        out.open(QIODevice::ReadOnly);
        fail(what + QStringLiteral(" failed: ") + QString::fromUtf8(out.readAll()).trimmed());
    }
    return {seconds, secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime), peak};
}

// The fallback ladder reaches libx265 only once the hardware requirement is dropped, and by then
// the speed preference is gone too.
const char *x265Preset()
{
    ConversionJob job;
    job.facts.width = 1920;
    job.facts.height = 1080;
    job.facts.fps = 30;
    job.settings = ConversionSettings::defaults();
    const DerivedValues derived = DerivedValues::from(job, 1920, 1080, std::nullopt);
    const VideoSettings full = videoSettings(derived, compressionProperties(job.facts, derived, HEVCConverter::prioritizeSpeed()));
    // Plays an encoder that refuses settings requiring hardware; an unset flag counts as not
    // required. No encoding happens here.
    const auto picked = HEVCConverter::applicableVideoSettings(
        full, [](const VideoSettings &s) { return !s.requireHardwareAcceleratedEncoder.value_or(false); }, false);
    const bool fast = picked && picked->compressionProperties
        && picked->compressionProperties->prioritizeEncodingSpeedOverQuality.value_or(false);
    // With a null pointer ffmpegArgs() leaves out -preset, so x265 uses its own default.
    return fast ? "faster" : nullptr;
}

ConversionJob jobFor(const QString &source, const QString &output, FileType type, const ConversionSettings &settings)
{
    const ProbeResult facts = VideoProbe::probeSync(source);
    if (!facts)
        fail(QStringLiteral("the source could not be probed: ") + source);
    ConversionJob job;
    job.source = source;
    job.output = output;
    job.fileType = type;
    job.facts = *facts;
    job.settings = settings;
    return job;
}

Plan planFor(const ConversionJob &job)
{
    const DerivedValues derived = DerivedValues::from(job, job.facts.width, job.facts.height, std::nullopt);
    const CompressionProperties c = compressionProperties(job.facts, derived, HEVCConverter::prioritizeSpeed());
    // Without a set interval, key frames come every two seconds: 30 frames/s gives 60. The lower
    // bound of 1 covers a frame rate of 0.
    return {c.averageBitRate, c.maxKeyFrameInterval.value_or(std::max<qint64>(1, rounded(job.facts.fps * 2))),
            derived.output.width, derived.output.height, derived.resized};
}

std::vector<std::string> ffmpegArgs(const QString &source, const QString &output, const Plan &plan)
{
    // -nostdin keeps ffmpeg off the terminal, and the question mark in 0:a? lets a source without
    // sound pass.
    std::vector<std::string> args{"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", QFile::encodeName(source).toStdString(),
                                  "-map", "0:v:0", "-map", "0:a?"};
    if (plan.resized)
        args.insert(args.end(), {"-vf", "scale=" + std::to_string(plan.width) + ":" + std::to_string(plan.height)});
    args.insert(args.end(), {"-c:v", "libx265"});
    if (const char *preset = x265Preset())
        args.insert(args.end(), {"-preset", preset});
    // These options sit after the input and before the output path, so they apply to the output.
    args.insert(args.end(), {"-b:v", std::to_string(plan.bitRate), "-g", std::to_string(plan.keyInterval),
                             "-x265-params", "log-level=none:open-gop=0", "-tag:v", "hvc1", "-c:a", "copy",
                             QFile::encodeName(output).toStdString()});
    return args;
}

} // namespace kbl::bench
