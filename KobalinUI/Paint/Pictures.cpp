/*
 * Renders drawings into premultiplied images with shadows or blur, draws the finished pictures and
 * caches them. For shadows, canvasFor() first fixes the pixel area and scale, the caller's
 * function fills a layer of that size, and withShadows() lets castUnder() composite the shadows
 * beneath it. drawPicture() and drawPictureInPlace() share placePicture(), which copies pixel for
 * pixel where it can. PictureKey collects the bytes that identify a picture, and PictureCache maps
 * them to pictures under a mutex, running the making function outside the lock.
 */
#include "Paint/Pictures.h"

#include "Paint/Blend.h"
#include "Paint/Blur.h"
#include "Paint/Paths.h"

#include <QMutexLocker>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <ranges>

namespace kbl::Paint {

namespace {

QImage transparentImage(QSize size)
{
    // A new QImage has undefined pixels, so it has to be filled before anything is blended onto
    // it.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The piece drawn into a layer whose pixel (0, 0) sits at origin, at the scale.
QImage layerOf(QSize size, QPointF origin, qreal scale, const std::function<void(QPainter &)> &draw)
{
    QImage layer = transparentImage(size);
    QPainter painter(&layer);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // The scale comes first so that origin is taken in item units: with origin (−4, −2) at scale
    // 2, the item's (0, 0) lands on pixel (8, 4).
    painter.scale(scale, scale);
    painter.translate(-origin);
    draw(painter);
    return layer;
}

bool isUsable(const Shadow &s)
{
    return s.isVisible() && std::isfinite(s.radius) && std::isfinite(s.offset.x()) && std::isfinite(s.offset.y());
}

// How many standard deviations out a shadow of that opacity still shows (above half a level).
qreal visibleDeviations(qreal alpha)
{
    // The term is the shadow's alpha z deviations outside a long straight edge. Opacity 1 gives
    // about 2.9 and opacity 0.2 about 2.35, so faint shadows get smaller canvases; 3 is the cap.
    qreal z = 0;
    while (z < 3 && alpha * 0.5 * std::erfc(z / std::numbers::sqrt2) > 0.5 / 255)
        z += 0.05;
    return z;
}

struct Cast {
    ShadowField field;
    std::array<uchar, 256> alpha; // the shadow's alpha at each value of the field
};

// rgb premultiplied at every alpha.
std::array<QRgb, 256> rampOf(QRgb rgb)
{
    std::array<QRgb, 256> ramp{};
    for (int a = 0; a < 256; ++a)
        ramp[a] = qPremultiply(qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), a));
    return ramp;
}

// The piece over the shadows its alpha casts, in place: each shadow is the alpha blurred, tinted
// and moved, the last one lowest. Worked out only where the piece is not opaque.
void castUnder(QImage &piece, qreal scale, std::span<const Shadow> shadows)
{
    const int w = piece.width(), h = piece.height();
    // A copy of the original alpha, needed because the piece is overwritten row by row while the
    // alpha still decides which pixels to work on.
    QImage alpha(piece.size(), QImage::Format_Alpha8);
    for (int y = 0; y < h; ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(piece.constScanLine(y));
        uchar *out = alpha.scanLine(y);
        for (int x = 0; x < w; ++x)
            out[x] = uchar(qAlpha(in[x]));
    }
    std::vector<Cast> casts;
    std::vector<QRgb> colors;
    // Reversed so that casts run from the lowest shadow to the topmost, the order in which they
    // are composited below.
    for (const Shadow &s : std::views::reverse(shadows)) {
        if (!isUsable(s))
            continue;
        // Blur and offset are turned into device pixels here. A radius of zero or less means a
        // sigma of 0.
        const qreal sigma = s.radius > 0 ? blurSigma(s.radius) * scale : 0;
        Cast &cast = casts.emplace_back(Cast{ShadowField(alpha, sigma, s.offset * scale), {}});
        const QRgb rgba = s.color.rgba();
        // The field value times the shadow's opacity, rounded: 200 at opacity 128 gives (25600 +
        // 127) / 255 = 100.
        for (int a = 0; a < 256; ++a)
            cast.alpha[a] = uchar((a * qAlpha(rgba) + 127) / 255);
        // The opacity is already in the alpha table, so it is dropped here; shadows that differ
        // only in opacity then count as one colour.
        colors.push_back(rgba | 0xff000000);
    }
    // Shadows of one colour mix by their alphas alone.
    const bool oneColor = std::ranges::all_of(colors, [&](QRgb c) { return c == colors.front(); });
    std::vector<std::array<QRgb, 256>> ramps;
    // One shared ramp for a single colour, else one for each cast with matching index. At least
    // one shadow must be usable, or ramps.front() below would read an empty vector; withShadows()
    // sees to that.
    for (const QRgb c : colors)
        if (ramps.empty() || !oneColor)
            ramps.push_back(rampOf(c));
    // One row for each cast, reused for every line: the values of cast k start at k * w.
    std::vector<uchar> values(casts.size() * size_t(w));
    for (int y = 0; y < h; ++y) {
        auto *p = reinterpret_cast<QRgb *>(piece.scanLine(y));
        const uchar *a = alpha.constScanLine(y);
        for (int x = 0; x < w;) {
            // Nothing shows beneath an opaque pixel, so it is left as it is.
            if (a[x] == 255) {
                ++x;
                continue;
            }
            int end = x + 1;
            // Gathers a run of pixels that are not opaque, so that each field is asked once for
            // the run: alphas 0, 90, 255, 255, 40 give the runs 0 to 2 and 4 to 5, ends excluded.
            while (end < w && a[end] != 255)
                ++end;
            for (size_t k = 0; k < casts.size(); ++k)
                casts[k].field.row(y, x, end, values.data() + k * w);
            for (; x < end; ++x) {
                QRgb d = 0;
                if (oneColor) {
                    uint mixed = 0;
                    for (size_t k = 0; k < casts.size(); ++k) {
                        const uint top = casts[k].alpha[values[k * w + x]];
                        // The usual over rule on alphas alone: 128 on top of 100 gives 128 + (100
                        // × 127 + 127) / 255 = 178.
                        mixed = top + (mixed * (255 - top) + 127) / 255;
                    }
                    d = ramps.front()[mixed];
                } else {
                    for (size_t k = 0; k < casts.size(); ++k)
                        d = over(ramps[k][casts[k].alpha[values[k * w + x]]], d);
                }
                p[x] = over(p[x], d);
            }
        }
    }
}

struct Canvas {
    QPointF origin;
    QSize size;
    qreal scale = 1;
};

// Where the picture of a piece inside ink with these shadows lies, in whole device pixels.
std::optional<Canvas> canvasFor(const QRectF &ink, qreal scale, std::span<const Shadow> shadows)
{
    // Positions, sizes and scales that could not give a sensible image end here, before any
    // arithmetic or allocation.
    if (!std::isfinite(ink.x()) || !std::isfinite(ink.y()) || !isDrawableSize(ink.width(), ink.height())
        || !std::isfinite(scale) || scale <= 0 || scale > 16)
        return std::nullopt;
    const QRectF area = ink.marginsAdded(shadowReach(shadows));
    const qreal pixels = area.width() * scale * area.height() * scale;
    // The pixel count grows with the square of the scale, hence the root: four times too many
    // pixels halve the scale. The picture gets coarser instead of failing, and callers must go on
    // with the canvas's scale, not the one they asked for.
    if (pixels > qreal(maxPicturePixels))
        scale *= std::sqrt(qreal(maxPicturePixels) / pixels);
    // Whole device pixels, so a picture drawn at a whole-pixel position keeps its pixels sharp.
    const QPointF origin(std::floor(area.left() * scale) / scale, std::floor(area.top() * scale) / scale);
    // Measured from the floored origin so the right and bottom edges stay inside: from −3.3 to
    // 10.2 at scale 2, the origin becomes −3.5 and the width ceil(27.4) = 28.
    const QSize size(std::max(1, int(std::ceil((area.right() - origin.x()) * scale))),
                     std::max(1, int(std::ceil((area.bottom() - origin.y()) * scale))));
    return Canvas{origin, size, scale};
}

Picture withShadows(QImage piece, const Canvas &canvas, std::span<const Shadow> shadows)
{
    // Without a shadow the piece, drawn over nothing, is the picture.
    if (std::ranges::any_of(shadows, isUsable))
        castUnder(piece, canvas.scale, shadows);
    // Set after the drawing: a painter opened on an image with this ratio would apply the scale a
    // second time.
    piece.setDevicePixelRatio(canvas.scale);
    return {piece, canvas.origin};
}

} // namespace

