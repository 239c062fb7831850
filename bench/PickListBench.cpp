// The pick list flicked from its first row to its last, frame by frame, under the software
// renderer: 5,000 demonstration-style videos in the pick list, beside a plain ListView of one-line
// text rows of the same height over the same model. A frame is the event loop's pending work
// (deleting the rows the lists let go of included), the new scroll position and a full drawing of
// the window. Passes alternate, the first of each discarded; the frame times of the others are
// pooled.
//
//   bench/run picklist [--rows N] [--step POINTS] [--passes N] [--look minimal|funky]
//
// "ours_s"/"peer_s" and "ratio" are the 99th percentiles; the medians are given beside them.

#include "AppModel/AppModel.h"
#include "BenchTiming.h"
#include "Demo/DemoLibrary.h"
#include "Demo/DemoProcessor.h"
#include "FakeLibrary.h"
#include "Formatting/Numbers.h"
#include "Settings/SettingsStore.h"
#include "Theme/Fonts.h"
#include "Theme/ThemeEnvironment.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(Kobalin_UIPlugin)

using namespace kbl;

namespace {

constexpr int width = 652;
constexpr int height = 748;

struct Options {
    int rows = 5000;
    qreal step = 60; // points per frame: a brisk flick at 60 frames a second
    int passes = 3;
    bool funky = false;
};

Options parse(const QStringList &arguments)
{
    Options options;
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        const QString &name = arguments.at(i);
        const QString &value = arguments.at(i + 1);
        if (name == QLatin1String("--rows"))
            options.rows = std::max(1, value.toInt());
        else if (name == QLatin1String("--step"))
            options.step = std::max(1.0, value.toDouble());
        else if (name == QLatin1String("--passes"))
            options.passes = std::max(2, value.toInt());
        else if (name == QLatin1String("--look"))
            options.funky = value == QLatin1String("funky");
    }
    return options;
}

// The demonstration library's videos worth converting, repeated under keys of their own. Each
// copy is up to half as long again (at the same bit rate), so the sorted list mixes the videos
// and a row coming into view mostly shows another video than the row before it.
QList<VideoItem> rowsLike(const QList<VideoItem> &worth, int count)
{
    QList<VideoItem> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        VideoItem item = worth.at(i % worth.size());
        item.ref = SourceRef::file(QStringLiteral("/bench/%1.mov").arg(i));
        const double stretch = 1.0 + 0.005 * double((i * 37) % 101);
        item.facts.duration *= stretch;
        item.facts.fileBytes = qint64(double(item.facts.fileBytes) * stretch);
        out.append(item);
    }
    return out;
}

