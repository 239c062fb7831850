// The pick list flicked frame by frame under the software renderer, over demonstration-style
// videos (5,000 and 20,000), beside two lists over the same model in the same run:
//
//   the peer       a ListView whose rows are plain Qt Quick items drawing what a pick row draws,
//                  with the same strings: the thumbnail as an Image (our picture of the row's
//                  scene), the duration on a rounded Rectangle, the title, the old size struck
//                  through by a Rectangle, the arrow as an Image, "about" the new size, the tag
//                  and note, the saving, and the pick disc (a Rectangle) with its check (an
//                  Image); the texts in the same fonts, the rows as high as their contents make
//                  them as ours do;
//   the reference  a plain ListView of one-line title texts, its rows as high as ours.
//
// A frame is the event loop's pending work (deleting the rows the lists let go of included), the
// new scroll position and a full drawing of the window. Each list is flicked the same number of
// frames, in ten stretches spread over its length; passes alternate, the first of each
// discarded, and the frames of the others are pooled. Every line gives the 99th percentile and
// the median of the frame times and the processor time a frame (every thread of the process
// counted), for all three lists.
//
//   bench/run picklist [--rows N] [--look minimal|funky] [--frames N] [--step POINTS] [--passes N]
//
// Without --rows both sizes are measured, without --look both looks. "ours_s"/"peer_s" and
// "ratio" are the 99th percentiles against the peer.

#include "AppModel/AppModel.h"
#include "BenchTiming.h"
#include "Components/MiniIcon.h"
#include "Demo/DemoLibrary.h"
#include "Demo/DemoProcessor.h"
#include "FakeLibrary.h"
#include "FeltViews/FeltIcon.h"
#include "FeltViews/FeltScene.h"
#include "FeltViews/Thumbnails.h"
#include "Formatting/Numbers.h"
#include "Settings/SettingsStore.h"
#include "Theme/Fonts.h"
#include "Theme/ThemeEnvironment.h"

#include <QGuiApplication>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>
#include <vector>

Q_IMPORT_QML_PLUGIN(Kobalin_UIPlugin)

using namespace kbl;