QMarginsF shadowReach(std::span<const Shadow> shadows)
{
    QMarginsF reach;
    for (const Shadow &s : shadows) {
        if (!isUsable(s))
            continue;
        // As far as the blur stays visible at the shadow's opacity, and a point for antialiasing.
        const qreal sigma = blurSigma(std::max(s.radius, qreal(0)));
        const qreal spread = std::min(blurReach(sigma), sigma * visibleDeviations(s.color.alphaF())) + 1;
        // The offset shortens one side and lengthens the other: spread 10 with offset 4 to the
        // right needs 6 on the left and 14 on the right. The maximum with the starting zero keeps
        // a far offset from making a margin negative.
        reach.setLeft(std::max(reach.left(), spread - s.offset.x()));
        reach.setRight(std::max(reach.right(), spread + s.offset.x()));
        reach.setTop(std::max(reach.top(), spread - s.offset.y()));
        reach.setBottom(std::max(reach.bottom(), spread + s.offset.y()));
    }
    return reach;
}

Picture renderWithShadows(const QRectF &ink, qreal scale, const std::function<void(QPainter &)> &drawPiece,
                          std::span<const Shadow> shadows)
{
    const std::optional<Canvas> canvas = canvasFor(ink, scale, shadows);
    if (!canvas)
        return {};
    return withShadows(layerOf(canvas->size, canvas->origin, canvas->scale, drawPiece), *canvas, shadows);
}

