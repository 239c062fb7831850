#pragma once

// Blending premultiplied ARGB32 pixels by hand, rounded as Qt's raster engine rounds, for the
// drawings that mix their layers pixel by pixel.

#include <QRgb>

namespace kbl::Paint {

// Every channel of x times a / 255.
inline QRgb byteMul(QRgb x, uint a)
{
    quint64 t = ((quint64(x) | (quint64(x) << 24)) & 0x00ff00ff00ff00ffULL) * a;
    t = (t + ((t >> 8) & 0x00ff00ff00ff00ffULL) + 0x0080008000800080ULL) >> 8;
    t &= 0x00ff00ff00ff00ffULL;
    return QRgb(t) | QRgb(t >> 24);
}

// src over dst.
inline QRgb over(QRgb src, QRgb dst)
{
    const uint a = qAlpha(src);
    if (a == 255 || dst == 0)
        return src;
    return src == 0 ? dst : src + byteMul(dst, 255 - a);
}

} // namespace kbl::Paint
