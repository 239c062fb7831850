#include "Paint/Blur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace kbl::Paint {

namespace {

using Boxes = std::array<int, 3>;

double varianceOf(const Boxes &widths)
{
    double variance = 0;
    for (const int w : widths)
        variance += (double(w) * w - 1) / 12;
    return variance;
}

// Box widths of three passes approximating a Gaussian of standard deviation sigma.
Boxes boxesFor(qreal sigma)
{
    constexpr int n = 3;
    const qreal ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const qreal m = (12 * sigma * sigma - n * lower * lower - 4 * n * lower - 3 * n) / (-4 * lower - 4);
    const int lowerCount = int(std::lround(m));
    Boxes widths{};
    for (int i = 0; i < n; ++i)
        widths[i] = i < lowerCount ? lower : upper;
    return widths;
}

// Three odd box widths, at most two sizes of box apart, whose variances add up nearest to
// variance.
Boxes boxesForVariance(double variance)
{
    int middle = int(std::floor(std::sqrt(4 * std::max(variance, 0.0) + 1)));
    if (middle % 2 == 0)
        --middle;
    Boxes best{1, 1, 1};
    for (int a = std::max(1, middle - 4); a <= middle + 4; a += 2)
        for (int b = a; b <= a + 4; b += 2)
            for (int c = b; c <= a + 4; c += 2) {
                const Boxes widths{a, b, c};
                if (std::abs(varianceOf(widths) - variance) < std::abs(varianceOf(best) - variance))
                    best = widths;
            }
    return best;
}

// Where a sample at u (counted in block centres) falls: the centre before it and the weight of
// the next one, in 256ths.
struct Between {
    int before;
    int weight;
};

Between between(qreal u)
{
    Between b{int(std::floor(u)), 0};
    b.weight = int(std::lround((u - b.before) * 256));
    if (b.weight == 256) {
        ++b.before;
        b.weight = 0;
    }
    return b;
}

int spreadOf(const Boxes &widths)
{
    int spread = 0;
    for (const int w : widths)
        spread += (w - 1) / 2;
    return spread;
}

bool blurs(qreal sigma)
{
    return std::isfinite(sigma) && sigma >= 0.1;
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
void blur(QImage &image, const Boxes &boxes)
{
    const int w = image.width(), h = image.height();
    const qsizetype bpl = image.bytesPerLine();
    uchar *bits = image.bits();
    std::vector<uchar> scratch(size_t(bpl) * h);
    std::vector<quint32> sums;
    for (const int box : boxes) {
        const int radius = (box - 1) / 2;
        if (radius <= 0)
            continue;
        boxRows<C>(bits, scratch.data(), w, h, bpl, radius);
        boxColumns<C>(scratch.data(), bits, w, h, bpl, radius, sums);
    }
}

// Single bytes go faster down the columns: a row at a time, in runs of 16 the compiler turns
// into vector instructions. So every pass runs down the columns, those along the rows on the
// transposed bytes. Rows are `stride` bytes apart, a multiple of 16, the columns past the
// width zero.
constexpr int run = 16;

qsizetype padded(int length)
{
    return (qsizetype(length) + run - 1) / run * run;
}

void addRow(quint32 *__restrict sums, const uchar *__restrict in, qsizetype n)
{
    for (qsizetype i = 0; i < n; i += run)
        for (int k = 0; k < run; ++k)
            sums[i + k] += in[i + k];
}

void subtractRow(quint32 *__restrict sums, const uchar *__restrict in, qsizetype n)
{
    for (qsizetype i = 0; i < n; i += run)
        for (int k = 0; k < run; ++k)
            sums[i + k] -= in[i + k];
}

// One box pass of radius r down the columns of h rows, in place, as boxColumns() does it: the
// rows that still have to leave the sums are kept, as they were, in a ring of r + 1 rows.
void boxDown(uchar *bytes, int h, qsizetype stride, int r, std::vector<quint32> &sumsOf, std::vector<uchar> &ringOf)
{
    const quint32 inverse = (quint32(1) << 24) / quint32(2 * r + 1) + 1;
    sumsOf.assign(size_t(stride), 0);
    ringOf.resize(size_t(stride) * (r + 1));
    quint32 *__restrict sums = sumsOf.data();
    uchar *ring = ringOf.data();
    for (int y = 0; y < std::min(r, h); ++y)
        addRow(sums, bytes + y * stride, stride);
    for (int y = 0; y < h; ++y) {
        if (y + r < h)
            addRow(sums, bytes + (y + r) * stride, stride);
        uchar *__restrict row = bytes + y * stride;
        uchar *__restrict kept = ring + (y % (r + 1)) * stride;
        std::copy_n(row, stride, kept);
        for (qsizetype i = 0; i < stride; i += run)
            for (int k = 0; k < run; ++k)
                row[i + k] = uchar((sums[i + k] * inverse + (quint32(1) << 23)) >> 24);
        if (y - r >= 0)
            subtractRow(sums, ring + ((y - r) % (r + 1)) * stride, stride);
    }
}

// dst (w rows of h bytes) is src (h rows of w bytes) transposed, in blocks that stay in cache.
void transpose(const uchar *__restrict src, qsizetype srcStride, uchar *__restrict dst, qsizetype dstStride, int w,
               int h)
{
    constexpr int block = 16;
    for (int y0 = 0; y0 < h; y0 += block)
        for (int x0 = 0; x0 < w; x0 += block) {
            const int y1 = std::min(h, y0 + block), x1 = std::min(w, x0 + block);
            for (int x = x0; x < x1; ++x)
                for (int y = y0; y < y1; ++y)
                    dst[x * dstStride + y] = src[y * srcStride + x];
        }
}

void passesDown(std::vector<uchar> &bytes, int h, qsizetype stride, const Boxes &boxes)
{
    std::vector<quint32> sums;
    std::vector<uchar> ring;
    for (const int box : boxes)
        if (box > 1)
            boxDown(bytes.data(), h, stride, (box - 1) / 2, sums, ring);
}

void blurBytes(QImage &image, const Boxes &boxes)
{
    const int w = image.width(), h = image.height();
    if (spreadOf(boxes) == 0 || w == 0 || h == 0)
        return;
    const qsizetype across = padded(w), down = padded(h);
    std::vector<uchar> rows(size_t(across * h), 0);
    for (int y = 0; y < h; ++y)
        std::copy_n(image.constScanLine(y), w, rows.data() + y * across);
    passesDown(rows, h, across, boxes);
    std::vector<uchar> columns(size_t(down * w), 0);
    transpose(rows.data(), across, columns.data(), down, w, h);
    passesDown(columns, w, down, boxes);
    transpose(columns.data(), down, image.bits(), image.bytesPerLine(), h, w);
}

} // namespace

void blurImage(QImage &image, qreal sigma)
{
    if (image.isNull() || !blurs(sigma))
        return;
    if (image.format() == QImage::Format_Alpha8) {
        blurBytes(image, boxesFor(sigma));
        return;
    }
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    blur<4>(image, boxesFor(sigma));
}

int blurSpread(qreal sigma)
{
    return blurs(sigma) ? spreadOf(boxesFor(sigma)) : 0;
}

ShadowField::ShadowField(const QImage &field, qreal sigma, QPointF offset)
    : m_width(field.width()), m_offset(offset)
{
    const int w = field.width(), h = field.height();
    // The spread blurImage() would give. Averaging into blocks of f × f spreads by (f² − 1) / 12
    // and interpolating between block centres by about f² / 6 more; the blur on the blocks
    // makes up the rest.
    Boxes boxes{1, 1, 1};
    if (blurs(sigma)) {
        boxes = boxesFor(sigma);
        const double variance = varianceOf(boxes);
        double error = 0;
        for (int f = std::max(2, int(sigma / 4)); f <= int(sigma / 2); ++f) {
            const double f2 = double(f) * f;
            const double rest = (variance - (f2 - 1) / 12 - f2 / 6) / f2;
            const Boxes onBlocks = boxesForVariance(rest);
            // What the boxes miss, and how far interpolating between block centres strays from
            // its average spread (by up to f² / 12 either way, with where the pixel falls).
            const double off = std::abs(varianceOf(onBlocks) - rest) * f2 + f2 / 12;
            if (m_block == 1 || off < error) {
                m_block = f;
                boxes = onBlocks;
                error = off;
            }
        }
    }
    const int f = m_block;

    if (spreadOf(boxes) == 0 && f == 1) {
        m_blocks = field; // read as it is
    } else {
        // Blocks cover the field with room for the blur's spread.
        const int margin = spreadOf(boxes) + 1;
        m_left = m_top = -margin * f;
        const int columns = (w + f - 1) / f + 2 * margin, rows = (h + f - 1) / f + 2 * margin;
        m_blocks = QImage(columns, rows, QImage::Format_Alpha8);
        m_blocks.fill(0);
        // The average of every block: the rows summed down in runs, then across each block.
        const qsizetype across = padded(w);
        std::vector<quint32> sums(static_cast<size_t>(across));
        std::vector<uchar> line(static_cast<size_t>(across), 0);
        const quint32 area = quint32(f) * quint32(f);
        for (int by = margin; by < rows - margin; ++by) {
            const int y0 = (by - margin) * f, y1 = std::min(h, y0 + f);
            std::fill(sums.begin(), sums.end(), 0);
            for (int y = y0; y < y1; ++y) {
                std::copy_n(field.constScanLine(y), w, line.data());
                addRow(sums.data(), line.data(), across);
            }
            uchar *out = m_blocks.scanLine(by) + margin;
            for (int bx = 0; bx * f < w; ++bx) {
                quint32 total = 0;
                for (int x = bx * f; x < std::min(w, bx * f + f); ++x)
                    total += sums[x];
                out[bx] = uchar((total + area / 2) / area);
            }
        }
        blurBytes(m_blocks, boxes);
    }

    // Where each column samples the blocks: between the centres of two, by weight.
    const int columns = m_blocks.width();
    m_columns.resize(size_t(w));
    m_weights.resize(size_t(w));
    m_inside = w;
    m_insideEnd = 0;
    for (int x = 0; x < w; ++x) {
        const auto [left, weight] = between((x - offset.x() + 0.5 - m_left) / f - 0.5);
        m_columns[x] = left;
        m_weights[x] = weight;
        m_whole = m_whole && weight == 0;
        if (left >= 0 && left + 1 < columns) {
            m_inside = std::min(m_inside, x);
            m_insideEnd = x + 1;
        }
    }
    m_mixed.resize(size_t(columns));
}

void ShadowField::row(int y, int from, int to, uchar *out) const
{
    from = std::max(from, 0);
    to = std::min(to, m_width);
    if (from >= to)
        return;
    const auto [upper, weight] = between((y - m_offset.y() + 0.5 - m_top) / m_block - 0.5);
    const int rows = m_blocks.height(), columns = m_blocks.width();
    const uchar *above = upper >= 0 && upper < rows ? m_blocks.constScanLine(upper) : nullptr;
    const uchar *below = weight > 0 && upper + 1 >= 0 && upper + 1 < rows ? m_blocks.constScanLine(upper + 1) : nullptr;
    if (!above && !below) {
        std::fill(out + from, out + to, 0);
        return;
    }
    // Between the two block rows first, at 256 × the value (0 outside), then between columns.
    quint16 *mixed = m_mixed.data();
    const int first = std::clamp(m_columns[from], 0, columns), last = std::clamp(m_columns[to - 1] + 2, 0, columns);
    for (int i = first; i < last; ++i)
        mixed[i] = quint16((above ? above[i] : 0) * (256 - weight) + (below ? below[i] : 0) * weight);
    // Near the ends a sample's blocks may lie outside; there they count as 0.
    const auto edge = [&](int x) {
        const auto at = [&](int i) -> quint32 { return i >= 0 && i < columns ? mixed[i] : 0; };
        const int i = m_columns[x], w = m_weights[x];
        out[x] = uchar((at(i) * quint32(256 - w) + at(i + 1) * quint32(w) + (1u << 15)) >> 16);
    };
    const int inside = std::clamp(m_inside, from, to), insideEnd = std::clamp(m_insideEnd, inside, to);
    for (int x = from; x < inside; ++x)
        edge(x);
    if (m_whole) {
        for (int x = inside; x < insideEnd; ++x)
            out[x] = uchar((quint32(mixed[m_columns[x]]) + (1u << 7)) >> 8);
    } else {
        for (int x = inside; x < insideEnd; ++x) {
            const int i = m_columns[x], w = m_weights[x];
            out[x] = uchar((quint32(mixed[i]) * quint32(256 - w) + quint32(mixed[i + 1]) * quint32(w) + (1u << 15))
                           >> 16);
        }
    }
    for (int x = insideEnd; x < to; ++x)
        edge(x);
}

} // namespace kbl::Paint
