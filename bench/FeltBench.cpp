// Felt rows as a window shows them: 200 rows in a 440 × 820 window drawn by the software
// renderer, ten new rows at a time, timed over the frames they first appear in, beside the same
// rows built the plain Qt Quick way in the same scene, alternating:
//
//   cached/shadowed-rectangle  our rows from a warm picture cache, beside a rounded Rectangle over
//                              the row's shadow: one Image of the three felt shadows made by our
//                              own shadow renderer, laid as a 9-patch (BorderImage);
//   cached/picture-image       the same rows beside our own picture shown by a plain Image;
//   first                      every row of another width, the cache emptied first, so every row
//                              makes its picture (what a look switch costs each piece on screen),
//                              beside the shadowed rectangles of the same widths;
//   painted                    the cached rows drawn by a painter, beside the painter drawing the
//                              same picture;
//   uncached                   pictures made without the cache, each drawn once, beside the
//                              painter drawing the finished picture.
//
// Each line gives the case's aim and whether it was met.

#include "BenchTiming.h"
#include "FeltViews/FeltSurface.h"
#include "Formatting/Numbers.h"
#include "Paint/Paths.h"
#include "Theme/Palette.h"

#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QQuickRenderControl>
#include <QQuickRenderTarget>
#include <QQuickWindow>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace kbl;
using bench::median;
using bench::seconds;

namespace {

constexpr int rows = 200;
constexpr int rowsShown = 10; // at once, in a column
constexpr int runs = 9;
constexpr qreal radius = 14;
const QSizeF rowSize(360, 64);
const QSize windowSize(440, 820);
const FeltFlags raised{};

QPointF rowOrigin(int i)
{
    return {20, 20 + i * 76.0};
}

// The widths of the "first" case: each row its own, so each makes its own picture.
qreal firstWidth(int row)
{
    return 300 + row * 0.5;
}

// A window the software renderer draws into an image, one frame at a time.
class Scene {
public:
    explicit Scene(qreal scale) : m_window(&m_control), m_image(windowSize * scale, QImage::Format_ARGB32_Premultiplied)
    {
        m_image.setDevicePixelRatio(scale);
        QQuickRenderTarget target = QQuickRenderTarget::fromPaintDevice(&m_image);
        target.setDevicePixelRatio(scale);
        m_window.setRenderTarget(target);
        m_window.resize(windowSize);
        m_window.contentItem()->setSize(windowSize);
        m_window.setColor(Qt::white);
        frame(); // the software renderer needs no initialize()
    }

    qreal devicePixelRatio() const { return m_window.effectiveDevicePixelRatio(); }

    // The frames the rows made by make(row) first appear in, a window full at a time, each full
    // taken away before the next.
    double show(const std::function<QQuickItem *(int)> &make)
    {
        double taken = 0;
        for (int shown = 0; shown < rows; shown += rowsShown) {
            std::vector<std::unique_ptr<QQuickItem>> items;
            for (int i = 0; i < rowsShown; ++i) {
                items.emplace_back(make(shown + i));
                items.back()->setPosition(rowOrigin(i));
                items.back()->setParentItem(m_window.contentItem());
            }
            taken += seconds([&] { frame(); });
            items.clear();
            frame();
        }
        return taken;
    }

private:
    void frame()
    {
        m_control.polishItems();
        m_control.beginFrame();
        m_control.sync();
        m_control.render();
        m_control.endFrame();
    }

    QQuickRenderControl m_control;
    QQuickWindow m_window;
    QImage m_image;
};

// The images the plain rows show, by name.
class Images : public QQuickImageProvider {
public:
    Images() : QQuickImageProvider(QQuickImageProvider::Image) {}

    void put(const QString &name, const QImage &image)
    {
        QMutexLocker lock(&m_mutex);
        m_images.insert(name, image);
    }

