/*
 * Paints pieces into images, adds shadows or a blur, and caches the finished pictures by key. A
 * shadow is the alpha of the piece shifted, blurred and tinted, then laid under the piece in an
 * area that shadowReach() has widened for it. A picture carries its scale as the image's device
 * pixel ratio and its place as an origin in points, and drawPicture() uses both to decide whether
 * it can copy pixel for pixel. PictureCache::picture() looks up the bytes collected by PictureKey
 * and runs the given function only on a miss.
 */
#include "Paint/Pictures.h"

#include "Paint/Blur.h"
#include "Paint/Paths.h"

#include <QMutexLocker>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <ranges>

namespace kbl::Paint {

namespace {

QImage transparentImage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the drawing need not cover them all.
    image.fill(Qt::transparent);
    return image;
}

// The piece drawn into a layer whose pixel (0, 0) sits at origin, at the scale.
QImage layerOf(QSize size, QPointF origin, qreal scale, const std::function<void(QPainter &)> &draw)
{
    QImage layer = transparentImage(size);
    QPainter painter(&layer);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // In this order a point q lands at pixel (q - origin) × scale: with origin (-3, -3) and scale
    // 2, the point (0, 0) lands at pixel (6, 6).
    painter.scale(scale, scale);
    painter.translate(-origin);
    draw(painter);
    return layer;
}

// The alpha channel moved by offset pixels (fractions by linear interpolation).
QImage shifted(const QImage &alpha, QPointF offset)
{
    const int w = alpha.width(), h = alpha.height();
    const qsizetype bpl = alpha.bytesPerLine();
    const uchar *bits = alpha.constBits();
    // Rounding down, not toward zero, keeps the fraction between 0 and 1 for negative offsets too.
    // An offset of -1.25 gives fx = -2 and tx = 192, so pixel x takes 64/256 of source x + 2 and
    // 192/256 of source x + 1.
    const int fx = int(std::floor(offset.x())), fy = int(std::floor(offset.y()));
    const int tx = int(std::lround((offset.x() - fx) * 256)), ty = int(std::lround((offset.y() - fy) * 256));
    QImage out(alpha.size(), QImage::Format_Alpha8);
    const qsizetype outBpl = out.bytesPerLine();
    uchar *outBits = out.bits();
    std::vector<int> row(size_t(w) + 1);
    // One source row, shifted horizontally with its neighbour blended in, at 256 × the value.
    auto horizontal = [&](int sy, std::vector<int> &into) {
        // Rows from outside the source stay at zero, so what moves in at the edge is transparent.
        std::fill(into.begin(), into.end(), 0);
        if (sy < 0 || sy >= h)
            return;
        const uchar *in = bits + sy * bpl;
        for (int x = 0; x < w; ++x) {
            const int a = x - fx, b = a - 1;
            const int va = a >= 0 && a < w ? in[a] : 0;
            const int vb = b >= 0 && b < w ? in[b] : 0;
            into[x] = va * (256 - tx) + vb * tx;
        }
    };
    std::vector<int> above(size_t(w) + 1);
    for (int y = 0; y < h; ++y) {
        horizontal(y - fy, row);
        horizontal(y - fy - 1, above);
        uchar *o = outBits + y * outBpl;
        // Both passes weigh by 256, so the sum is 65,536 times the value. Half of that is added to
        // round, and the largest sum, 16,744,448, still fits an int and gives 255.
        for (int x = 0; x < w; ++x)
            o[x] = uchar((row[x] * (256 - ty) + above[x] * ty + (1 << 15)) >> 16);
    }
    return out;
}

// The alpha tinted with color (whose alpha scales it), premultiplied.
QImage tinted(const QImage &alpha, const QColor &color)
{
    QImage out(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    const QRgb rgb = color.rgba();
    const int ca = qAlpha(rgb);
    for (int y = 0; y < alpha.height(); ++y) {
        const uchar *a = alpha.constScanLine(y);
        auto *o = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < alpha.width(); ++x) {
            // Adding 127 rounds to the nearest level: an alpha of 128 under a colour alpha of 51
            // gives 26.
            const int alphaOut = (a[x] * ca + 127) / 255;
            o[x] = qPremultiply(qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), alphaOut));
        }
    }
    return out;
}

bool isUsable(const Shadow &s)
{
    return s.isVisible() && std::isfinite(s.radius) && std::isfinite(s.offset.x()) && std::isfinite(s.offset.y());
}

