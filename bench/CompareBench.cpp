// The compare screen's two costs, each beside its peer in the same run.
//
// samples: the compare model preparing the three samples of a 1080p source (library, probe, one
// five-second conversion per quality, sizes and lengths read back), beside the same three
// conversions of the same time range through the converter alone, one after another. Medians of
// alternating runs; the aim is at most 1.2 times the peer.
//
// playback: the original and a sample, two 1080p HEVC movies, shown one over the other as the
// screen shows them (the sample clipped at the split), on the software renderer, following the
// screen's clock for a few loops of the stretch. Reports the pictures each view decoded and
// showed per second against the source frame rate.
//
//   kbl-bench-compare [--runs R] [--seconds S]

#include "../tests/support/AwaitTask.h"
#include "AppModel/AppModel.h"
#include "BenchSupport.h"
#include "Compare/ClipView.h"
#include "Compare/CompareModel.h"
#include "Converter/HEVCConverter.h"
#include "Demo/DemoProcessor.h"
#include "FolderLibrary/FolderLibrary.h"
#include "Formatting/Numbers.h"
#include "MediaFixtures.h"
#include "Probe/VideoProbe.h"
#include "Settings/SettingsStore.h"
#include "Theme/Fonts.h"

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <array>
#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(Kobalin_UIPlugin)

using namespace kbl;
using namespace kbl::bench;

namespace {

constexpr int defaultRuns = 3;
constexpr double defaultPlaySeconds = 12;
constexpr int frameRate = 30;
// A guard against a hang, in seconds.
constexpr double longest = 3600;

fixtures::ClipSpec sourceSpec(fixtures::VideoCodec codec, double seconds, std::int64_t bitRate)
{
    fixtures::ClipSpec spec = fixtures::ClipSpec::sdr709(codec);
    spec.width = 1920;
    spec.height = 1080;
    spec.seconds = seconds;
    spec.frameRate = {frameRate, 1};
    spec.bitRate = bitRate;
    spec.keyFrameInterval = frameRate;
    spec.sound = {fixtures::SoundTrack{}};
    return spec;
}

void spinUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
}

// What the compare screen runs on: a folder library over the source's folder and an app model.
struct Wiring {
    explicit Wiring(const QString &folder, const QString &scratch)
        : library({FolderSource::make(folder)}, scratch + QStringLiteral("/state"),
                  FolderLibrary::Options{{}, scratch + QStringLiteral("/cache"), {}}),
          router({&library}), store(scratch + QStringLiteral("/state")),
          engine(&router, &store, &processor,
                 [] { return DeviceConditions{DeviceConditions::Thermal::nominal, std::nullopt, true}; }),
          model(PlatformCopy::desktop(), &router, &engine, LibraryAccess::full, &defaults,
                [this] { return QList<MediaLibrary *>{&library}; }, [] { return StorageFigures{}; })
    {
    }

    FolderLibrary library;
    LibraryRouter router;
    QueueStore store;
    DemoProcessor processor{0.05};
    ConversionEngine engine;
    settings::MemorySettings defaults;
    AppModel model;
};

// The compare model's whole preparation of one video, in seconds; fails unless all three
// samples were made.
double measureSamples(Wiring &wiring, const VideoItem &item, const QString &scratch)
{
    CompareModel compare(scratch);
    QSignalSpy finished(&compare, &CompareModel::finished);
    const ConversionSettings settings = ConversionSettings::defaults();
    compare.setQuality(settings.quality);
    const double started = now();
    compare.load(item, &wiring.model, settings);
    spinUntil([&] { return finished.count() > 0; });
    const double seconds = now() - started;
    if (compare.error() || compare.clips().size() != int(Quality::allCases.size()))
        fail(QStringLiteral("the compare model made no samples: ") + compare.error().value_or(QStringLiteral("?")));
    compare.cleanup();
    return seconds;
}

// The same three conversions through the converter, one after another.
double measureConversions(const QString &source, const QString &scratch)
{
    const ConversionSettings defaults = ConversionSettings::defaults();
    const auto probed = testing::awaitTask(VideoProbe::probe(source), longest);
    if (!probed || !*probed)
        fail(QStringLiteral("the source could not be probed"));
    const VideoFacts facts = **probed;
    QDir().mkpath(scratch);
    double total = 0;
    for (Quality q : CompareModel::sampleOrder(defaults.quality)) {
        const ConversionJob job = CompareModel::sampleJob(source, facts, defaults, q, scratch);
        const double started = now();
        HEVCConverter converter(job);
        const std::optional<ConversionResult> result = testing::awaitTask(converter.run(), longest);
        total += now() - started;
        if (!result || !*result)
            fail(QStringLiteral("a conversion failed: ") +
                 (result ? result->error().errorDescription() : QStringLiteral("it did not end")));
    }
    QDir(scratch).removeRecursively();
    return total;
}

