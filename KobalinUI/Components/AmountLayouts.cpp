/*
 * Works out the numbers and texts that the hero amount and the storage bar are drawn from. For the
 * bar, make() fixes amounts, shares and ranks once, and fittedWidths() later turns shares into
 * widths for a given bar width. The segment order set in make() is relied on by index in the text
 * methods, so both must change together.
 */
#include "Components/AmountLayouts.h"

#include "Formatting/Numbers.h"

#include <algorithm>
#include <numeric>

namespace kbl {

HeroAmountLayout HeroAmountLayout::make(qint64 bytes, qreal nominalSize, ThemeKind kind)
{
    const bool funky = kind == ThemeKind::Funky;
    HeroAmountLayout layout;
    const qreal s = funky ? nominalSize : nominalSize * 0.94;
    layout.size = s;
    layout.split = Format::bytesSplit(bytes);
    layout.decimals = layout.split.number.contains(QLatin1Char('.')) ? 1 : 0;
    // Parsed from the displayed text rather than from the bytes, so the target agrees with the
    // rounded number shown.
    layout.target = parsedNumber(layout.split.number).value_or(0);
    layout.spacing = s * (funky ? 0.08 : 0.09);
    layout.tracking = -s * (funky ? 0.033 : 0.035);
    layout.unitSize = s * (funky ? 0.4 : 0.38);
    layout.unitWeight = funky ? ThemeWeight::Heavy : ThemeWeight::Medium;
    // For "12.4" at size 100 this is (4 × 0.56 + 0.62) × 100 = 286; short texts at small sizes get
    // 60.
    layout.underlineWidth = std::max(60.0, (layout.split.number.size() * 0.56 + 0.62) * s);
    layout.underlineGap = s * 0.1;
    return layout;
}

StorageBarLayout StorageBarLayout::make(qint64 total, qint64 free, qint64 canFree, qint64 otherVideos)
{
    StorageBarLayout layout;
    // Saturating sums keep huge inputs from overflowing, and the remainder stops at 0 when the
    // parts exceed the total.
    const qint64 used = saturatingAdd(saturatingAdd(free, canFree), otherVideos);
    const qint64 rest = std::max<qint64>(saturatingSub(total, used), 0);
    layout.amounts = {canFree, otherVideos, rest, free};

    qint64 sum = 0;
    for (const qint64 amount : layout.amounts)
        sum = saturatingAdd(sum, std::max<qint64>(amount, 0));
    // With total 100, free 50, canFree 40 and otherVideos 30, the sum 120 becomes the whole, so
    // the shares still add up to 1. The final 1 prevents a division by zero when everything is 0.
    const double whole = double(std::max({total, sum, qint64(1)}));
    for (int i = 0; i < segmentCount; ++i)
        layout.fractions[i] = double(layout.amounts[i]) / whole;

    std::array<int, segmentCount> order{};
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return layout.amounts[a] > layout.amounts[b]; });
    // Inverts the sorted order from segment-by-rank to rank-by-segment: amounts {40, 30, 0, 50}
    // sort to {3, 0, 1, 2} and give ranks {1, 2, 3, 0}.
    for (int rank = 0; rank < segmentCount; ++rank)
        layout.ranks[order[rank]] = rank;
    return layout;
}

qreal StorageBarLayout::available(qreal barWidth)
{
    return std::max(barWidth - gap * (segmentCount - 1), 0.0);
}

