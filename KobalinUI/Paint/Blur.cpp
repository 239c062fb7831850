/*
 * Blurs an image in place by running three box averages along the rows and columns. boxesFor()
 * turns sigma into three odd widths, and each width above 1 makes a row pass into a scratch buffer
 * and a column pass back. Both passes keep running sums, so the cost per pixel does not grow with
 * the radius.
 */
#include "Paint/Blur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace kbl::Paint {

namespace {

// Box widths of three passes approximating a Gaussian of standard deviation sigma.
std::array<int, 3> boxesFor(qreal sigma)
{
    constexpr int n = 3;
    const qreal ideal = std::sqrt(12 * sigma * sigma / n + 1);
    // Widths must be odd so that a box has a centre pixel.
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    // The number of narrower boxes that brings the summed variance nearest to sigma squared. Sigma
    // 2 gives an ideal of 4.12, lower 3, upper 5 and m = 1.5, rounded to 2: widths 3, 3, 5. At
    // sigma 0.5 the widths are all 1 and blur() skips them.
    const qreal m = (12 * sigma * sigma - n * lower * lower - 4 * n * lower - 3 * n) / (-4 * lower - 4);
    const int lowerCount = int(std::lround(m));
    std::array<int, 3> widths{};
    for (int i = 0; i < n; ++i)
        widths[i] = i < lowerCount ? lower : upper;
    return widths;
}

// One box pass of radius r along the rows (horizontal) or the columns (vertical) of an image
// of C-channel pixels, from src into dst; pixels outside count as transparent. Sums are
// divided by the box width through a fixed-point reciprocal.
template <int C>
void boxRows(const uchar *src, uchar *dst, int w, int h, qsizetype bpl, int r)
{
    const int width = 2 * r + 1;
    // For width 3 this is 5592406, and a sum of 765 comes out as 255.
    const quint32 inverse = (quint32(1) << 24) / quint32(width) + 1;
    for (int y = 0; y < h; ++y) {
        const uchar *in = src + y * bpl;
        uchar *out = dst + y * bpl;
        quint32 sum[C] = {};
        // Loads the pixels before x + r; the loop then adds the entering pixel, writes, and
        // subtracts the leaving one. The divisor stays the full width at the edges: with r = 1, a
        // row of 255 starts with 510 / 3 = 170.
        for (int x = 0; x < std::min(r, w); ++x)
            for (int c = 0; c < C; ++c)
                sum[c] += in[x * C + c];
        for (int x = 0; x < w; ++x) {
            if (x + r < w)
                for (int c = 0; c < C; ++c)
                    sum[c] += in[(x + r) * C + c];
            for (int c = 0; c < C; ++c)
                out[x * C + c] = uchar((sum[c] * inverse + (quint32(1) << 23)) >> 24);
            if (x - r >= 0)
                for (int c = 0; c < C; ++c)
                    sum[c] -= in[(x - r) * C + c];
        }
    }
}

template <int C>
void boxColumns(const uchar *src, uchar *dst, int w, int h, qsizetype bpl, int r, std::vector<quint32> &sums)
{
    const int width = 2 * r + 1;
    const quint32 inverse = (quint32(1) << 24) / quint32(width) + 1;
    const int n = w * C;
    // One sum per byte of a row lets the pass walk memory row by row instead of jumping down
    // columns.
    sums.assign(size_t(n), 0);
    for (int y = 0; y < std::min(r, h); ++y)
        for (int i = 0; i < n; ++i)
            sums[i] += src[y * bpl + i];
    for (int y = 0; y < h; ++y) {
        if (y + r < h) {
            const uchar *enter = src + (y + r) * bpl;
            for (int i = 0; i < n; ++i)
                sums[i] += enter[i];
        }
        uchar *out = dst + y * bpl;
        for (int i = 0; i < n; ++i)
            out[i] = uchar((sums[i] * inverse + (quint32(1) << 23)) >> 24);
        if (y - r >= 0) {
            const uchar *leave = src + (y - r) * bpl;
            for (int i = 0; i < n; ++i)
                sums[i] -= leave[i];
        }
    }
}

template <int C>
void blur(QImage &image, qreal sigma)
{
    const int w = image.width(), h = image.height();
    const qsizetype bpl = image.bytesPerLine();
    uchar *bits = image.bits();
    std::vector<uchar> scratch(size_t(bpl) * h);
    std::vector<quint32> sums;
    for (const int box : boxesFor(sigma)) {
        const int radius = (box - 1) / 2;
        if (radius <= 0)
            continue;
        // The passes need separate buffers, since they still subtract source pixels whose output
        // is already written.
        boxRows<C>(bits, scratch.data(), w, h, bpl, radius);
        boxColumns<C>(scratch.data(), bits, w, h, bpl, radius, sums);
    }
}

} // namespace

void blurImage(QImage &image, qreal sigma)
{
    if (image.isNull() || !std::isfinite(sigma) || sigma < 0.1)
        return;
    if (image.format() == QImage::Format_Alpha8) {
        blur<1>(image, sigma);
        return;
    }
    // Channels are averaged independently, so colour must be premultiplied or transparent pixels
    // would tint their neighbours.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    blur<4>(image, sigma);
}

} // namespace kbl::Paint