Picture renderLayerWithShadows(const QRectF &ink, qreal scale,
                               const std::function<void(QImage &, QPointF, qreal)> &drawLayer,
                               std::span<const Shadow> shadows)
{
    const std::optional<Canvas> canvas = canvasFor(ink, scale, shadows);
    if (!canvas)
        return {};
    QImage layer = transparentImage(canvas->size);
    // The function gets bare pixels, so it must apply the origin and the scale itself.
    drawLayer(layer, canvas->origin, canvas->scale);
    return withShadows(std::move(layer), *canvas, shadows);
}

Picture renderBlurred(const QRectF &area, qreal scale, qreal radius, const std::function<void(QPainter &)> &draw)
{
    if (!std::isfinite(area.x()) || !std::isfinite(area.y()) || !isDrawableSize(area.width(), area.height())
        || !std::isfinite(scale) || scale <= 0)
        return {};
    const qreal pixels = area.width() * scale * area.height() * scale;
    // Unlike canvasFor(), this gives a null picture when there are too many pixels and does not
    // lower the scale. The layer covers exactly the area, so the area has to include any room the
    // blur needs.
    if (pixels > qreal(maxPicturePixels))
        return {};
    QImage layer = transparentImage(QSize(int(std::ceil(area.width() * scale)), int(std::ceil(area.height() * scale))));
    {
        // The block ends the painter before blurImage() changes the pixels beneath it.
        QPainter painter(&layer);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.scale(scale, scale);
        painter.translate(-area.topLeft());
        draw(painter);
    }
    if (std::isfinite(radius) && radius > 0)
        blurImage(layer, blurSigma(radius) * scale);
    layer.setDevicePixelRatio(scale);
    return {layer, area.topLeft()};
}

qreal deviceScale(const QPainter &painter)
{
    const QTransform t = painter.deviceTransform();
    // The geometric mean of the scales along both axes, unaffected by rotation or mirroring: 2 by
    // 8 gives 4. A collapsed transformation falls back to 1.
    const qreal s = std::sqrt(std::abs(t.determinant()));
    return std::isfinite(s) && s > 0 ? s : 1;
}

namespace {

// Draws the picture; where it lands pixel for pixel, as a plain blend in device pixels without the
// smoothing hints (not the scaled or transformed, much slower, one), leaving the painter with no
// transformation and those hints off. True then.
bool placePicture(QPainter &painter, const Picture &picture)
{
    const QTransform t = painter.deviceTransform();
    const qreal scale = picture.image.devicePixelRatio();
    const QPointF at = t.map(picture.origin);
    // Pixel for pixel needs no rotation or shear, one image pixel to one device pixel on both
    // axes, and an origin that lands on a whole pixel.
    const bool aligned = t.type() <= QTransform::TxScale && qFuzzyCompare(t.m11(), scale) && qFuzzyCompare(t.m22(), scale)
                         && std::abs(at.x() - std::round(at.x())) < 1e-6 && std::abs(at.y() - std::round(at.y())) < 1e-6;
    if (!aligned) {
        painter.drawImage(picture.origin, picture.image);
        return false;
    }
    const QPoint corner(int(std::lround(at.x())), int(std::lround(at.y())));
    // t is the world transformation followed by the painter's remaining ones. This leaves only the
    // inverse of the remaining ones, so the two cancel out and the rectangle below is in device
    // pixels.
    painter.setWorldTransform(t.inverted() * painter.worldTransform());
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(corner, picture.image.size()), picture.image, picture.image.rect());
    return true;
}

} // namespace