namespace {

constexpr int width = 652;
constexpr int height = 748;
constexpr int thumbMargin = 6; // around the peer's thumbnail image, for its shadow

struct Options {
    QList<int> rows{5000, 20000};
    QList<bool> funky{false, true};
    int frames = 1500;
    qreal step = 60; // points per frame: a brisk flick at 60 frames a second
    int passes = 3;
};

Options parse(const QStringList &arguments)
{
    Options options;
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        const QString &name = arguments.at(i);
        const QString &value = arguments.at(i + 1);
        if (name == QLatin1String("--rows"))
            options.rows = {std::max(1, value.toInt())};
        else if (name == QLatin1String("--look"))
            options.funky = {value == QLatin1String("funky")};
        else if (name == QLatin1String("--frames"))
            options.frames = std::max(10, value.toInt());
        else if (name == QLatin1String("--step"))
            options.step = std::max(1.0, value.toDouble());
        else if (name == QLatin1String("--passes"))
            options.passes = std::max(2, value.toInt());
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

// The peer's pictures: a row's thumbnail (the scene of its origin and row, as ours draws it with
// no library image), the arrow and the check, drawn once by our own painting code.
//   thumb/LOOK/ORIGIN/PARITY, arrow/LOOK, check
class PlainPictures : public QQuickImageProvider {
public:
    PlainPictures() : QQuickImageProvider(QQuickImageProvider::Image) {}

    QImage requestImage(const QString &id, QSize *size, const QSize &) override
    {
        const QStringList parts = id.split(QLatin1Char('/'));
        const bool funky = parts.value(1) == QLatin1String("funky");
        const AppTheme theme(funky ? ThemeKind::Funky : ThemeKind::Minimal, Appearance::Light);
        QImage image;
        if (parts.value(0) == QLatin1String("thumb")) {
            const qreal side = funky ? 58 : 56;
            const auto origin = VideoOrigin::fromRawValue(parts.value(2));
            const int index = parts.value(3).toInt();
            image = canvas(QSizeF(side, side) + QSizeF(2, 2) * thumbMargin);
            QPainter painter(&image);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            painter.translate(thumbMargin, thumbMargin);
            paintThumbnail(painter, side, thumbStyle(ThumbKind::Video, theme, side), QImage(),
                           origin ? std::optional(FeltScene::forOrigin(*origin, index)) : std::nullopt, false);
        } else if (parts.value(0) == QLatin1String("arrow") && funky) {
            const QMarginsF reach = FeltIcon::reach(FeltIcon::Kind::Arrow);
            image = canvas(FeltIcon::frame(FeltIcon::Kind::Arrow, 16).grownBy(reach));
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(reach.left(), reach.top());
            FeltIcon::paint(painter, FeltIcon::Kind::Arrow, 16, false, Appearance::Light);
        } else if (parts.value(0) == QLatin1String("arrow")) {
            image = canvas(MiniIcon::box(MiniIcon::Kind::Arrow));
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            MiniIcon::paint(painter, MiniIcon::Kind::Arrow, true, theme.mini().muted());
        } else if (parts.value(0) == QLatin1String("check")) {
            const QSizeF box = MiniIcon::box(MiniIcon::Kind::Check);
            image = canvas(QSizeF(16, 16));
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(16 / box.width(), 16 / box.height());
            MiniIcon::paint(painter, MiniIcon::Kind::Check, true, theme.mini().onAccent());
        }
        if (size)
            *size = image.size();
        return image;
    }

private:
    static QImage canvas(QSizeF size)
    {
        QImage image(size.toSize().expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        return image;
    }
};

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const auto at = std::min(values.size() - 1, size_t(fraction * double(values.size())));
    return values[at];
}

struct Subject {
    std::unique_ptr<QQuickWindow> window;
    QQuickItem *list = nullptr;
    std::vector<double> frames;  // seconds a frame, wall clock
    double processor = 0;        // processor seconds over those frames
};

std::unique_ptr<Subject> make(QQmlEngine &engine, const QByteArray &qml)
{
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/bench/picklist.qml")));
    auto subject = std::make_unique<Subject>();
    subject->window.reset(qobject_cast<QQuickWindow *>(component.create()));
    if (!subject->window) {
        std::fprintf(stderr, "kbl-bench-picklist: %s\n", qPrintable(component.errorString()));
        std::exit(1);
    }
    subject->window->resize(width, height);
    subject->window->show();
    subject->list = subject->window->findChild<QQuickItem *>(QStringLiteral("list"));
    return subject;
}

// The list flicked `frames` frames in all, in ten stretches spread over its length (the sorted
// list keeps the copies of one video together for a while); returns each frame's time and adds
// the processor time. The jump to a stretch's start is not timed.
std::vector<double> flick(Subject &subject, const Options &options, double &processor)
{
    constexpr int stretches = 10;
    QQuickItem *list = subject.list;
    const auto top = [&] { return list->property("originY").toReal() - list->property("topMargin").toReal(); };
    const auto end = [&] {
        return list->property("originY").toReal() + list->property("contentHeight").toReal()
               + list->property("bottomMargin").toReal() - list->height();
    };
    std::vector<double> frames;
    frames.reserve(size_t(options.frames));
    for (int stretch = 0; stretch < stretches; ++stretch) {
        list->setProperty("contentY", top() + (end() - top()) * stretch / stretches);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        subject.window->grabWindow();
        const double startedCpu = bench::processorSeconds();
        for (int i = 0; i < options.frames / stretches; ++i) {
            const qreal last = end(), y = list->property("contentY").toReal();
            if (y >= last)
                break;
            frames.push_back(bench::seconds([&] {
                QCoreApplication::processEvents();
                // As an event loop would: without it the released rows pile up in the event queue
                // and every later frame of every list slows down.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                list->setProperty("contentY", std::min(last, y + options.step));
                subject.window->grabWindow();
            }));
        }
        processor += bench::processorSeconds() - startedCpu;
    }
    return frames;
}

// The peer's row: plain items drawing a pick row's pieces with its strings and fonts.
QByteArray plainList(qreal separatorHeight)
{
    return QStringLiteral(R"(
        import QtQuick
        import Kobalin.UI
        Window {
            id: window
            readonly property appTheme theme: Theme.current
            readonly property bool funky: theme.isFunky
            readonly property string look: funky ? "funky" : "minimal"
            color: theme.bg(Tint.Pick)
            Rectangle {
                visible: window.funky
                x: 20; width: parent.width - 40; height: parent.height + 40
                radius: 22
                color: window.theme.felt.cream
            }
            ListView {
                objectName: "list"
                x: window.funky ? 20 : 24
                width: parent.width - 2 * x; height: parent.height
                clip: true
                model: AppModel.pickList
                topMargin: window.funky ? 6 : 0
                bottomMargin: 130
                reuseItems: true
                cacheBuffer: 0
                delegate: Item {
                    id: entry
                    required property int index
                    required property var video
                    required property bool selected
                    required property double estimate
                    required property bool hasSample
                    readonly property double size: video ? video.fileBytes : 0
                    readonly property string tag: PickTexts.resolutionTag(video)
                    readonly property string note: PickTexts.note(hasSample, !!video && video.isCloudOnly)
                    readonly property real side: window.funky ? 58 : 56
                    readonly property real gap: window.funky ? 10 : 14
                    readonly property real separator: index > 0 ? %1 : 0
                    width: ListView.view.width
                    height: separator + Math.ceil(Math.max(window.funky ? 86 : 84, texts.implicitHeight + 16))

                    Rectangle {
                        visible: entry.index > 0
                        x: window.funky ? 10 : 0
                        y: window.funky ? 1 : 0
                        width: parent.width - 2 * x
                        height: window.funky ? 2 : 1
                        color: window.funky ? window.theme.felt.threadCoral : window.theme.mini.hairline
                    }
                    Item {
                        id: row
                        y: entry.separator
                        width: parent.width
                        height: parent.height - entry.separator

                        Image {
                            id: thumb
                            x: (window.funky ? 10 : 0) - %2
                            y: (row.height - entry.side) / 2 - %2
                            smooth: false
                            source: "image://plain/thumb/" + window.look + "/" + entry.video.origin + "/"
                                    + (entry.index % 2)
                        }
                        Rectangle {
                            x: thumb.x + %2 + 4
                            y: thumb.y + %2 + entry.side - 4 - height
                            width: duration.implicitWidth + (window.funky ? 10 : 8)
                            height: duration.implicitHeight + (window.funky ? 6 : 4)
                            radius: window.funky ? 3 : 4
                            color: window.funky ? window.theme.felt.cream : Qt.rgba(1, 1, 1, 0.78)
                            Text {
                                id: duration
                                anchors.centerIn: parent
                                textFormat: Text.PlainText
                                text: entry.video.durationClock
                                color: window.funky ? window.theme.felt.ink
                                                    : Theme.make(ThemeKind.Minimal, false).mini.ink
                                font: window.funky ? Theme.figtreeFixed(12, FigtreeWeight.Semibold, true)
                                                   : Qt.font({ family: "JetBrains Mono", weight: Font.Medium,
                                                               pixelSize: 11 })
                            }
                        }
                        Column {
                            id: texts
                            x: thumb.x + %2 + entry.side + entry.gap
                            width: saving.x - entry.gap - x
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 3
                            Text {
                                width: parent.width
                                textFormat: Text.PlainText
                                wrapMode: Text.WordWrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                text: entry.video.title
                                color: window.theme.ink
                                font: window.theme.font(window.funky ? 15 : 16,
                                                        window.funky ? ThemeWeight.Semibold : ThemeWeight.Medium,
                                                        TextStyle.Body)
                            }
                            Row {
                                spacing: 5
                                Text {
                                    textFormat: Text.PlainText
                                    text: PickTexts.bytes(entry.size)
                                    color: window.funky ? window.theme.felt.ink2 : window.theme.mini.muted
                                    font: window.funky ? Theme.figtreeFixed(13.5, FigtreeWeight.Regular, true)
                                                       : window.theme.mono(15, ThemeWeight.Medium, TextStyle.Body)
                                    Rectangle {
                                        anchors.centerIn: parent
                                        width: parent.width + (window.funky ? 4 : 0)
                                        height: window.funky ? 2 : 1.5
                                        radius: 0.01
                                        color: window.funky ? window.theme.felt.threadCoral : window.theme.mini.muted
                                    }
                                }
                                Image {
                                    anchors.verticalCenter: parent.verticalCenter
                                    smooth: false
                                    source: "image://plain/arrow/" + window.look
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    text: "about " + PickTexts.bytes(entry.estimate)
                                    color: window.theme.ink
                                    font: window.theme.font(window.funky ? 13.5 : 15, ThemeWeight.Regular,
                                                            TextStyle.Subheadline)
                                }
                            }
                            Row {
                                visible: entry.tag !== "" || entry.note !== ""
                                spacing: 6
                                Rectangle {
                                    visible: entry.tag !== "" && window.funky
                                    width: badge.implicitWidth + 14
                                    height: badge.implicitHeight + 7
                                    radius: 3
                                    color: window.theme.felt.sage
                                    Text {
                                        id: badge
                                        x: 7; y: 4
                                        textFormat: Text.PlainText
                                        text: entry.tag
                                        color: window.theme.felt.ink
                                        font: Theme.textRole(TextRole.Small)
                                    }
                                }
                                Text {
                                    visible: entry.tag !== "" && !window.funky
                                    textFormat: Text.PlainText
                                    text: entry.tag
                                    color: window.theme.muted
                                    font: window.theme.font(13, ThemeWeight.Regular, TextStyle.Body)
                                }
                                Text {
                                    visible: entry.note !== ""
                                    textFormat: Text.PlainText
                                    text: entry.note
                                    color: window.theme.muted
                                    font: window.theme.font(12, ThemeWeight.Regular, TextStyle.Body)
                                }
                            }
                        }
                        Text {
                            id: saving
                            anchors.right: pick.left
                            anchors.rightMargin: entry.gap
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.max(46, implicitWidth)
                            horizontalAlignment: Text.AlignRight
                            textFormat: Text.PlainText
                            text: PickTexts.savingPercent(PickTexts.saving(entry.size, entry.estimate))
                            color: window.funky ? window.theme.felt.ink : window.theme.mini.accent
                            font: window.funky ? Theme.figtreeFixed(15, FigtreeWeight.Bold, true)
                                               : window.theme.mono(15, ThemeWeight.Semibold, TextStyle.Body)
                        }
                        Item {
                            id: pick
                            anchors.right: parent.right
                            anchors.rightMargin: window.funky ? 6 : 0
                            anchors.verticalCenter: parent.verticalCenter
                            width: 44; height: 44
                            Rectangle {
                                anchors.centerIn: parent
                                width: window.funky ? 30 : 28
                                height: width
                                radius: width / 2
                                color: entry.selected ? window.theme.mini.accent : window.theme.mini.soft(Tint.Pick)
                                Image {
                                    anchors.centerIn: parent
                                    visible: entry.selected
                                    smooth: false
                                    source: "image://plain/check"
                                }
                            }
                        }
                    }
                }
            }
        })")
        .arg(separatorHeight)
        .arg(thumbMargin)
        .toUtf8();
}

// The reference: one line of title text a row, the rows as high as ours.
QByteArray textList(qreal firstHeight, qreal laterHeight)
{
    return QStringLiteral(R"(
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
                    required property int index
                    required property string title
                    width: ListView.view.width
                    height: index > 0 ? %2 : %1
                    leftPadding: 24
                    verticalAlignment: Text.AlignVCenter
                    textFormat: Text.PlainText
                    text: title
                }
            }
        })")
        .arg(firstHeight)
        .arg(laterHeight)
        .toUtf8();
}

