/*
 * Turns raw drag numbers and byte counts into bounded values and finished texts, holding no state;
 * the texts that mention a size all go through sizeText, so sizes read alike everywhere.
 */
#include "Screens/SheetRules.h"

#include "Formatting/Format.h"

#include <cmath>
#include <limits>

namespace kbl::sheet {

qreal dragOffset(qreal translation)
{
    // NaN or infinity counts as no drag, so the result is always a finite number.
    return std::isfinite(translation) && translation > 0 ? translation : 0;
}

bool closesAt(qreal translation)
{
    return std::isfinite(translation) && translation > closeDistance;
}

bool isDrag(qreal dx, qreal dy)
{
    const qreal distance = std::hypot(dx, dy);
    return std::isfinite(distance) && distance >= dragMinimumDistance;
}

qint64 moreFreed(qint64 withShrink, qint64 withoutShrink)
{
    if (withShrink <= withoutShrink)
        return 0;
    qint64 more = 0;
    // A negative withoutShrink can push the difference past qint64, as with the maximum minus -1;
    // the result then stays at the maximum.
    if (__builtin_sub_overflow(withShrink, withoutShrink, &more))
        return std::numeric_limits<qint64>::max();
    return more;
}

QString sizeText(qint64 bytes)
{
    return Format::bytesSplit(bytes).text();
}

QString convertTitle(qint64 count)
{
    return QStringLiteral("Convert %1 video%2").arg(QString::number(count), count == 1 ? QString() : QStringLiteral("s"));
}

QString freesAbout(qint64 bytes)
{
    return QStringLiteral("frees about ") + sizeText(bytes);
}

QString freesAboutMore(qint64 bytes)
{
    return QStringLiteral("Frees about ") + sizeText(bytes) + QStringLiteral(" more");
}

QString startTitle(qint64 bytes)
{
    return QStringLiteral("Start \u00B7 ") + freesAbout(bytes);
}

} // namespace kbl::sheet
