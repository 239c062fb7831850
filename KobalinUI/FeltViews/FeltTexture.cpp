/*
 * Lays repeating texture images over a rectangle or path, and prepares the same texture as a ready
 * tile in device pixels. The painting functions and feltTextureTile() share tileLayers(), so both
 * blend grain and fibre at the same strengths. Where the images repeat on whole device pixels,
 * feltTextureTile() renders one period into a process-wide cache; otherwise it renders the full
 * layer afresh.
 */
#include "FeltViews/FeltTexture.h"

#include "Theme/Resources.h"
#include "Theme/Palette.h"

#include <QByteArray>
#include <QCache>
#include <QDataStream>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>

#include <cmath>
#include <numeric>

namespace kbl {

namespace {

// The image tiled from origin over area (or only inside within) at the opacity.
void tile(QPainter &painter, const QRectF &area, QPointF origin, const QImage &image, qreal opacity,
          const QPainterPath *within)
{
    if (image.isNull() || opacity <= 0)
        return;
    // The brush repeats by itself; the translation puts a corner of the image on origin instead of
    // on the painter's (0, 0).
    QBrush brush(image);
    brush.setTransform(QTransform::fromTranslate(origin.x(), origin.y()));
    painter.save();
    // Multiplied, so that an opacity already set on the painter still counts: 0.5 there and 0.9
    // here give 0.45.
    painter.setOpacity(painter.opacity() * opacity);
    if (within)
        painter.fillPath(*within, brush); // cheaper than clipping to the path
    else
        painter.fillRect(area, brush);
    painter.restore();
}

void tileLayers(QPainter &painter, const QRectF &area, QPointF origin, bool dark, const FeltTextures &textures,
                const QPainterPath *within)
{
    tile(painter, area, origin, textures.grain, dark ? 0.45 : 0.9, within);
    tile(painter, area, origin, textures.fibre, dark ? 0.12 : 0.55, within);
}

// Phases are kept in 256ths of a device pixel.
constexpr int phaseSteps = 256;
constexpr int maxPeriod = 2048; // device pixels on a side of a kept tile

QImage transparentImage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

const FeltTextures &FeltTextures::standard()
{
    static const FeltTextures textures{Textures::grain(), Textures::fibre(), Textures::cloud()};
    return textures;
}

void paintFeltTexture(QPainter &painter, const QRectF &frame, bool dark, const FeltTextures &textures,
                      const QPainterPath *within)
{
    tileLayers(painter, frame, frame.topLeft(), dark, textures, within);
}

TextureTile feltTextureTile(const FeltTextures &textures, bool dark, qreal scale, QPointF at, QSize size)
{
    if ((textures.grain.isNull() && textures.fibre.isNull()) || !std::isfinite(scale) || scale <= 0
        || !std::isfinite(at.x()) || !std::isfinite(at.y()) || size.isEmpty())
        return {};
    // Both images repeat after the least common multiple of their sides.
    QSize period(1, 1);
    // A null image has sides of 0, which would turn the multiple into 0, so it is skipped. Sides
    // of 128 and 192 give a period of 384.
    for (const QImage *image : {&textures.grain, &textures.fibre})
        if (!image->isNull())
            period = QSize(std::lcm(period.width(), image->width()), std::lcm(period.height(), image->height()));
    const QSizeF device = QSizeF(period) * scale;
    const QSize whole(int(std::lround(device.width())), int(std::lround(device.height())));
    // A period of 256 at scale 1.25 is 320 device pixels and repeats; at 1.1 it is 281.6, and a
    // tile rounded to 282 would drift further from the true texture with every repeat.
    const bool repeats = std::abs(device.width() - whole.width()) < 1e-6
                         && std::abs(device.height() - whole.height()) < 1e-6 && whole.width() <= maxPeriod
                         && whole.height() <= maxPeriod;
    if (!repeats) {
        // The texture over the whole layer, as the painter would lay it there.
        QImage image = transparentImage(size);
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.translate(at);
        painter.scale(scale, scale);
        tileLayers(painter, QRectF(-at / scale, QSizeF(size) / scale), {}, dark, textures, nullptr);
        return {image, {}};
    }

    // The phase: where the texture's corner falls within a device pixel.
    QPoint corner(int(std::floor(at.x())), int(std::floor(at.y())));
    QPoint phase(int(std::lround((at.x() - corner.x()) * phaseSteps)),
                 int(std::lround((at.y() - corner.y()) * phaseSteps)));
    // A position just below a whole pixel can round up to a full 256 steps, as 0.999 does; it
    // becomes phase 0 of the next pixel and shares that tile.
    if (phase.x() == phaseSteps) {
        corner.rx() += 1;
        phase.setX(0);
    }
    if (phase.y() == phaseSteps) {
        corner.ry() += 1;
        phase.setY(0);
    }
    QByteArray key;
    // The size is left out because a one-period tile does not depend on it, and the position
    // counts only through its phase.
    QDataStream(&key, QIODevice::WriteOnly) << textures.grain.cacheKey() << textures.fibre.cacheKey() << dark << scale
                                            << phase.x() << phase.y();

    static QMutex mutex;
    // Costs are bytes. The limit of 16 MiB is exactly one 2048 × 2048 tile at 4 bytes a pixel, so
    // the largest tile allowed above still fits.
    static QCache<QByteArray, QImage> tiles(qint64(16) << 20);
    // Held while rendering too, so that two threads asking for the same new tile do not both draw
    // it.
    QMutexLocker lock(&mutex);
    if (const QImage *kept = tiles.object(key))
        return {*kept, corner};
    const QPointF shift = QPointF(phase) / phaseSteps;
    QImage image = transparentImage(whole);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.translate(shift);
        painter.scale(scale, scale);
        // The area starts at device pixel 0, up to one pixel before the texture's corner; the
        // repeating brush fills that part from the preceding repeat, so the tile's edges join.
        tileLayers(painter, QRectF(-shift / scale, QSizeF(period)), {}, dark, textures, nullptr);
    }
    // The cache owns this copy and may delete it on a later insert; the image returned shares the
    // pixels and outlives that.
    tiles.insert(key, new QImage(image), qint64(image.sizeInBytes()));
    return {image, corner};
}

void paintFeltBackground(QPainter &painter, const QRectF &frame, bool dark, const FeltTextures &textures)
{
    painter.fillRect(frame, Felt::oat.resolve(dark ? Appearance::Dark : Appearance::Light));
    tile(painter, frame, frame.topLeft(), textures.cloud, dark ? 0.35 : 0.8, nullptr);
    paintFeltTexture(painter, frame, dark, textures);
}

void FeltTextureItem::setDark(bool dark)
{
    assign(m_dark, dark, &FeltTextureItem::darkChanged);
}

void FeltTextureItem::paint(QPainter &painter)
{
    paintFeltTexture(painter, QRectF(0, 0, width(), height()), m_dark, FeltTextures::standard());
}

void FeltBackgroundItem::paint(QPainter &painter)
{
    paintFeltBackground(painter, QRectF(0, 0, width(), height()), isDark(), FeltTextures::standard());
}

} // namespace kbl
