#include "Formatting/Numbers.h"

#include <charconv>

namespace kbl {

QString fixed(double value, int decimals)
{
    if (!std::isfinite(value))
        value = 0;
    char buffer[400]; // the longest fixed form of a double, with room for the decimals
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return QStringLiteral("0");
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

} // namespace kbl