// How many standard deviations out a shadow of that opacity still shows (above half a level).
qreal visibleDeviations(qreal alpha)
{
    qreal z = 0;
    // Half of erfc(z / √2) is the share of a normal distribution beyond z deviations. An opaque
    // shadow stops at about 2.9 and one of opacity 0.2 at about 2.35, so faint shadows need less
    // room.
    while (z < 3 && alpha * 0.5 * std::erfc(z / std::numbers::sqrt2) > 0.5 / 255)
        z += 0.05;
    return z;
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
        // The reach starts at zero and only grows, so a side that the shadows move away from is
        // not cut into. A spread of 5 with a vertical offset of 8 gives 0 above and 13 below.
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
    if (!std::isfinite(ink.x()) || !std::isfinite(ink.y()) || !isDrawableSize(ink.width(), ink.height())
        || !std::isfinite(scale) || scale <= 0 || scale > 16)
        return {};
    const QRectF area = ink.marginsAdded(shadowReach(shadows));
    const qreal pixels = area.width() * scale * area.height() * scale;
    // A picture that is too large is made coarser rather than refused. Pixels grow with the square
    // of the scale, hence the root: four times the limit halves the scale.
    if (pixels > qreal(maxPicturePixels))
        scale *= std::sqrt(qreal(maxPicturePixels) / pixels);
    // Whole device pixels, so a picture drawn at a whole-pixel position keeps its pixels sharp.
    const QPointF origin(std::floor(area.left() * scale) / scale, std::floor(area.top() * scale) / scale);
    // The origin was rounded down, so the size is measured from it and not from the area. For x
    // from -3.3 to 10.3 at scale 2 the origin is -3.5 and the width 28 pixels.
    const QSize size(std::max(1, int(std::ceil((area.right() - origin.x()) * scale))),
                     std::max(1, int(std::ceil((area.bottom() - origin.y()) * scale))));

    QImage piece = layerOf(size, origin, scale, drawPiece);
    // Without a shadow the piece, drawn over nothing, is the picture.
    if (std::ranges::none_of(shadows, isUsable)) {
        // Set only after painting: layerOf() scales by itself, and a ratio on the image would
        // scale a second time.
        piece.setDevicePixelRatio(scale);
        return {piece, origin};
    }
    QImage out = transparentImage(size);
    {
        QPainter painter(&out);
        // Only the coverage of the piece shapes a shadow, so its colours do not show in it, but
        // its translucent parts cast less.
        const QImage alpha = piece.convertToFormat(QImage::Format_Alpha8);
        // Back to front: the last shadow lies lowest.
        for (const Shadow &s : std::views::reverse(shadows)) {
            if (!isUsable(s))
                continue;
            // Offsets are in points and the layers in pixels; the product can be fractional, which
            // shifted() blends.
            QImage cast = shifted(alpha, s.offset * scale);
            if (s.radius > 0)
                blurImage(cast, blurSigma(s.radius) * scale);
            painter.drawImage(0, 0, tinted(cast, s.color));
        }
        painter.drawImage(0, 0, piece);
    }
    // Left until the layers are composed, since the drawing above counts in plain pixels.
    out.setDevicePixelRatio(scale);
    return {out, origin};
}

Picture renderBlurred(const QRectF &area, qreal scale, qreal radius, const std::function<void(QPainter &)> &draw)
{
    if (!std::isfinite(area.x()) || !std::isfinite(area.y()) || !isDrawableSize(area.width(), area.height())
        || !std::isfinite(scale) || scale <= 0)
        return {};
    const qreal pixels = area.width() * scale * area.height() * scale;
    // Unlike renderWithShadows(), this gives a null picture when the size is over the limit.
    if (pixels > qreal(maxPicturePixels))
        return {};
    // No room is added for the blur, so the caller's area has to include the soft edge it wants to
    // keep.
    QImage layer = transparentImage(QSize(int(std::ceil(area.width() * scale)), int(std::ceil(area.height() * scale))));
    {
        QPainter painter(&layer);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.scale(scale, scale);
        painter.translate(-area.topLeft());
        draw(painter);
    }
    if (std::isfinite(radius) && radius > 0)
        blurImage(layer, blurSigma(radius) * scale);
    layer.setDevicePixelRatio(scale);
    // The origin is the area's corner as given, not rounded to device pixels.
    return {layer, area.topLeft()};
}

