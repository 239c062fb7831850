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
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const qreal m = (12 * sigma * sigma - n * lower * lower - 4 * n * lower - 3 * n) / (-4 * lower - 4);
    const int lowerCount = int(std::lround(m));
    std::array<int, 3> widths{};
    for (int i = 0; i < n; ++i)
        widths[i] = i < lowerCount ? lower : upper;
    return widths;
}

// One box pass over `count` pixels of `channels` bytes each, `stride` bytes apart.
void boxLine(uchar *line, int count, int stride, int channels, int radius, std::vector<int> &scratch)
{
    if (radius <= 0 || count <= 0)
        return;
    const int width = 2 * radius + 1;
    scratch.assign(size_t(count) * channels, 0);
    for (int ch = 0; ch < channels; ++ch) {
        int sum = 0;
        auto at = [&](int i) -> int { return i >= 0 && i < count ? line[size_t(i) * stride + ch] : 0; };
        for (int i = -radius; i <= radius; ++i)
            sum += at(i);
        for (int i = 0; i < count; ++i) {
            scratch[size_t(i) * channels + ch] = (sum + width / 2) / width;
            sum += at(i + radius + 1) - at(i - radius);
        }
    }
    for (int i = 0; i < count; ++i)
        for (int ch = 0; ch < channels; ++ch)
            line[size_t(i) * stride + ch] = uchar(scratch[size_t(i) * channels + ch]);
}

} // namespace

void blurImage(QImage &image, qreal sigma)
{
    if (image.isNull() || !std::isfinite(sigma) || sigma < 0.1)
        return;
    if (image.format() != QImage::Format_Alpha8 && image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const int channels = image.format() == QImage::Format_Alpha8 ? 1 : 4;
    const int w = image.width(), h = image.height();
    const qsizetype bpl = image.bytesPerLine();
    uchar *bits = image.bits();
    std::vector<int> scratch;
    for (const int box : boxesFor(sigma)) {
        const int radius = (box - 1) / 2;
        for (int y = 0; y < h; ++y)
            boxLine(bits + y * bpl, w, channels, channels, radius, scratch);
        for (int x = 0; x < w; ++x)
            boxLine(bits + size_t(x) * channels, h, int(bpl), channels, radius, scratch);
    }
}

} // namespace kbl::Paint
