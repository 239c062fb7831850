/*
 * Turns the numbers, keys and video values that QML holds into the short English texts of the pick
 * screen. The functions keep no state; those that print a size first pass the double through
 * byteCount and let Format split the result into number and unit.
 */
#include "PickTexts.h"

#include "AppModel/ModelValues.h"
#include "Formatting/Format.h"
#include "Models/VideoRecords.h"

#include <cmath>
#include <limits>

namespace kbl {

namespace {

// QML numbers are doubles: whole byte counts, clamped into range.
qint64 byteCount(double bytes)
{
    if (!std::isfinite(bytes))
        return 0;
    // As a double the largest qint64 rounds up to 2^63, one past the range, so the test has to
    // include equality: llround could not return that value.
    if (bytes >= double(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    if (bytes <= double(std::numeric_limits<qint64>::min()))
        return std::numeric_limits<qint64>::min();
    return qint64(std::llround(bytes));
}

} // namespace

QString PickTexts::bytes(double bytes) { return Format::bytesSplit(byteCount(bytes)).text(); }

double PickTexts::saving(double size, double estimate)
{
    // The negated comparison also catches a NaN size, which would pass a test for size <= 0.
    if (!(size > 0))
        return 0;
    return 1.0 - estimate / size;
}

QString PickTexts::savingPercent(double fraction) { return Format::savingPercent(fraction); }

QString PickTexts::resolutionTag(const QVariant &video)
{
    if (!video.canConvert<VideoValue>())
        return {};
    return video.value<VideoValue>().item().facts.resolutionTag();
}

QString PickTexts::note(bool hasSample, bool cloudOnly)
{
    if (hasSample)
        return QStringLiteral("from a 5-second sample");
    if (cloudOnly)
        return QStringLiteral("Needs a download first");
    return {};
}

QString PickTexts::rowLabel(const QString &title, double size, double estimate)
{
    return title + QStringLiteral(", ") + bytes(size) + QStringLiteral(" to about ") + bytes(estimate);
}

QString PickTexts::chipTitle(const QString &origin)
{
    if (origin.isEmpty())
        return QStringLiteral("All");
    // An origin without a known value gets an empty title; only the empty string means "All".
    const std::optional<VideoOrigin> known = VideoOrigin::fromRawValue(origin);
    return known ? known->chipTitle() : QString();
}

QString PickTexts::selectedText(int count) { return QString::number(count) + QStringLiteral(" selected"); }

QString PickTexts::freesText(double bytes) { return QStringLiteral("Frees about ") + PickTexts::bytes(bytes); }

} // namespace kbl
