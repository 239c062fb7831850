/*
 * Works out a strip's slot counts and spacing once in the constructor; the queries then only read
 * them. A slot's state comes from comparing its index with doneSlots and looking its video up in
 * blankedVideos, and slotsTouching turns x positions back into slot indices.
 */
#include "FeltViews/StripLayout.h"

#include <algorithm>
#include <cmath>

namespace kbl {

StripLayout::StripLayout(int total_, int done_, const QList<int> &gaps, qreal width_)
    : total(std::max(total_, 0)), done(std::clamp(done_, 0, std::max(total_, 0))), width(width_)
{
    const int t = std::max(total, 1);
    // 7 videos get 4 slots each (31 / 7 rounded), 28 in all; at width 420 the step is 400 / 28 ≈
    // 14.3 and the dash about 6.9.
    perVideo = std::max(1, int(std::lround(31.0 / t)));
    slotCount = t * perVideo;
    doneSlots = perVideo * done;
    drawable = std::isfinite(width) && width > minWidth;
    step = drawable ? (width - 20) / slotCount : 0;
    dash = std::clamp(0.48 * step, 2.0, 10.0);
    for (const int g : gaps) {
        if (g >= 0 && g < done)
            blankedVideos.append(g);
    }
    // isBlanked does a binary search, so the list must stay sorted.
    std::sort(blankedVideos.begin(), blankedVideos.end());
    blankedVideos.erase(std::unique(blankedVideos.begin(), blankedVideos.end()), blankedVideos.end());
}

bool StripLayout::isBlanked(int i) const
{
    return std::binary_search(blankedVideos.begin(), blankedVideos.end(), i / perVideo);
}

StripLayout::Slot StripLayout::slot(int i) const
{
    if (i >= doneSlots)
        return Slot::Open;
    return isBlanked(i) ? Slot::Blanked : Slot::Sewn;
}

qreal StripLayout::holeOpacity(int i) const
{
    switch (slot(i)) {
    case Slot::Open:
        return 0.42;
    case Slot::Blanked:
        return 0.55;
    case Slot::Sewn:
        break;
    }
    return 0;
}

std::pair<int, int> StripLayout::slotsTouching(qreal left, qreal right) const
{
    // Turns away NaN bounds too, and a zero step that would be divided by below.
    if (!drawable || slotCount == 0 || !(left <= right))
        return {1, 0};
    // x(i) - reach <= right  and  x(i) + dash + reach >= left
    const qreal from = (left - dash - slotReach - 10) / step;
    const qreal to = (right + slotReach - 10) / step;
    // The 1e-9 keeps a slot that just touches an edge from being lost to rounding.
    const int first = std::max(0, int(std::ceil(from - 1e-9)));
    const int last = std::min(slotCount - 1, int(std::floor(to + 1e-9)));
    return {first, last};
}

QString progressLabel(int total, int done)
{
    const int shownTotal = std::max(total, 0);
    return QString::number(std::clamp(done, 0, shownTotal)) + QStringLiteral(" of ") + QString::number(shownTotal)
           + QStringLiteral(" done");
}

} // namespace kbl
