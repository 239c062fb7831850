// Time from process start to the window's first frame: the application on the demonstration
// library beside a bare Qt Quick window with one Rectangle, alternating, on the software renderer.
// Needs a display; bench/run starts a private Xvfb when there is none.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <time.h>
#include <vector>

namespace {

// Launches the application and the bare window in turn as child processes and works out each one's
// time to first frame from a stamp the child leaves in a file. measure reads the clock just before
// the launch and subtracts that from the stamp; main drops the first pair and takes medians of the
// rest. All launches share one temporary home, so they must run one after another. It exits with 2
// without a display and 1 when a run fails.
constexpr int runs = 7;

// CLOCK_MONOTONIC has one origin for all processes on the machine, which lets measure subtract a
// reading taken here from one taken in a child.
qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

struct Start {
    // Negative means no frame was measured; main tests for that before it uses either field.
    double seconds = -1;
    double peakMB = 0;
};

Start measure(const QString &program, const QStringList &arguments, const QString &home)
{
    const QString report = home + QStringLiteral("/first-frame");
    // Both programs report to this same path, so a stamp left by the previous launch would
    // otherwise pass for this one's.
    QFile::remove(report);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    env.insert(QStringLiteral("QSG_RENDER_LOOP"), QStringLiteral("basic"));
    env.insert(QStringLiteral("KBL_FIRST_FRAME_FILE"), report);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 started = monotonicNs();
    process.start(program, arguments);
    // The child has to quit by itself within two minutes. A failed start also ends here, with the
    // default Start.
    if (!process.waitForFinished(120'000))
        return {};
    QFile file(report);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> fields = file.readAll().trimmed().split(' ');
    // The stamp is in nanoseconds: started at 5,000,000,000 and stamped 5,420,000,000 gives 0.42
    // s. A second field of 204800 gives 200 MB. An empty file reads as 0, so the seconds come out
    // negative and main counts the run as failed.
    return {double(fields.value(0).toLongLong() - started) / 1e9, fields.value(1).toDouble() / 1024.0};
}

// Sorts its own copy. Seven values give index 3, the middle; an even count gives the upper of the
// two middle ones.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("kbl-bench-startup: needs a display (bench/run starts Xvfb)\n", stderr);
        return 2;
    }
    const QString dir = QCoreApplication::applicationDirPath();
    const QString ours = QDir(dir).filePath(QStringLiteral("../Kobalin/kobalin"));
    const QString peer = QDir(dir).filePath(QStringLiteral("kbl-startup-peer"));
    QTemporaryDir home;
    QDir().mkpath(home.filePath(QStringLiteral("runtime")));
    // The XDG rules require the runtime folder to be open to its owner alone, mode 0700.
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    std::vector<double> oursSeconds, peerSeconds, oursMB, peerMB;
    // Eight pairs run and seven are kept, which matches the count printed at the end.
    for (int i = 0; i < runs + 1; ++i) {
        // Each run of ours starts from a fresh state folder; the first pair warms the caches.
        const QString state = home.filePath(QStringLiteral("state-%1").arg(i));
        const Start a = measure(ours, {QStringLiteral("-KBLDemo"), QStringLiteral("-KBLState"), state}, home.path());
        const Start b = measure(peer, {}, home.path());
        if (a.seconds < 0 || b.seconds < 0) {
            std::fputs("kbl-bench-startup: a run showed no frame\n", stderr);
            return 1;
        }
        if (i == 0)
            continue;
        oursSeconds.push_back(a.seconds);
        peerSeconds.push_back(b.seconds);
        oursMB.push_back(a.peakMB);
        peerMB.push_back(b.peakMB);
    }
    const double o = median(oursSeconds), p = median(peerSeconds);
    // With a peer median of 0.2 s the aim is met up to 0.5 s. A peer median of zero prints ratio 0
    // and "met" false.
    std::printf("{\"bench\": \"startup\", \"case\": \"first frame, demonstration library\", \"ours_s\": %.4f, "
                "\"peer_s\": %.4f, \"ratio\": %.3f, \"ours_rss_mb\": %.1f, \"peer_rss_mb\": %.1f, \"runs\": %d, "
                "\"aim\": \"<= 2.5x a bare Qt Quick window\", \"met\": %s}\n",
                o, p, p > 0 ? o / p : 0, median(oursMB), median(peerMB), runs, p > 0 && o <= 2.5 * p ? "true" : "false");
    return 0;
}
