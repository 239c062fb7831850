#pragma once

// Locale-free number helpers shared by formatting, planning and labels.

#include <QString>
#include <QtGlobal>
#include <cmath>
#include <limits>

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

// The printf "%.Nf" text of a value without any locale: ties go to the even neighbour of the
// exact binary value. Non-finite values print as "0".
QString fixed(double value, int decimals);

} // namespace kbl
