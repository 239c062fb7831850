// 200 felt rows of one size painted twice, the second pass from the picture cache, beside the
// same rows drawn as plain filled rectangles. Also the cost of a felt row drawn without cache.

#include "BenchTiming.h"
#include "FeltViews/FeltSurface.h"
#include "Formatting/Numbers.h"
#include "Paint/Paths.h"
#include "Themes/Palette.h"

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace kbl;
using bench::median;
using bench::seconds;

namespace {

constexpr int rows = 200;
constexpr int runs = 9;
const QRectF rowFrame(0, 0, 360, 64);

QPointF rowOrigin(int i)
{
    return {20, 20 + (i % 10) * 76.0};
}

void paintRows(QImage &target, const std::function<void(QPainter &)> &row)
{
    QPainter painter(&target);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    for (int i = 0; i < rows; ++i) {
        painter.save();
        painter.translate(rowOrigin(i));
        row(painter);
        painter.restore();
    }
}

void report(const char *name, qreal scale, double ours, double peer, qint64 hits, qint64 misses)
{
    const QString line = QStringLiteral("{\"bench\":\"felt\",\"case\":\"%1\",\"scale\":%2,\"rows\":%3,\"ours_s\":%4,"
                                        "\"peer_s\":%5,\"ratio\":%6,\"ms_per_row\":%7,\"peer_ms_per_row\":%8,"
                                        "\"cache_hits\":%9,\"cache_misses\":%10,\"runs\":%11}")
                             .arg(QLatin1String(name), fixed(scale, 0))
                             .arg(rows)
                             .arg(fixed(ours, 6), fixed(peer, 6), fixed(ours / peer, 3), fixed(ours * 1000 / rows, 4),
                                  fixed(peer * 1000 / rows, 4))
                             .arg(hits)
                             .arg(misses)
                             .arg(runs);
    std::puts(line.toUtf8().constData());
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QPainterPath shape = Paint::smoothRoundedRect(rowFrame, 14);
    const QColor cream = Felt::cream.resolve(Appearance::Light);
    const FeltTextures &textures = FeltTextures::standard();

    for (const qreal scale : {1.0, 2.0}) {
        QImage target(QSize(440, 820) * scale, QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(scale);
        Paint::PictureCache cache;
        std::vector<double> first, cached, uncached, plain;
        qint64 firstHits = 0, firstMisses = 0, cachedHits = 0, cachedMisses = 0;
        const auto felt = [&](Paint::PictureCache *withCache) {
            return [&, withCache](QPainter &p) { paintFeltSurface(p, rowFrame, shape, cream, {}, textures, withCache); };
        };
        for (int run = 0; run < runs; ++run) {
            target.fill(Qt::white);
            cache.clear();
            first.push_back(seconds([&] { paintRows(target, felt(&cache)); }));
            firstHits = cache.hits();
            firstMisses = cache.misses();
            cached.push_back(seconds([&] { paintRows(target, felt(&cache)); }));
            cachedHits = cache.hits() - firstHits;
            cachedMisses = cache.misses() - firstMisses;
            plain.push_back(seconds([&] { paintRows(target, [&](QPainter &p) { p.fillRect(rowFrame, cream); }); }));
            if (run < 3) // slow: a few runs are enough
                uncached.push_back(seconds([&] { paintRows(target, felt(nullptr)); }));
        }
        report("first", scale, median(first), median(plain), firstHits, firstMisses);
        report("cached", scale, median(cached), median(plain), cachedHits, cachedMisses);
        report("uncached", scale, median(uncached), median(plain), 0, 0);
    }
    return 0;
}
