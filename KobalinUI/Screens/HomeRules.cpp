/*
 * Turns the home column's raw figures into decisions and sentences, with free functions that keep
 * no state. The low-space check is a chain: workNeed sums the estimates, lowSpaceThreshold turns
 * the sum into a required amount, and isSpaceShort compares that with the free bytes. The text
 * functions join counts with sizes from Format, and the HomeRules methods hand some of this to
 * QML.
 */
#include "Screens/HomeRules.h"

#include "AppModel/AppModel.h"
#include "Formatting/Format.h"

#include <QStringList>

#include <array>
#include <limits>

namespace kbl::Home {

namespace {

constexpr qint64 largest = std::numeric_limits<qint64>::max();

QString count(qint64 n) { return QString::number(n); }

// Saturates instead of overflowing.
qint64 add(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // Overflow needs two operands of the same sign, so the sign of b alone tells which end was
    // passed.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? largest : std::numeric_limits<qint64>::min();
    return sum;
}

// Walks from the back, so the first value under the limit is the largest one. This relies on
// ascending order; an empty list, or none below, gives nullopt.
std::optional<qint64> largestBelow(const QList<qint64> &ascending, qint64 limit)
{
    for (auto it = ascending.crbegin(); it != ascending.crend(); ++it)
        if (*it < limit)
            return *it;
    return std::nullopt;
}

} // namespace

QString storageTotal(qint64 totalBytes)
{
    const double t = double(totalBytes) / 1'000'000'000.0;
    const auto within = [t](double n) { return 0.75 * n <= t && t <= 1.02 * n; };
    // The ranges do not overlap, so at most one size matches. 494 GB lies within 384 to 522.24 and
    // reads "512 GB"; 600 GB is past that and short of 750, so it falls through to the plain
    // amount.
    for (const int n : std::array{32, 64, 128, 256, 512})
        if (within(n))
            return count(n) + QStringLiteral(" GB");
    for (const int n : std::array{1000, 2000, 4000, 8000})
        if (within(n))
            return count(n / 1000) + QStringLiteral(" TB");
    return Format::bytesSplit(totalBytes).text();
}

std::optional<qint64> suggestedLimit(qint64 limitBytes)
{
    // A chip wins even if a custom size lies closer to the limit.
    if (const auto chip = largestBelow(AppModel::chipLimits, limitBytes))
        return chip;
    return largestBelow(AppModel::customLimits, limitBytes);
}

bool isChipLimit(qint64 limitBytes) { return AppModel::chipLimits.contains(limitBytes); }

qint64 workNeed(const ScanSummary &summary, const Estimator &estimator)
{
    qint64 need = 0;
    // Videos that are in the cloud only count here too, unlike in convertibleKeys.
    for (const VideoItem &item : summary.worth)
        need = add(need, estimator.estimate(item));
    return need;
}

qint64 lowSpaceThreshold(qint64 need)
{
    // Converting a double outside the 64-bit range is undefined, so the range is tested before the
    // cast.
    const double scaled = double(need) * spaceFactor;
    // 2^63: the first double past the largest 64-bit value.
    if (scaled >= 9223372036854775808.0)
        return largest;
    return add(qint64(scaled), spaceMargin);
}

bool isSpaceShort(qint64 need, qint64 freeBytes)
{
    // A need of 1,000,000,000 gives a threshold of 1,450,000,000; exactly that much free space is
    // not short.
    return need >= 1 && freeBytes >= 1 && freeBytes < lowSpaceThreshold(need);
}

QString videos(qint64 n) { return count(n) + (n == 1 ? QStringLiteral(" video") : QStringLiteral(" videos")); }

QString reviewTitle(qint64 worthCount) { return QStringLiteral("Review ") + videos(worthCount); }

QString convertAllTitle(qint64 convertibleCount) { return QStringLiteral("Convert all ") + count(convertibleCount); }

QString fromLine(qint64 worthCount, qint64 limitBytes)
{
    return QStringLiteral("from ") + videos(worthCount) + QStringLiteral(" over ") + Format::limit(limitBytes);
}

QString nothingLine(qint64 limitBytes)
{
    return QStringLiteral("Nothing over ") + Format::limit(limitBytes) + QStringLiteral(" worth converting.");
}

QString suggestionTitle(qint64 limitBytes) { return QStringLiteral("Try ") + Format::limit(limitBytes) + u'.'; }

QString scanningLabel(qint64 found) { return count(found) + QStringLiteral(" videos found so far"); }

QString storageLine(qint64 totalBytes, const QString &device, qint64 freeBytes)
{
    return storageTotal(totalBytes) + u' ' + device + QStringLiteral(" \u00B7 ") + Format::bytesSplit(freeBytes).text()
           + QStringLiteral(" free");
}

QString compactNote(qint64 n, qint64 limitBytes)
{
    // Noun and verb both follow n: "1 more video … is", "0 more videos … are".
    return count(n) + QStringLiteral(" more video") + (n == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" over ")
           + Format::limit(limitBytes) + (n == 1 ? QStringLiteral(" is") : QStringLiteral(" are"))
           + QStringLiteral(" already compact. Leaving them alone.");
}

QString limitedAccessLine(qint64 visible)
{
    return QStringLiteral("Seeing ") + count(visible) + QStringLiteral(" of your videos \u00B7");
}

QString lowSpaceLine(qint64 freeBytes)
{
    return QStringLiteral("Only ") + Format::bytesSplit(freeBytes).text() + QStringLiteral(" free. Converting in small rounds.");
}

QString customChipTitle(qint64 limitBytes)
{
    return isChipLimit(limitBytes) ? QStringLiteral("Custom") : Format::limit(limitBytes);
}

} // namespace kbl::Home

namespace kbl {

QStringList HomeRules::convertibleKeys(const SummaryValue &summary) const
{
    // Keeps the order of worth. The result may be empty even when worth is not.
    QStringList keys;
    for (const VideoItem &item : summary.summary().worth)
        if (!item.isCloudOnly)
            keys.append(item.ref.key());
    return keys;
}

QString HomeRules::limitText(qint64 limitBytes) const { return Format::limit(limitBytes); }

QString HomeRules::bytesText(qint64 bytes) const { return Format::bytesSplit(bytes).text(); }

} // namespace kbl
