// 200 felt rows of one size as a window shows them: row items in a 440 × 820 window drawn by the
// software renderer, ten new rows at a time, timed over the frames they first appear in. First
// with an empty picture cache, then 200 new rows of the same size from the cache, beside 200
// plain rectangles of the same size in the same scene. "painted": the cached rows drawn by a
// painter into one image and "uncached": a few drawn without the cache, beside the same
// rectangles filled by the painter.

#include "BenchTiming.h"
#include "FeltViews/FeltSurface.h"
#include "Formatting/Numbers.h"
#include "Paint/Paths.h"
#include "Themes/Palette.h"

#include <QGuiApplication>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickRenderControl>
#include <QQuickRenderTarget>
#include <QQuickWindow>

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

QPointF rowOrigin(int i)
{
    return {20, 20 + i * 76.0};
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

    // The frames the rows made by make first appear in, a window full at a time, each full
    // taken away before the next.
    double show(const std::function<QQuickItem *()> &make)
    {
        double taken = 0;
        for (int shown = 0; shown < rows; shown += rowsShown) {
            std::vector<std::unique_ptr<QQuickItem>> items;
            for (int i = 0; i < rowsShown; ++i) {
                items.emplace_back(make());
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

void report(const char *name, qreal scale, double ours, double peer, qint64 hits, qint64 misses, int count,
            int measuredRuns = runs)
{
    const QString line = QStringLiteral("{\"bench\":\"felt\",\"case\":\"%1\",\"scale\":%2,\"rows\":%3,\"ours_s\":%4,"
                                        "\"peer_s\":%5,\"ratio\":%6,\"ms_per_row\":%7,\"peer_ms_per_row\":%8,"
                                        "\"cache_hits\":%9,\"cache_misses\":%10,\"runs\":%11}")
                             .arg(QLatin1String(name), fixed(scale, 0))
                             .arg(count)
                             .arg(fixed(ours, 6), fixed(peer, 6), fixed(ours / peer, 3), fixed(ours * 1000 / count, 4),
                                  fixed(peer * 1000 / count, 4))
                             .arg(hits)
                             .arg(misses)
                             .arg(measuredRuns);
    std::puts(line.toUtf8().constData());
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
    QQmlComponent plainRow(&engine);
    plainRow.setData(QByteArrayLiteral("import QtQuick\nRectangle {}"), QUrl());
    const auto plain = [&]() -> QQuickItem * {
        auto *item = qobject_cast<QQuickItem *>(plainRow.create());
        item->setSize(rowSize);
        item->setProperty("color", cream);
        return item;
    };
    const auto felt = [&]() -> QQuickItem * {
        auto *item = new FeltSurfaceItem;
        item->setSize(rowSize);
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
        std::vector<double> first, cached, peer;
        qint64 firstHits = 0, firstMisses = 0, cachedHits = 0, cachedMisses = 0;
        for (int run = 0; run < runs; ++run) {
            cache.clear();
            first.push_back(scene.show(felt));
            firstHits = cache.hits();
            firstMisses = cache.misses();
            cached.push_back(scene.show(felt));
            cachedHits = cache.hits() - firstHits;
            cachedMisses = cache.misses() - firstMisses;
            peer.push_back(scene.show(plain));
        }
        report("first", scale, median(first), median(peer), firstHits, firstMisses, rows);
        report("cached", scale, median(cached), median(peer), cachedHits, cachedMisses, rows);

        // The same rows drawn by a painter into one image, from the cache (the picture drawn
        // pixel for pixel), and a few without it, beside the same rectangles filled.
        QImage target(windowSize * scale, QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(scale);
        target.fill(Qt::white);
        const QRectF frame(QPointF(), rowSize);
        const QPainterPath shape = Paint::smoothRoundedRect(frame, radius);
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
        const auto fill = [&](QPainter &p) { p.fillRect(frame, cream); };
        std::vector<double> painted, filled;
        for (int run = 0; run < runs; ++run) {
            painted.push_back(paintRows(rows, [&](QPainter &p) { paintFeltSurface(p, frame, shape, cream, {}); }));
            filled.push_back(paintRows(rows, fill));
        }
        report("painted", scale, median(painted), median(filled), 0, 0, rows);

        constexpr int uncachedRows = 20, uncachedRuns = 3; // slow: a few are enough
        std::vector<double> uncached, uncachedFilled;
        for (int run = 0; run < uncachedRuns; ++run) {
            uncached.push_back(paintRows(uncachedRows, [&](QPainter &p) {
                paintFeltSurface(p, frame, shape, cream, {}, FeltTextures::standard(), nullptr);
            }));
            uncachedFilled.push_back(paintRows(uncachedRows, fill));
        }
        report("uncached", scale, median(uncached), median(uncachedFilled), 0, 0, uncachedRows, uncachedRuns);
    }
    return 0;
}
