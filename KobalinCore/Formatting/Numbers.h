#pragma once

// Locale-free number helpers shared by formatting, planning and labels.

#include <QString>
#include <QtGlobal>
#include <cmath>
#include <limits>
#include <optional>

namespace kbl {

// Nearest whole number, halves away from zero. NaN gives 0; values beyond the 64-bit range clamp.
inline qint64 rounded(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value <= -limit)
        return std::numeric_limits<qint64>::min();
    return std::llround(value);
}


// A double truncated towards zero; NaN gives 0 and values beyond the 64-bit range clamp.
inline qint64 truncated(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value <= -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

// Byte arithmetic that stops at the 64-bit limits instead of wrapping.
inline qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 out = 0;
    if (__builtin_add_overflow(a, b, &out))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return out;
}

inline qint64 saturatingSub(qint64 a, qint64 b)
{
    qint64 out = 0;
    if (__builtin_sub_overflow(a, b, &out))
        return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return out;
}

// The printf "%.Nf" text of a value without any locale: ties go to the even neighbour of the
// exact binary value. Non-finite values print as "0".
QString fixed(double value, int decimals);

// A number written as fixed() writes it ("1.2", "-3", "950"), read without any locale. Anything
// else (empty, a comma for the point, trailing characters, too large) gives nothing.
std::optional<double> parsedNumber(QStringView text);

} // namespace kbl