void benchSamples(const QString &root, int runs)
{
    const QString folder = root + QStringLiteral("/Videos");
    QDir().mkpath(folder);
    const QString source = folder + QStringLiteral("/source.mp4");
    if (const auto error = fixtures::makeClip(source, sourceSpec(fixtures::VideoCodec::H264, 12, 16'000'000)))
        fail(*error);
    Wiring wiring(folder, root);
    const QList<VideoItem> found = wiring.library.scanSync(1, {});
    if (found.size() != 1)
        fail(QStringLiteral("the folder library did not find the source"));

    std::vector<double> ours, peer;
    for (int run = 0; run < runs; ++run) {
        for (int side = 0; side < 2; ++side) {
            if ((side == 0) == (run % 2 == 0))
                ours.push_back(measureSamples(wiring, found.first(), root + QStringLiteral("/compare")));
            else
                peer.push_back(measureConversions(source, root + QStringLiteral("/peer")));
        }
    }
    wiring.engine.stopForQuit();
    const double o = median(ours);
    const double p = median(peer);
    std::printf("{\"bench\":\"compare\",\"case\":\"samples of a 1080p30 H.264 source, 12 s, three qualities\","
                "\"ours_s\":%s,\"peer_s\":%s,\"ratio\":%s,\"runs\":%d,"
                "\"aim\":\"<= 1.2x the same conversions alone\",\"met\":%s}\n",
                qPrintable(fixed(o, 3)), qPrintable(fixed(p, 3)), qPrintable(fixed(o / p, 4)), runs,
                o <= 1.2 * p ? "true" : "false");
    std::fflush(stdout);
}

// The screen's video area with its two pictures and its clock, as the screen lays them out.
const char *playbackScene = R"(
import QtQuick
import Kobalin.UI
Item {
    id: area
    width: 680
    height: 382
    property string original
    property string sample
    property real start: 0
    property real offset: 0
    property alias position: clock.position
    PlaybackClock { id: clock; length: 5; running: true }
    ClipView { objectName: "original"; anchors.fill: parent; source: area.original; time: area.start + clock.position }
    Item {
        width: parent.width / 2
        height: parent.height
        clip: true
        ClipView { objectName: "sample"; width: area.width; height: area.height; source: area.sample;
                   time: clock.position + area.offset }
    }
}
)";

void benchPlayback(const QString &root, double seconds)
{
    // The original in the middle of a longer movie, the sample a movie of the stretch alone.
    const QString original = root + QStringLiteral("/original.mp4");
    const QString sample = root + QStringLiteral("/sample.mp4");
    if (const auto error = fixtures::makeClip(original, sourceSpec(fixtures::VideoCodec::Hevc, 15, 8'000'000)))
        fail(*error);
    if (const auto error = fixtures::makeClip(sample, sourceSpec(fixtures::VideoCodec::Hevc, 5, 4'000'000)))
        fail(*error);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(playbackScene, QUrl());
    std::unique_ptr<QObject> object(component.createWithInitialProperties(
        {{QStringLiteral("original"), original}, {QStringLiteral("sample"), sample}, {QStringLiteral("start"), 5.0}}));
    auto *scene = qobject_cast<QQuickItem *>(object.get());
    if (!scene)
        fail(QStringLiteral("the playback scene did not load: ") + component.errorString());
    QQuickWindow window;
    window.resize(int(scene->width()), int(scene->height()));
    scene->setParentItem(window.contentItem());
    window.show();

    const std::array<ClipView *, 2> views{scene->findChild<ClipView *>(QStringLiteral("original")),
                                          scene->findChild<ClipView *>(QStringLiteral("sample"))};
    if (!views[0] || !views[1])
        fail(QStringLiteral("the playback scene has no pictures"));
    // Until both show their first picture, then for the measured time.
    spinUntil([&] { return views[0]->framesShown() > 0 && views[1]->framesShown() > 0; });
    qint64 windowFrames = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { ++windowFrames; });
    const qint64 shown0[2] = {views[0]->framesShown(), views[1]->framesShown()};
    const double started = now();
    QDeadlineTimer end(qint64(seconds * 1000));
    spinUntil([&] { return end.hasExpired(); });
    const double elapsed = now() - started;
    const double fps[2] = {double(views[0]->framesShown() - shown0[0]) / elapsed,
                           double(views[1]->framesShown() - shown0[1]) / elapsed};
    const double slower = std::min(fps[0], fps[1]);
    std::printf("{\"bench\":\"compare\",\"case\":\"playback of two 1080p30 HEVC movies, software renderer\","
                "\"original_fps\":%s,\"sample_fps\":%s,\"source_fps\":%d,\"ratio\":%s,\"window_fps\":%s,"
                "\"seconds\":%s,\"aim\":\">= 0.95x the source frame rate in both views\",\"met\":%s}\n",
                qPrintable(fixed(fps[0], 1)), qPrintable(fixed(fps[1], 1)), frameRate,
                qPrintable(fixed(slower / frameRate, 3)), qPrintable(fixed(windowFrames / elapsed, 1)),
                qPrintable(fixed(elapsed, 1)), slower >= 0.95 * frameRate ? "true" : "false");
    std::fflush(stdout);
}

double secondsArgument(const QStringList &args, double fallback)
{
    const int at = int(args.indexOf(QStringLiteral("--seconds")));
    if (at < 0 || at + 1 >= args.size())
        return fallback;
    bool ok = false;
    const double value = args[at + 1].toDouble(&ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("QSG_RENDER_LOOP", "basic");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    setName(QStringLiteral("compare"));
    Fonts::registerFonts();
    const QStringList args = app.arguments();

    QTemporaryDir scratch;
    if (!scratch.isValid())
        fail(QStringLiteral("no temporary folder"));
    QDir().mkpath(scratch.filePath(QStringLiteral("samples")));
    QDir().mkpath(scratch.filePath(QStringLiteral("playback")));
    benchSamples(scratch.filePath(QStringLiteral("samples")), runsArgument(args, defaultRuns));
    benchPlayback(scratch.filePath(QStringLiteral("playback")), secondsArgument(args, defaultPlaySeconds));
    return 0;
}
