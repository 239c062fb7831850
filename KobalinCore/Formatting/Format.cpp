/*
 * Builds short texts for sizes, durations, clock readings and dates. Sizes and durations are first
 * brought to whole numbers or to a fixed count of decimals, then printed through integer() or
 * fixed(), which ignore the locale. bytes and heroSplit go through bytesSplit, so the three agree
 * on number and unit. The two date functions convert to local time before they take a date or time
 * apart.
 */
#include "Formatting/Format.h"

#include "Formatting/Numbers.h"

#include <QLocale>
#include <QTime>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace kbl {

namespace {

QString integer(qint64 value)
{
    // The longest value, the int64 minimum, takes 20 characters with its sign.
    std::array<char, 24> buffer;
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    Q_UNUSED(error); // 24 characters hold any int64
    return QString::fromLatin1(buffer.data(), end - buffer.data());
}

// At least two digits, for the seconds and minutes of a clock reading (0…59).
QString twoDigits(qint64 value)
{
    const QString text = integer(value);
    return text.size() < 2 ? QLatin1Char('0') + text : text;
}

} // namespace

QString Format::Split::text() const
{
    return number + QLatin1Char(' ') + unit;
}

Format::Split Format::bytesSplit(qint64 bytes)
{
    const double b = bytes > 0 ? double(bytes) : 0.0;
    const double mb = b / 1'000'000.0;
    // The unit follows the rounded megabytes. 999,500,000 bytes are 999.5 MB, which round to 1000
    // and so move to GB; a test on the bytes alone would show "1000 MB".
    if (rounded(mb) >= 1000)
        return {fixed(b / 1'000'000'000.0, 1), QStringLiteral("GB")};
    // The floor of 1.0 keeps small files from reading as zero: 400 bytes are 0.4 KB and show as "1
    // KB".
    if (bytes > 0 && mb < 1.0)
        return {fixed(std::max(b / 1000.0, 1.0), 0), QStringLiteral("KB")};
    return {fixed(mb, 0), QStringLiteral("MB")};
}

Format::Split Format::heroSplit(qint64 bytes)
{
    return bytesSplit(bytes);
}

QString Format::bytes(qint64 bytes)
{
    return bytesSplit(bytes).text();
}

QString Format::limit(qint64 bytes)
{
    if (bytes >= 1'000'000'000) {
        const double g = double(bytes) / 1'000'000'000.0; // at most about 9.2e9
        // Whole gigabytes lose the decimal. Other values keep it even when it rounds to zero:
        // 1,040,000,000 gives "1.0 GB".
        if (g == std::floor(g))
            return integer(qint64(g)) + QStringLiteral(" GB");
        return fixed(g, 1) + QStringLiteral(" GB");
    }
    // Integer division drops the rest: 1,999,999 gives "1 MB".
    return integer(bytes / 1'000'000) + QStringLiteral(" MB");
}

QString Format::minutes(double seconds)
{
    // Rounding comes before the split into hours and minutes, so the minutes part stays below 60:
    // 3,599 seconds round to 60 minutes and give "1 h". NaN rounds to 0 and is raised to 1.
    const qint64 m = std::max<qint64>(rounded(seconds / 60.0), 1);
    if (m < 60)
        return integer(m) + QStringLiteral(" min");
    const qint64 h = m / 60;
    const qint64 r = m % 60;
    if (r == 0)
        return integer(h) + QStringLiteral(" h");
    return integer(h) + QStringLiteral(" h ") + integer(r) + QStringLiteral(" min");
}

QString Format::clock(double seconds)
{
    // The form is chosen after rounding, so 3599.6 becomes 3600 and prints "1:00:00", not "60:00".
    const qint64 a = rounded(seconds);
    const qint64 t = std::max<qint64>(a, 0);
    if (a < 3600)
        return integer(t / 60) + QLatin1Char(':') + twoDigits(t % 60);
    // For 3725 the parts are 3725 / 3600 = 1, 125 / 60 = 2 and 3725 % 60 = 5, giving "1:02:05".
    return integer(t / 3600) + QLatin1Char(':') + twoDigits(t % 3600 / 60) + QLatin1Char(':')
        + twoDigits(t % 60);
}

QString Format::clockTime(const QDateTime &date)
{
    if (!date.isValid())
        return QString();
    const QTime time = date.toLocalTime().time();
    const QLocale locale = QLocale::system();
    // Qt's C locale has seconds in its short format.
    if (locale.language() == QLocale::C)
        return locale.toString(time, QStringLiteral("HH:mm"));
    return locale.toString(time, QLocale::ShortFormat);
}

QString Format::savingPercent(double fraction)
{
    return QChar(0x2212) + integer(rounded(fraction * 100.0)) + QLatin1Char('%');
}

QString Format::shortDate(const QDateTime &date, const QDateTime &now)
{
    if (!date.isValid())
        return QString();
    // British abbreviations, fixed: Qt's en_GB data has "Sept".
    static constexpr std::array<const char *, 12> months = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

    const QDate day = date.toLocalTime().date();
    // An invalid QDate has month 0, which would index months before its start.
    if (!day.isValid())
        return QString();
    // Both years are local, since a moment late on 31 December in UTC can already be 1 January
    // here. An invalid now counts as another year, so the year is shown.
    const bool sameYear = now.isValid() && now.toLocalTime().date().year() == day.year();
    // The quotes make QLocale copy the month name as it is; unquoted, the "M" of "Mar" would be
    // read as a month field. March gives the pattern d 'Mar'.
    QString pattern = QStringLiteral("d '") + QLatin1String(months[day.month() - 1])
        + QLatin1Char('\'');
    if (!sameYear)
        pattern += QStringLiteral(" yyyy");
    return QLocale(QLocale::English, QLocale::UnitedKingdom).toString(day, pattern);
}

} // namespace kbl