void scanInto(AppModel &model, testing::FakeLibrary &library, QList<VideoItem> items)
{
    library.scanResult = std::move(items);
    model.requestScan();
    while (model.scanState() != AppModel::ScanState::Done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const auto at = std::min(values.size() - 1, size_t(fraction * double(values.size())));
    return values[at];
}

struct Subject {
    std::unique_ptr<QQuickWindow> window;
    QQuickItem *list = nullptr;
};

Subject make(QQmlEngine &engine, const QByteArray &qml, const char *listName)
{
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/bench/picklist.qml")));
    Subject subject;
    subject.window.reset(qobject_cast<QQuickWindow *>(component.create()));
    if (!subject.window) {
        std::fprintf(stderr, "kbl-bench-picklist: %s\n", qPrintable(component.errorString()));
        std::exit(1);
    }
    subject.window->resize(width, height);
    subject.window->show();
    subject.list = subject.window->findChild<QQuickItem *>(QString::fromLatin1(listName));
    return subject;
}

// One flick from the top to the end; the time of every frame.
std::vector<double> flick(Subject &subject, qreal step)
{
    QQuickItem *list = subject.list;
    list->setProperty("contentY", list->property("originY").toReal() - list->property("topMargin").toReal());
    subject.window->grabWindow();
    std::vector<double> frames;
    for (;;) {
        const qreal end = list->property("originY").toReal() + list->property("contentHeight").toReal()
                          + list->property("bottomMargin").toReal() - list->height();
        const qreal y = list->property("contentY").toReal();
        if (y >= end)
            break;
        frames.push_back(bench::seconds([&] {
            QCoreApplication::processEvents();
            // As an event loop would: without it the released rows pile up in the event queue
            // and every later frame of both lists slows down.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            list->setProperty("contentY", std::min(end, y + step));
            subject.window->grabWindow();
        }));
    }
    return frames;
}

void report(const Options &options, int rows, const std::vector<double> &ours, const std::vector<double> &peer)
{
    const double ours99 = percentile(ours, 0.99), peer99 = percentile(peer, 0.99);
    const double oursMid = bench::median(ours), peerMid = bench::median(peer);
    const QString line =
        QStringLiteral("{\"bench\":\"picklist\",\"case\":\"flick-%1\",\"rows\":%2,\"step\":%3,\"frames\":%4,"
                       "\"ours_s\":%5,\"peer_s\":%6,\"ratio\":%7,\"ours_median_s\":%8,\"peer_median_s\":%9,"
                       "\"ratio_median\":%10,\"passes\":%11}")
            .arg(QLatin1String(options.funky ? "funky" : "minimal"))
            .arg(rows)
            .arg(fixed(options.step, 0))
            .arg(qsizetype(ours.size()))
            .arg(fixed(ours99, 6), fixed(peer99, 6), fixed(ours99 / peer99, 3), fixed(oursMid, 6),
                 fixed(peerMid, 6), fixed(oursMid / peerMid, 3))
            .arg(options.passes - 1);
    std::puts(line.toUtf8().constData());
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("QSG_RENDER_LOOP", "basic");
    QGuiApplication app(argc, argv);
    Fonts::registerFonts();
    const Options options = parse(app.arguments());

    QTemporaryDir dir;
    testing::FakeLibrary library([](const SourceRef &) { return true; });
    LibraryRouter router{{&library}};
    QueueStore store{dir.path()};
    DemoProcessor processor{1};
    ConversionEngine engine{&router, &store, &processor};
    settings::MemorySettings defaults;
    AppModel model{PlatformCopy::desktop(), &router, &engine, LibraryAccess::full, &defaults,
                   [&] { return QList<MediaLibrary *>{&library}; },
                   [] { return StorageFigures{DemoLibrary::storage.total, DemoLibrary::storage.free}; }};
    AppModel::setShared(&model);
    model.assignTheme(options.funky ? ThemeKind::Funky : ThemeKind::Minimal);
    ThemeEnvironment::instance()->setKind(options.funky ? ThemeKind::Funky : ThemeKind::Minimal);

    scanInto(model, library, DemoLibrary::items(false));
    scanInto(model, library, rowsLike(model.visibleItems(), options.rows));
    const int rows = model.pickList()->rowCount();

    QQmlEngine engine1;
    engine1.addImportPath(QStringLiteral("qrc:/"));
    Subject ours = make(engine1, QByteArrayLiteral(R"(
        import QtQuick
        import Kobalin.UI
        Window {
            color: Theme.current.bg(Tint.Pick)
            PickList { anchors.fill: parent }
        })"),
                        "list");
    // The peer's rows are as high as ours, so both flicks cover the same distance in as many frames.
    QQuickItem *firstRow = ours.list->property("contentItem").value<QQuickItem *>()->childItems().value(0);
    const qreal rowHeight = firstRow ? firstRow->height() : 85;
    Subject peer = make(engine1, QStringLiteral(R"(
        import QtQuick
        import Kobalin.UI
        Window {
            color: "#F4EEE3"
            ListView {
                objectName: "list"
                anchors.fill: parent
                model: AppModel.pickList
                bottomMargin: 130
                delegate: Text {
                    required property string title
                    width: ListView.view.width
                    height: %1
                    leftPadding: 24
                    verticalAlignment: Text.AlignVCenter
                    textFormat: Text.PlainText
                    text: title
                }
            }
        })").arg(rowHeight).toUtf8(), "list");

    std::vector<double> oursFrames, peerFrames;
    for (int pass = 0; pass < options.passes; ++pass) {
        std::vector<double> o = flick(ours, options.step);
        std::vector<double> p = flick(peer, options.step);
        if (pass == 0)
            continue; // caches and delegates warm up
        oursFrames.insert(oursFrames.end(), o.begin(), o.end());
        peerFrames.insert(peerFrames.end(), p.begin(), p.end());
    }
    report(options, rows, oursFrames, peerFrames);
    AppModel::setShared(nullptr);
    return 0;
}
