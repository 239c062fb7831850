#include "Automation/CommandLine.h"

#include "Setup/LaunchOptions.h"

#include <QList>
#include <charconv>
#include <cmath>
#include <limits>

namespace kbl::automation {

namespace {

constexpr double smallestSide = 1;
constexpr double largestSide = 10000;

// A whole piece as a number: an optional sign, then a decimal (fraction and exponent allowed) or
// "inf", "infinity", "nan" in any case. Spaces do not belong to a number.
std::optional<double> number(QStringView piece)
{
    for (QChar c : piece)
        if (c.unicode() > 127)
            return std::nullopt;
    const QByteArray text = piece.toLatin1();
    const char *begin = text.constData();
    const char *end = begin + text.size();
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin != end && *begin == '-')
            return std::nullopt;
    }
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
    if (begin == end || stop != end)
        return std::nullopt;
    // Beyond the range of a double it is still a number, just not a usable side.
    if (error == std::errc::result_out_of_range)
        return std::numeric_limits<double>::quiet_NaN();
    if (error != std::errc())
        return std::nullopt;
    return value;
}

} // namespace

CommandLine CommandLine::parse(QStringView line)
{
    qsizetype start = 0;
    while (start < line.size() && line[start] == u' ')
        ++start;
    const qsizetype space = line.indexOf(u' ', start);
    if (space < 0)
        return {line.mid(start).toString(), QString()};
    return {line.mid(start, space - start).toString(), line.mid(space + 1).toString()};
}

std::optional<qint64> limitBytesFromMegabytes(QStringView text)
{
    const auto megabytes = launch::decimalInteger(text);
    qint64 bytes = 0;
    if (!megabytes || __builtin_mul_overflow(*megabytes, qint64(1'000'000), &bytes))
        return std::nullopt;
    return bytes;
}

std::optional<QSizeF> contentSizeFrom(QStringView text)
{
    QList<double> numbers;
    for (QStringView piece : text.split(u'x', Qt::SkipEmptyParts))
        if (const auto n = number(piece))
            numbers.append(*n);
    if (numbers.size() != 2)
        return std::nullopt;
    for (double side : numbers)
        if (!std::isfinite(side) || side < smallestSide || side > largestSide)
            return std::nullopt;
    return QSizeF(numbers[0], numbers[1]);
}

} // namespace kbl::automation
