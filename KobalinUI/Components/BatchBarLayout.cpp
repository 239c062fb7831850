/*
 * Divides a progress bar's width among converted, kept and remaining videos, and sizes the fill of
 * the thin bar. Counts are clamped first, then shares become pills, and any overflow is taken back
 * from the pills before the rest gets what is left.
 */
#include "Components/BatchBarLayout.h"

#include "FeltViews/StripLayout.h"

#include <algorithm>
#include <cmath>

namespace kbl {

BatchBarLayout BatchBarLayout::of(int total, int done, int kept, qreal width)
{
    BatchBarLayout bar;
    if (!std::isfinite(width) || width <= 0)
        return bar;
    const int shownTotal = std::max(total, 0);
    // shownTotal must already be non-negative, since std::clamp requires its lower bound not to
    // exceed the upper.
    const int shownDone = std::clamp(done, 0, shownTotal);
    const int shownKept = std::clamp(kept, 0, shownTotal);
    const qreal t = std::max(total, 1);
    // kept may exceed done, as each is clamped to the total alone; the converted share then stops
    // at 0.
    const qreal convertedShare = std::max(shownDone - shownKept, 0) * width / t;
    const qreal keptShare = shownKept * width / t;
    bar.hasConverted = convertedShare > 0;
    bar.hasKept = keptShare > 0;
    bar.convertedWidth = bar.hasConverted ? std::max(convertedShare - spacing, minPill) : 0;
    bar.keptWidth = bar.hasKept ? std::max(keptShare - spacing, minPill) : 0;
    const qreal gaps = (bar.hasConverted ? spacing : 0) + (bar.hasKept ? spacing : 0);
    qreal excess = bar.convertedWidth + bar.keptWidth + gaps - width;
    if (excess > 0) {
        // With 10 of 10 done, 1 kept and width 100, the pills are 87 and 13 plus gaps of 6, so the
        // larger gives up 6 and becomes 81.
        qreal &larger = bar.convertedWidth >= bar.keptWidth ? bar.convertedWidth : bar.keptWidth;
        qreal &smaller = &larger == &bar.convertedWidth ? bar.keptWidth : bar.convertedWidth;
        for (qreal *part : {&larger, &smaller}) {
            if (*part == 0)
                continue;
            const qreal given = std::min(excess, *part - minPill);
            *part -= given;
            excess -= given;
        }
        // Both pills are at their minimum here: two need 13 + 13 + 6 = 32, so width 30 draws
        // nothing. The tolerance ignores rounding residue.
        if (excess > 1e-9)
            return BatchBarLayout{};
    }
    bar.drawable = true;
    bar.restWidth = std::max(0.0, width - bar.convertedWidth - bar.keptWidth - gaps);
    // The rest vanishes once every video is done; an empty batch shows it whole.
    bar.restOpacity = shownDone < total || total <= 0 ? 1 : 0;
    return bar;
}

qreal ThinBar::fillWidth(qreal progress, qreal width)
{
    if (!std::isfinite(width) || width < height)
        return 0;
    // NaN is caught first because std::clamp would pass it through into the width.
    const qreal p = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
    return std::max(width * p, height);
}

QString BatchBarLayouts::label(int total, int done) const { return progressLabel(total, done); }

} // namespace kbl