// Example: a bar of 109 leaves 100; shares 0.5, 0.48, 0.02, 0 with minimums 6, 6, 6, 0 start at
// 50, 48, 2, 0. The third is held at 6, the first two scale by 94 ÷ 98 to about 47.96 and 46.04,
// and the row still measures 100.
StorageBarLayout::Widths StorageBarLayout::fittedWidths(const Widths &fractions, const Widths &minimums, qreal barWidth)
{
    Widths natural{};
    qreal target = 0;
    for (int i = 0; i < segmentCount; ++i) {
        natural[i] = std::max(available(barWidth) * fractions[i], 0.0);
        target += natural[i];
    }
    // The segments held at their minimums grow one by one as the others shrink to make room.
    std::array<bool, segmentCount> held{};
    qreal scale = 1;
    // Shrinking the free segments can push another below its minimum, so the scale is recomputed
    // until a pass holds no more. Each repeat has held at least one further segment, which bounds
    // the loop.
    for (bool more = true; more;) {
        more = false;
        qreal room = target;
        qreal rest = 0;
        for (int i = 0; i < segmentCount; ++i)
            held[i] ? room -= minimums[i] : rest += natural[i];
        // Also guards the division below: with all shares 0, rest is 0 and every segment takes its
        // minimum.
        if (room <= 0 || rest <= 0) {
            held.fill(true);
            break;
        }
        scale = std::min(room / rest, 1.0);
        for (int i = 0; i < segmentCount; ++i) {
            if (!held[i] && natural[i] * scale < minimums[i]) {
                held[i] = true;
                more = true;
            }
        }
    }
    Widths widths{};
    for (int i = 0; i < segmentCount; ++i)
        widths[i] = held[i] ? minimums[i] : natural[i] * scale;
    return widths;
}

StorageBarLayout::Widths StorageBarLayout::minimums() const
{
    Widths least{};
    for (int i = 0; i < segmentCount; ++i)
        least[i] = amounts[i] > 0 ? minimumWidth : 0;
    return least;
}

QList<qreal> StorageBarLayout::widthsAt(const QList<qreal> &fractions, const QList<qreal> &minimums, qreal barWidth) const
{
    Widths f{};
    Widths m{};
    for (int i = 0; i < segmentCount; ++i) {
        // QList::value gives 0 past the end, so a short list from QML counts as empty segments
        // instead of reading out of bounds.
        f[i] = fractions.value(i);
        m[i] = minimums.value(i);
    }
    const Widths widths = fittedWidths(f, m, barWidth);
    return {widths.begin(), widths.end()};
}

QList<qreal> StorageBarLayout::minimumList() const
{
    const auto least = minimums();
    return {least.begin(), least.end()};
}

QList<qreal> StorageBarLayout::delayList() const
{
    QList<qreal> list;
    // Listed by segment, not by rank: ranks {1, 2, 3, 0} give 0.05, 0.1, 0.15 and 0 seconds.
    for (const int rank : ranks)
        list.append(delay(rank));
    return list;
}

QString StorageBarLayout::freeText() const
{
    return Format::bytes(amounts[3]) + QStringLiteral(" free");
}

QString StorageBarLayout::otherText() const
{
    return Format::bytes(amounts[1]);
}

QString StorageBarLayout::elseText() const
{
    return Format::bytes(amounts[2]);
}

QString StorageBarLayout::spokenLabel(const QString &deviceLabel) const
{
    return deviceLabel + QStringLiteral(". Other videos ") + otherText() + QStringLiteral(", everything else ")
        + elseText() + QStringLiteral(", ") + Format::bytes(amounts[3]) + QStringLiteral(" free.");
}

QList<double> StorageBarLayout::amountList() const
{
    QList<double> list;
    for (const qint64 amount : amounts)
        list.append(double(amount));
    return list;
}

HeroAmountLayout Amounts::hero(double bytes, qreal size, bool funky) const
{
    // QML passes byte counts as doubles; they become integers here, before any layout arithmetic.
    return HeroAmountLayout::make(truncated(bytes), size, funky ? ThemeKind::Funky : ThemeKind::Minimal);
}

StorageBarLayout Amounts::storageBar(double total, double free, double canFree, double otherVideos) const
{
    return StorageBarLayout::make(truncated(total), truncated(free), truncated(canFree), truncated(otherVideos));
}

} // namespace kbl
