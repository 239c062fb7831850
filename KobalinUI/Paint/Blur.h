#pragma once

// Our own separable blur (the software renderer runs no shader effects): three box passes per
// axis, sized so that together they match a Gaussian of the given standard deviation. Pixels
// outside the image count as transparent. Works in place on premultiplied ARGB32 or Alpha8
// images; other formats are converted to premultiplied ARGB32 first.
//
// ShadowField blurs one channel for a shadow: a wide blur is worked out on blocks of pixels
// and read back by interpolation, so it costs about as little as a narrow one.

#include <QImage>
#include <QPointF>
#include <QSize>

#include <vector>

namespace kbl::Paint {

// sigma in pixels of the image; below 0.1 (or not finite) the image is left as it is.
void blurImage(QImage &image, qreal sigma);

// The standard deviation a shadow or blur of the given radius has. A radius is a Gaussian's
// standard deviation in points here, the measure drawings give their soft shadows in.
inline constexpr qreal blurSigma(qreal radius) { return radius; }

// How far a blur of that standard deviation visibly spreads: three standard deviations.
inline constexpr qreal blurReach(qreal sigma) { return 3 * sigma; }

// How many pixels blurImage() moves a pixel's value on each side (0 when it leaves the image as
// it is).
int blurSpread(qreal sigma);

// A field of 8-bit values (an image's alpha, say) blurred as blurImage() blurs it and moved by
// an offset, read back a row at a time. From a standard deviation of 4 pixels the field is
// averaged over square blocks (a quarter to a half of sigma on a side, the size that keeps the
// spread truest), blurred there by what remains of the spread, and interpolated back (the
// averaging and the interpolation spread it too), so the work stays near one pass over the
// field whatever the sigma; it reads within a few levels of the full blur. Values outside the
// field count as 0; a sigma below 0.1 (or not finite) only moves the field. The offset must be
// finite. One thread at a time reads a field.
class ShadowField {
public:
    // field: an Alpha8 image; offset in its pixels.
    ShadowField(const QImage &field, qreal sigma, QPointF offset);

    // The moved, blurred field along row y: out[x] is its value at (x - offset.x, y - offset.y)
    // for x in [from, to) of the field's width.
    void row(int y, int from, int to, uchar *out) const;

private:
    int m_block = 1;        // field pixels on a side of one block
    QImage m_blocks;        // Alpha8, one value per block, blurred (the field itself unblurred)
    int m_top = 0;          // block row 0 starts at field row m_top (and column m_left)
    int m_left = 0;
    int m_width = 0;
    QPointF m_offset;
    std::vector<int> m_columns; // for each x: the block column left of the sample (maybe outside)
    std::vector<int> m_weights; // and the right one's weight in 256ths
    int m_inside = 0;           // x in [m_inside, m_insideEnd) reads two blocks inside
    int m_insideEnd = 0;
    bool m_whole = true;        // every weight 0: no interpolation across
    mutable std::vector<quint16> m_mixed;
};

} // namespace kbl::Paint
