/*
 * Turns disk figures into band levels by stacking each share of the total below the one before,
 * and derives from those levels whether a label fits and where the pocket's corners round.
 */
#include "FeltViews/BagBands.h"

#include "Formatting/Format.h"

#include <algorithm>

namespace kbl {

BagBands BagBands::of(const BagFigures &figures)
{
    const double total = double(std::max<qint64>(figures.totalBytes, 1));
    // With 200 GB in all, 150 free, 10 to free and 40 of other videos, the bands are 102, 6.8 and
    // 27.2 high, so the levels are 152, 158.8 and 186.
    const auto k = [total](qint64 bytes) { return double(bytes) / total * (bottom - top); };
    const qreal free = top + k(std::max<qint64>(figures.freeBytes, 0));
    const qreal canFree = figures.canFreeBytes <= 0 ? 0 : std::max(k(figures.canFreeBytes), minimumPocket);
    const qreal other = figures.otherVideoBytes <= 0 ? 0 : std::max(k(figures.otherVideoBytes), minimumOther);

    BagBands bands;
    // Clamped after summing, because the minimum heights can push the stack past the bottom.
    bands.freeLevel = std::min(free, bottom);
    bands.canFreeLevel = std::min(free + canFree, bottom);
    bands.otherLevel = std::min(free + canFree + other, bottom);
    const double share = double(std::max<qint64>(figures.canFreeBytes, 0)) / total;
    bands.pouchScale = 0.82 + 0.18 * std::min(share / 0.18, 1.0);
    return bands;
}

qreal BagBands::pocketRadius() const
{
    return std::min(pocketHeight() / 2, qreal(7));
}

bool BagBands::showsOtherLabel(const BagFigures &figures) const
{
    return figures.otherVideoBytes >= 1 && otherLevel - canFreeLevel >= 18;
}

QString BagBands::otherLabel(qint64 otherVideoBytes)
{
    return QStringLiteral("Other videos ") + Format::bytes(otherVideoBytes);
}

QString BagBands::spokenLabel(const BagFigures &figures)
{
    return QStringLiteral("Can free %1. Other videos %2. %3 free.")
        .arg(Format::bytes(figures.canFreeBytes), Format::bytes(figures.otherVideoBytes),
             Format::bytes(figures.freeBytes));
}

} // namespace kbl
