#pragma once

// Pieces with soft shadows, rendered once into images and reused.
//
// A piece is drawn by a callback into its own transparent layer; each shadow is that layer's
// alpha, blurred (a wide blur on blocks of pixels, see ShadowField), tinted and moved, laid
// under the piece. So the shadows are cast once by the whole piece, however many layers it has.
// The result is a Picture: an image and the logical point its top-left corner belongs at.
// Pictures are cached under a key the caller builds from everything that changes the pixels
// (PictureKey: shape, size, scale, colours, flags).
//
//   const Picture picture = PictureCache::shared().picture(key, [&] {
//       return renderWithShadows(ink, scale, [&](QPainter &p) { p.fillPath(path, color); }, shadows);
//   });
//   drawPicture(painter, picture);

#include <QByteArray>
#include <QCache>
#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QMutex>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <span>

class QPainter;

namespace kbl::Paint {

// colour carries the shadow's opacity; a shadow of alpha 0 is left out. radius is the blur
// radius in points (0: a hard copy), offset moves the shadow in points.
struct Shadow {
    QColor color;
    qreal radius = 0;
    QPointF offset;

    bool isVisible() const { return color.isValid() && color.alpha() > 0; }
    friend bool operator==(const Shadow &, const Shadow &) = default;
};

// How far the visible shadows reach outside a piece's ink, on each side, in points.
QMarginsF shadowReach(std::span<const Shadow> shadows);

struct Picture {
    QImage image;   // device pixel ratio set: draws at its logical size
    QPointF origin; // logical position of the image's top-left corner

    bool isNull() const { return image.isNull(); }
    QRectF rect() const { return {origin, image.deviceIndependentSize()}; }
};

// The largest picture made, in device pixels; bigger ones are made at a lower scale.
inline constexpr qint64 maxPicturePixels = qint64(1) << 24;

// The piece (drawn by drawPiece in logical coordinates, inside ink) over its shadows, at the
// given device scale. An empty or non-finite ink rectangle, or a bad scale, gives a null picture.
Picture renderWithShadows(const QRectF &ink, qreal scale, const std::function<void(QPainter &)> &drawPiece,
                          std::span<const Shadow> shadows);

// The same with the piece put straight into its layer by drawLayer(layer, origin, scale): a
// transparent premultiplied ARGB32 image whose pixel (0, 0) lies at the logical point origin,
// scale device pixels to the point (less than asked for a picture larger than maxPicturePixels).
Picture renderLayerWithShadows(const QRectF &ink, qreal scale,
                               const std::function<void(QImage &layer, QPointF origin, qreal scale)> &drawLayer,
                               std::span<const Shadow> shadows);

// What draw paints inside area (logical coordinates), blurred by a shadow radius, at the given
// device scale; the picture's origin is area's top-left corner. Null when area is empty, not
// finite or larger than maxPicturePixels at that scale.
Picture renderBlurred(const QRectF &area, qreal scale, qreal radius, const std::function<void(QPainter &)> &draw);

// The scale from logical to device pixels of the painter's current transformation.
qreal deviceScale(const QPainter &painter);

// Draws the picture at its origin, pixel for pixel where the painter's scale matches.
void drawPicture(QPainter &painter, const Picture &picture);

// The same, leaving the painter's transformation and hints as the drawing set them: for a caller
// that restores the painter afterwards anyway.
void drawPictureInPlace(QPainter &painter, const Picture &picture);

// A cache key: the values appended, in order, as bytes.
class PictureKey {
public:
    explicit PictureKey(QByteArrayView kind)
    {
        m_bytes.reserve(256);
        m_bytes.append(kind.data(), kind.size());
    }
    PictureKey &add(qreal value);
    PictureKey &add(int value);
    PictureKey &add(qint64 value);
    PictureKey &add(bool value) { return add(int(value)); }
    PictureKey &add(const QColor &color);
    PictureKey &add(QSizeF size) { return add(size.width()).add(size.height()); }
    PictureKey &add(const QRectF &rect) { return add(rect.x()).add(rect.y()).add(rect.size()); }
    PictureKey &add(const QPainterPath &path);
    PictureKey &add(QStringView text);
    PictureKey &add(const char *) = delete; // spell the kind in the constructor

    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Pictures by key, within a budget of bytes (least recently used go first). Safe to use from
// several render threads.
class PictureCache {
public:
    explicit PictureCache(qint64 maxBytes = qint64(64) << 20);

    static PictureCache &shared();

    // The cached picture, or make()'s, which is then kept (unless it alone exceeds the budget).
    Picture picture(const PictureKey &key, const std::function<Picture()> &make);

    qint64 hits() const;
    qint64 misses() const;
    int count() const;
    void clear(); // drops the pictures and resets the counts

private:
    mutable QMutex m_mutex;
    QCache<QByteArray, Picture> m_pictures;
    qint64 m_hits = 0;
    qint64 m_misses = 0;
};

} // namespace kbl::Paint