qreal deviceScale(const QPainter &painter)
{
    const QTransform t = painter.deviceTransform();
    // The determinant is the factor by which areas grow, so its root is one scale for both axes
    // and ignores rotation: 2 by 8 gives 4. A transform that flattens everything falls back to 1.
    const qreal s = std::sqrt(std::abs(t.determinant()));
    return std::isfinite(s) && s > 0 ? s : 1;
}

void drawPicture(QPainter &painter, const Picture &picture)
{
    if (picture.isNull())
        return;
    const QTransform t = painter.deviceTransform();
    const qreal scale = picture.image.devicePixelRatio();
    const QPointF at = t.map(picture.origin);
    // Rotated, mirrored or resized pictures fail this, and so do those between pixels. At scale 2
    // an origin of 3.5 lands on pixel 7 and passes, while 3.25 lands on 6.5 and does not.
    const bool aligned = t.type() <= QTransform::TxScale && qFuzzyCompare(t.m11(), scale) && qFuzzyCompare(t.m22(), scale)
                         && std::abs(at.x() - std::round(at.x())) < 1e-6 && std::abs(at.y() - std::round(at.y())) < 1e-6;
    if (!aligned) {
        painter.drawImage(picture.origin, picture.image);
        return;
    }
    // Where the picture lands pixel for pixel, it is a plain blend in device pixels, without the
    // smoothing hints: not the scaled or transformed (much slower) one.
    const QPoint corner(int(std::lround(at.x())), int(std::lround(at.y())));
    painter.save();
    // An identity world transform would still leave the painter's view and pixel ratio in force.
    // As t is the world transform followed by those, this product is the inverse of the rest, and
    // the whole becomes the identity.
    painter.setWorldTransform(t.inverted() * painter.worldTransform());
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform, false);
    // The target is given in full pixels because the image's own ratio would otherwise shrink it.
    painter.drawImage(QRect(corner, picture.image.size()), picture.image, picture.image.rect());
    painter.restore();
}

PictureKey &PictureKey::add(qreal value)
{
    if (value == 0)
        value = 0; // one key for +0 and −0
    // Values go in as raw bytes without a mark of their type, so equal drawings share a key only
    // when their values are added in the same order.
    m_bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
    return *this;
}

PictureKey &PictureKey::add(int value)
{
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
    // 16 bits a channel keep apart colours that would be equal at 8. An invalid colour has the
    // same key as transparent black.
    const QRgba64 rgba = color.isValid() ? color.rgba64() : QRgba64::fromRgba64(0);
    const quint64 value = rgba;
    m_bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
    return *this;
}

PictureKey &PictureKey::add(const QPainterPath &path)
{
    const int count = path.elementCount();
    // The count marks where the path ends, so what is added after it cannot pass for more
    // elements. The fill rule is in the key because one outline can fill differently.
    add(int(path.fillRule())).add(count);
    // Written in place: a path of many elements is the bulk of most keys.
    const qsizetype start = m_bytes.size();
    m_bytes.resize(start + count * qsizetype(sizeof(int) + 2 * sizeof(qreal)));
    char *out = m_bytes.data() + start;
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const qreal xy[2] = {e.x == 0 ? 0 : e.x, e.y == 0 ? 0 : e.y};
        const int type = int(e.type);
        // Copied bytewise because the coordinates follow an int and may not be aligned for a
        // qreal.
        std::memcpy(out, &type, sizeof type);
        std::memcpy(out + sizeof type, xy, sizeof xy);
        out += sizeof type + sizeof xy;
    }
    return *this;
}

PictureKey &PictureKey::add(QStringView text)
{
    // With the length in front, "ab" then "c" has a different key from "a" then "bc".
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
        if (const Picture *found = m_pictures.object(key.bytes())) {
            ++m_hits;
            // Copied while the lock is held, since a later insertion may evict and delete the
            // cached object.
            return *found;
        }
        ++m_misses;
    }
    // Runs without the lock, so slow painting does not hold up other threads and make() can use
    // the cache itself. Two threads that miss the same key both paint it, and the later insertion
    // replaces the earlier.
    Picture made = make();
    QMutexLocker lock(&m_mutex);
    // A null picture has no bytes but still costs 1, so it is cached and counts toward the limit.
    const qsizetype cost = std::max<qsizetype>(1, made.image.sizeInBytes());
    // A picture larger than the whole cache is returned without being stored, and pushes nothing
    // else out.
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
    // Pictures already handed out are copies and stay usable.
    m_pictures.clear();
    m_hits = 0;
    m_misses = 0;
}

} // namespace kbl::Paint
