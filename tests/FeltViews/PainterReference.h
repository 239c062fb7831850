#pragma once

// Pictures laid the plain way, with the painter and blurImage() on whole images, for the tests
// that hold the paint kit's own pixel work to them: shadows moved, blurred, tinted and drawn one
// by one under the piece, and the difference of two premultiplied images.

#include "Paint/Blur.h"
#include "Paint/Pictures.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ranges>
#include <span>

namespace reference {

// An Alpha8 field moved by offset pixels, fractions shared between neighbours; 0 comes in.
inline QImage moved(const QImage &field, QPointF offset)
{
    const int w = field.width(), h = field.height();
    const int fx = int(std::floor(offset.x())), fy = int(std::floor(offset.y()));
    const double tx = offset.x() - fx, ty = offset.y() - fy;
    const auto value = [&](int x, int y) -> double {
        return x >= 0 && x < w && y >= 0 && y < h ? field.constScanLine(y)[x] : 0;
    };
    QImage out(field.size(), QImage::Format_Alpha8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double v = (1 - tx) * (1 - ty) * value(x - fx, y - fy) + tx * (1 - ty) * value(x - fx - 1, y - fy)
                             + (1 - tx) * ty * value(x - fx, y - fy - 1) + tx * ty * value(x - fx - 1, y - fy - 1);
            out.scanLine(y)[x] = uchar(std::lround(v));
        }
    return out;
}

inline QImage alphaOf(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied).convertToFormat(QImage::Format_Alpha8);
}

// The piece (premultiplied ARGB32, `scale` device pixels to the point) over its shadows, each the
// piece's alpha moved, blurred, tinted and drawn, the last one lowest.
inline QImage underShadows(const QImage &piece, qreal scale, std::span<const kbl::Paint::Shadow> shadows)
{
    QImage out(piece.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    const QImage alpha = alphaOf(piece);
    for (const kbl::Paint::Shadow &s : std::views::reverse(shadows)) {
        if (!s.isVisible())
            continue;
        QImage cast = moved(alpha, s.offset * scale);
        if (s.radius > 0)
            kbl::Paint::blurImage(cast, kbl::Paint::blurSigma(s.radius) * scale);
        QImage tinted(cast.size(), QImage::Format_ARGB32_Premultiplied);
        const QRgb rgb = s.color.rgba();
        for (int y = 0; y < cast.height(); ++y)
            for (int x = 0; x < cast.width(); ++x) {
                const int a = (cast.constScanLine(y)[x] * qAlpha(rgb) + 127) / 255;
                reinterpret_cast<QRgb *>(tinted.scanLine(y))[x] =
                    qPremultiply(qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), a));
            }
        painter.drawImage(0, 0, tinted);
    }
    painter.drawImage(0, 0, piece);
    return out;
}

// How two images of one size differ, channel by channel of their premultiplied pixels.
struct Difference {
    int largest = 0;  // 256 for images of different sizes
    double above = 0; // the share of pixels that differ by more than the `by` given
};

inline Difference difference(const QImage &a, const QImage &b, int by)
{
    if (a.size() != b.size() || a.isNull())
        return {256, 1};
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Difference d;
    qint64 above = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column) {
            const int m = std::max({std::abs(qRed(p[column]) - qRed(q[column])),
                                    std::abs(qGreen(p[column]) - qGreen(q[column])),
                                    std::abs(qBlue(p[column]) - qBlue(q[column])),
                                    std::abs(qAlpha(p[column]) - qAlpha(q[column]))});
            d.largest = std::max(d.largest, m);
            above += m > by;
        }
    }
    d.above = double(above) / (double(x.width()) * x.height());
    return d;
}

} // namespace reference