void drawPicture(QPainter &painter, const Picture &picture)
{
    if (picture.isNull())
        return;
    const QTransform world = painter.worldTransform();
    const QPainter::RenderHints hints = painter.renderHints();
    if (placePicture(painter, picture)) {
        painter.setWorldTransform(world);
        // The first call can only switch hints on, so the second switches off those that were not
        // set before.
        painter.setRenderHints(hints, true);
        painter.setRenderHints(~hints, false);
    }
}

void drawPictureInPlace(QPainter &painter, const Picture &picture)
{
    // The painter may come back with another transformation and other hints. It suits callers
    // whose painter is restored anyway, as in PainterNode::render().
    if (!picture.isNull())
        placePicture(painter, picture);
}

PictureKey &PictureKey::add(qreal value)
{
    if (value == 0)
        value = 0; // one key for +0 and −0
    m_bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
    return *this;
}

PictureKey &PictureKey::add(int value)
{
    // Values are appended with neither type nor separator, so pictures made in different ways need
    // keys that differ in what is added.
    m_bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
    return *this;
}

PictureKey &PictureKey::add(qint64 value)
{
    m_bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
    return *this;
}

PictureKey &PictureKey::add(const QColor &color)
{
    // An invalid colour shares its key with fully transparent black.
    const QRgba64 rgba = color.isValid() ? color.rgba64() : QRgba64::fromRgba64(0);
    const quint64 value = rgba;
    m_bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
    return *this;
}

PictureKey &PictureKey::add(const QPainterPath &path)
{
    const int count = path.elementCount();
    // The element count goes before the elements, so what is added after the path cannot be taken
    // for part of it.
    add(int(path.fillRule())).add(count);
    // Written in place: a path of many elements is the bulk of most keys.
    const qsizetype start = m_bytes.size();
    m_bytes.resize(start + count * qsizetype(sizeof(int) + 2 * sizeof(qreal)));
    char *out = m_bytes.data() + start;
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        // Negative zero becomes zero, as in add(qreal), so equal paths get equal bytes.
        const qreal xy[2] = {e.x == 0 ? 0 : e.x, e.y == 0 ? 0 : e.y};
        const int type = int(e.type);
        // Copied bytewise because the packed elements do not keep the alignment a double may need.
        std::memcpy(out, &type, sizeof type);
        std::memcpy(out + sizeof type, xy, sizeof xy);
        out += sizeof type + sizeof xy;
    }
    return *this;
}

PictureKey &PictureKey::add(QStringView text)
{
    // The length keeps neighbouring texts apart: "ab" then "c" differs from "a" then "bc".
    add(int(text.size()));
    m_bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
    return *this;
}

PictureCache::PictureCache(qint64 maxBytes) : m_pictures(maxBytes) {}

PictureCache &PictureCache::shared()
{
    static PictureCache cache;
    return cache;
}

Picture PictureCache::picture(const PictureKey &key, const std::function<Picture()> &make)
{
    {
        QMutexLocker lock(&m_mutex);
        // The cache owns the object found, so it is copied before the lock is released and another
        // thread can evict it. The copy shares the image's pixels and its cacheKey(), by which
        // textureFor() finds a shared texture.
        if (const Picture *found = m_pictures.object(key.bytes())) {
            ++m_hits;
            return *found;
        }
        ++m_misses;
    }
    // Made without the lock, so slow painting does not hold up other threads and make may use the
    // cache itself. Two threads missing the same key both make the picture, and the later
    // insertion replaces the earlier.
    Picture made = make();
    QMutexLocker lock(&m_mutex);
    // A null picture has no bytes but still costs 1, so empty results are cached within the limit
    // too. A picture larger than the whole cache is returned without being kept.
    const qsizetype cost = std::max<qsizetype>(1, made.image.sizeInBytes());
    if (cost <= m_pictures.maxCost())
        m_pictures.insert(key.bytes(), new Picture(made), cost);
    return made;
}

qint64 PictureCache::hits() const
{
    QMutexLocker lock(&m_mutex);
    return m_hits;
}

qint64 PictureCache::misses() const
{
    QMutexLocker lock(&m_mutex);
    return m_misses;
}

int PictureCache::count() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_pictures.count());
}

void PictureCache::clear()
{
    QMutexLocker lock(&m_mutex);
    // Pictures already handed out stay valid, as they share ownership of their pixels.
    m_pictures.clear();
    m_hits = 0;
    m_misses = 0;
}

} // namespace kbl::Paint
