#pragma once

// Short texts for sizes, durations and dates. Sizes are decimal (1 KB = 1000 bytes). Numbers use a
// full stop and no grouping whatever the locale; only clockTime follows the user's locale.
// Every function accepts any input (negative, extreme, NaN, infinite) and may be called from any
// thread.

#include <QDateTime>
#include <QString>
#include <QtGlobal>

namespace kbl {

class Format
{
public:
    Format() = delete;

    // The number and the unit of a size, kept apart so that views can show them separately.
    struct Split
    {
        QString number; // "1.2"
        QString unit;   // "KB", "MB" or "GB"

        QString text() const; // "1.2 GB"
        bool operator==(const Split &) const = default;
    };

    // 1 → 1 KB, 999,999 → 1000 KB, 2,500,000 → 2 MB, 999,500,000 → 1.0 GB; zero or negative → 0 MB.
    static Split bytesSplit(qint64 bytes);
    static Split heroSplit(qint64 bytes); // the same as bytesSplit
    static QString bytes(qint64 bytes);   // bytesSplit(bytes).text()

    // The label of a size floor: "50 MB", "1 GB", "1.5 GB".
    static QString limit(qint64 bytes);

    // A rounded duration, never below a minute: "2 min", "1 h", "2 h 1 min".
    static QString minutes(double seconds);

    // A clock reading: "1:05", "1:02:05"; negative → "0:00".
    static QString clock(double seconds);

    // The local time of day in the short time style of the user's locale ("14:05", "2:05 PM").
    // Empty for an invalid date.
    static QString clockTime(const QDateTime &date);

    // "−42%" for 0.42 (U+2212, not a hyphen).
    static QString savingPercent(double fraction);

    // "5 Mar" when date falls in the same local year as now, otherwise "5 Mar 2024".
    // Empty for an invalid date.
    static QString shortDate(const QDateTime &date, const QDateTime &now);
};

} // namespace kbl