    QImage requestImage(const QString &id, QSize *size, const QSize &) override
    {
        QMutexLocker lock(&m_mutex);
        const QImage image = m_images.value(id);
        if (size)
            *size = image.size();
        return image;
    }

private:
    QMutex m_mutex;
    QHash<QString, QImage> m_images;
};

// The three felt shadows of a row, without the row: the plain row's 9-patch, made by our own
// shadow renderer. Its borders are the picture's margins and the row's corners.
struct ShadowPatch {
    Paint::Picture picture;
    QMarginsF borders; // in logical points
};

ShadowPatch shadowPatch(qreal scale)
{
    const QRectF frame(QPointF(), rowSize);
    const QPainterPath shape = Paint::smoothRoundedRect(frame, radius);
    Paint::Picture picture = Paint::renderWithShadows(
        frame, scale, [&](QPainter &p) { p.fillPath(shape, Qt::black); }, FeltLayers::of(raised).shadows);
    {
        QPainter painter(&picture.image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.translate(-picture.origin);
        painter.fillPath(shape, Qt::transparent);
    }
    const QRectF area = picture.rect();
    const qreal corner = radius * (1 + Paint::cornerSmoothing) + 2;
    return {picture, QMarginsF(frame.left() - area.left() + corner, frame.top() - area.top() + corner,
                               area.right() - frame.right() + corner, area.bottom() - frame.bottom() + corner)};
}

struct Line {
    QString name;
    QString peer;
    qreal scale = 1;
    int count = rows;
    double ours = 0;
    double peerSeconds = 0;
    qint64 hits = 0;
    qint64 misses = 0;
    int measuredRuns = runs;
    QString aim;
    bool met = false;
};

void report(const Line &l)
{
    const QString line =
        QStringLiteral("{\"bench\":\"felt\",\"case\":\"%1\",\"peer\":\"%2\",\"scale\":%3,\"rows\":%4,\"ours_s\":%5,"
                       "\"peer_s\":%6,\"ratio\":%7,\"ms_per_row\":%8,\"peer_ms_per_row\":%9,\"cache_hits\":%10,"
                       "\"cache_misses\":%11,\"runs\":%12,")
            .arg(l.name, l.peer, fixed(l.scale, 0))
            .arg(l.count)
            .arg(fixed(l.ours, 6), fixed(l.peerSeconds, 6), fixed(l.ours / l.peerSeconds, 3),
                 fixed(l.ours * 1000 / l.count, 4), fixed(l.peerSeconds * 1000 / l.count, 4))
            .arg(l.hits)
            .arg(l.misses)
            .arg(l.measuredRuns);
    std::printf("%s%s}\n", line.toUtf8().constData(), bench::aimFields(l.aim.toStdString(), l.met).c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    const QColor cream = Felt::cream.resolve(Appearance::Light);
    Paint::PictureCache &cache = Paint::PictureCache::shared();

    QQmlEngine engine;
    auto *images = new Images; // the engine owns it
    engine.addImageProvider(QStringLiteral("felt"), images);
    QQmlComponent shadowedRow(&engine);
    shadowedRow.setData(QByteArrayLiteral(R"(
        import QtQuick
        Item {
            property alias color: fill.color
            property alias radius: fill.radius
            property alias source: shadow.source
            property rect area    // the shadow image's rectangle, in the row's coordinates
            property rect borders // its 9-patch borders: left, top, right, bottom
            BorderImage {
                id: shadow
                x: parent.area.x; y: parent.area.y
                width: parent.width + parent.area.width; height: parent.height + parent.area.height
                border.left: parent.borders.x
                border.top: parent.borders.y
                border.right: parent.borders.width
                border.bottom: parent.borders.height
                smooth: false
            }
            Rectangle { id: fill; anchors.fill: parent }
        })"),
                        QUrl());
    QQmlComponent pictureRow(&engine);
    pictureRow.setData(QByteArrayLiteral("import QtQuick\nImage { smooth: false }"), QUrl());
    for (QQmlComponent *component : {&shadowedRow, &pictureRow})
        if (component->isError()) {
            std::fprintf(stderr, "kbl-bench-felt: %s\n", qPrintable(component->errorString()));
            return 1;
        }

    const auto felt = [&](qreal width) -> QQuickItem * {
        auto *item = new FeltSurfaceItem;
        item->setSize({width, rowSize.height()});
        item->setRadius(radius);
        item->setColor(cream);
        return item;
    };
    for (const qreal scale : {1.0, 2.0}) {
        Scene scene(scale);
        if (!qFuzzyCompare(scene.devicePixelRatio(), scale)) {
            std::fprintf(stderr, "kbl-bench-felt: the window draws at %g, not %g\n", scene.devicePixelRatio(), scale);
            return 1;
        }
        const QString at = QString::number(scale);
        const ShadowPatch patch = shadowPatch(scale);
        images->put(QStringLiteral("shadow-") + at, patch.picture.image);
        const QRectF frame(QPointF(), rowSize);
        const QPainterPath shape = Paint::smoothRoundedRect(frame, radius);
        const Paint::Picture picture =
            feltPicture(frame, shape, cream, raised, scale, FeltTextures::standard(), nullptr);
        images->put(QStringLiteral("picture-") + at, picture.image);

        const auto shadowed = [&](qreal width) -> QQuickItem * {
            auto *item = qobject_cast<QQuickItem *>(shadowedRow.create());
            item->setSize({width, rowSize.height()});
            item->setProperty("color", cream);
            item->setProperty("radius", radius);
            item->setProperty("source", QUrl(QStringLiteral("image://felt/shadow-") + at));
            const QRectF area = patch.picture.rect();
            item->setProperty("area", QRectF(area.x(), area.y(), area.width() - rowSize.width(),
                                             area.height() - rowSize.height()));
            // BorderImage borders are in the image's pixels.
            const QMarginsF b = patch.borders * scale;
            item->setProperty("borders", QRectF(b.left(), b.top(), b.right(), b.bottom()));
            return item;
        };
        const auto shownPicture = [&]() -> QQuickItem * {
            auto *outer = new QQuickItem;
            outer->setSize(rowSize);
            auto *image = qobject_cast<QQuickItem *>(pictureRow.create());
            image->setParent(outer);
            image->setParentItem(outer);
            image->setPosition(picture.origin);
            image->setSize(picture.rect().size());
            image->setProperty("source", QUrl(QStringLiteral("image://felt/picture-") + at));
            return outer;
        };

        std::vector<double> cachedOurs, shadowedPeer, picturePeer, firstOurs, firstPeer;
        qint64 cachedHits = 0, cachedMisses = 0, firstHits = 0, firstMisses = 0;
        for (int run = 0; run < runs; ++run) {
            cache.clear();
            firstOurs.push_back(scene.show([&](int row) { return felt(firstWidth(row)); }));
            firstHits = cache.hits();
            firstMisses = cache.misses();
            firstPeer.push_back(scene.show([&](int row) { return shadowed(firstWidth(row)); }));
            scene.show([&](int) { return felt(rowSize.width()); }); // the row's picture into the cache
            const qint64 hitsBefore = cache.hits(), missesBefore = cache.misses();
            cachedOurs.push_back(scene.show([&](int) { return felt(rowSize.width()); }));
            cachedHits = cache.hits() - hitsBefore;
            cachedMisses = cache.misses() - missesBefore;
            shadowedPeer.push_back(scene.show([&](int) { return shadowed(rowSize.width()); }));
            picturePeer.push_back(scene.show([&](int) { return shownPicture(); }));
        }
        const double cached = median(cachedOurs);
        report({QStringLiteral("cached/shadowed-rectangle"),
                QStringLiteral("a rounded Rectangle over its shadow, a 9-patch Image made by our shadow renderer"),
                scale, rows, cached, median(shadowedPeer), cachedHits, cachedMisses, runs,
                QStringLiteral("<= 1.0x the plain row with the same shadow"), cached <= median(shadowedPeer)});
        report({QStringLiteral("cached/picture-image"), QStringLiteral("our own picture shown by a plain Image"), scale,
                rows, cached, median(picturePeer), cachedHits, cachedMisses, runs,
                QStringLiteral("<= 1.25x the plain Image of the same picture"), cached <= 1.25 * median(picturePeer)});

        // A look switch or a resize makes every piece on screen anew.
        const double firstRow = median(firstOurs) * 1000 / rows;
        const double pieceAim = scale > 1 ? 3 : 1; // ms a piece
        const QString pieceAimText = QStringLiteral("<= %1 ms a row").arg(pieceAim);
        report({QStringLiteral("first"),
                QStringLiteral("rounded Rectangles of the same widths over their 9-patch shadow"), scale, rows, median(firstOurs), median(firstPeer), firstHits, firstMisses, runs, pieceAimText,
                firstRow <= pieceAim});

        // The same rows drawn by a painter into one image: ours from the cache, beside the painter
        // drawing the same picture; and a few made without the cache.
        QImage target(windowSize * scale, QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(scale);
        target.fill(Qt::white);
        const auto paintRows = [&](int count, const std::function<void(QPainter &)> &row) {
            return seconds([&] {
                QPainter painter(&target);
                painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
                for (int i = 0; i < count; ++i) {
                    painter.save();
                    painter.translate(rowOrigin(i % rowsShown));
                    row(painter);
                    painter.restore();
                }
            });
        };
        // The painter's own way to draw an image where it lands pixel for pixel: without smoothing.
        const auto drawReady = [&](QPainter &p) {
            p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform, false);
            p.drawImage(picture.origin, picture.image);
        };
        std::vector<double> painted, drawn;
        for (int run = 0; run < runs; ++run) {
            painted.push_back(paintRows(rows, [&](QPainter &p) { paintFeltSurface(p, frame, shape, cream, raised); }));
            drawn.push_back(paintRows(rows, drawReady));
        }
        report({QStringLiteral("painted"), QStringLiteral("the painter drawing the same picture"), scale, rows,
                median(painted), median(drawn), 0, 0, runs,
                QStringLiteral("<= 1.25x the painter drawing the same picture"),
                median(painted) <= 1.25 * median(drawn)});

        constexpr int uncachedRows = 20, uncachedRuns = 5;
        std::vector<double> uncached, uncachedDrawn;
        for (int run = 0; run < uncachedRuns; ++run) {
            uncached.push_back(paintRows(uncachedRows, [&](QPainter &p) {
                paintFeltSurface(p, frame, shape, cream, raised, FeltTextures::standard(), nullptr);
            }));
            uncachedDrawn.push_back(paintRows(uncachedRows, drawReady));
        }
        const double uncachedRow = median(uncached) * 1000 / uncachedRows;
        report({QStringLiteral("uncached"), QStringLiteral("the painter drawing the finished picture"), scale,
                uncachedRows, median(uncached), median(uncachedDrawn), 0, 0, uncachedRuns,
                QStringLiteral("<= %1 ms a piece").arg(pieceAim), uncachedRow <= pieceAim});
    }
    return 0;
}