struct Figures {
    double p99 = 0, median = 0, processor = 0; // seconds; processor time a frame
};

Figures figures(const Subject &s)
{
    return {percentile(s.frames, 0.99), bench::median(s.frames),
            s.processor / double(std::max<size_t>(1, s.frames.size()))};
}

void report(const Options &options, bool funky, int rows, const Subject &ours, const Subject &peer, const Subject &text)
{
    const Figures o = figures(ours), p = figures(peer), t = figures(text);
    const bool met = o.processor <= p.processor && o.p99 <= p.p99;
    const QString line =
        QStringLiteral("{\"bench\":\"picklist\",\"case\":\"flick-%1\",\"rows\":%2,\"step\":%3,\"frames\":%4,"
                       "\"peer\":\"plain Qt Quick items drawing the same pieces\",\"ours_s\":%5,\"peer_s\":%6,"
                       "\"ratio\":%7,\"ours_median_s\":%8,\"peer_median_s\":%9,\"ratio_median\":%10,"
                       "\"ours_cpu_s\":%11,\"peer_cpu_s\":%12,\"ratio_cpu\":%13,")
            .arg(QLatin1String(funky ? "funky" : "minimal"))
            .arg(rows)
            .arg(fixed(options.step, 0))
            .arg(qsizetype(ours.frames.size()))
            .arg(fixed(o.p99, 6), fixed(p.p99, 6), fixed(o.p99 / p.p99, 3), fixed(o.median, 6), fixed(p.median, 6),
                 fixed(o.median / p.median, 3), fixed(o.processor, 6), fixed(p.processor, 6),
                 fixed(o.processor / p.processor, 3))
        + QStringLiteral("\"reference\":\"a plain ListView of one-line texts, rows as high as ours\","
                         "\"reference_s\":%1,\"reference_median_s\":%2,\"reference_cpu_s\":%3,\"passes\":%4,")
              .arg(fixed(t.p99, 6), fixed(t.median, 6), fixed(t.processor, 6))
              .arg(options.passes - 1);
    const char *aim = "<= 1.0x the plain-items delegate in processor time a frame and in the 99th percentile";
    std::printf("%s%s}\n", line.toUtf8().constData(), bench::aimFields(aim, met).c_str());
    std::fflush(stdout);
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
    scanInto(model, library, DemoLibrary::items(false));
    const QList<VideoItem> worth = model.visibleItems();

    QQmlEngine qml;
    qml.addImportPath(QStringLiteral("qrc:/"));
    qml.addImageProvider(QStringLiteral("plain"), new PlainPictures); // the engine owns it

    for (const bool funky : options.funky) {
        model.assignTheme(funky ? ThemeKind::Funky : ThemeKind::Minimal);
        ThemeEnvironment::instance()->setKind(funky ? ThemeKind::Funky : ThemeKind::Minimal);
        for (const int count : options.rows) {
            scanInto(model, library, rowsLike(worth, count));
            const int rows = model.pickList()->rowCount();
            auto ours = make(qml, QByteArrayLiteral(R"(
                import QtQuick
                import Kobalin.UI
                Window {
                    color: Theme.current.bg(Tint.Pick)
                    PickList { anchors.fill: parent }
                })"));
            // The reference's rows are as high as ours, so both flicks pass as many rows.
            const QList<QQuickItem *> entries = ours->list->property("contentItem").value<QQuickItem *>()->childItems();
            qreal first = 85, later = 85, separator = funky ? 4 : 1;
            for (QQuickItem *entry : entries) {
                const int index = entry->property("index").toInt();
                if (index == 0)
                    first = entry->height();
                else if (index == 1)
                    later = entry->height();
            }
            auto peer = make(qml, plainList(separator));
            auto text = make(qml, textList(first, later));

            Subject *subjects[] = {ours.get(), peer.get(), text.get()};
            for (int pass = 0; pass < options.passes; ++pass) {
                for (int k = 0; k < 3; ++k) {
                    Subject &s = *subjects[(pass + k) % 3]; // each list first in turn
                    double processorTime = 0;
                    std::vector<double> frames = flick(s, options, processorTime);
                    if (pass == 0)
                        continue; // caches and delegates warm up
                    s.frames.insert(s.frames.end(), frames.begin(), frames.end());
                    s.processor += processorTime;
                }
            }
            report(options, funky, rows, *ours, *peer, *text);
        }
    }
    AppModel::setShared(nullptr);
    return 0;
}
