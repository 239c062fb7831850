/*
 * Converts doubles to plain decimal text and back with std::to_chars and std::from_chars, which
 * ignore the locale.
 */
#include "Formatting/Numbers.h"

#include <charconv>

namespace kbl {

QString fixed(double value, int decimals)
{
    if (!std::isfinite(value))
        value = 0;
    char buffer[400]; // the longest fixed form of a double, with room for the decimals
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // The largest double needs 311 characters with sign and point, which leaves 89 for decimals.
    // Text that does not fit gives "0".
    if (result.ec != std::errc())
        return QStringLiteral("0");
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

std::optional<double> parsedNumber(QStringView text)
{
    if (text.isEmpty() || text.size() > 400)
        return std::nullopt;
    const QByteArray latin = text.toLatin1();
    double value = 0;
    const char *end = latin.constData() + latin.size();
    const auto result = std::from_chars(latin.constData(), end, value, std::chars_format::fixed);
    // from_chars stops at the first character it cannot use, so "1,2" parses as 1 and only the end
    // check rejects it. It also accepts "inf" and "nan", hence the finite check.
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace kbl
