/*
 * Copies the process arguments into strings, finds the one that follows a given name, and reads
 * strict decimal numbers from text.
 */
#include "AppModel/LaunchOptions.h"

#include <limits>

namespace kbl::launch {

std::optional<QString> value(const QStringList &arguments, QStringView name)
{
    const qsizetype at = arguments.indexOf(name);
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    return arguments.at(at + 1);
}

std::optional<qint64> decimalInteger(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    // Accumulate towards the negative side, which holds one value more.
    qint64 result = 0;
    for (QChar c : text) {
        // Admits ASCII digits only; QChar::isDigit would also accept those of other scripts.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        // For "42" the result runs 0, −4, −42.
        if (__builtin_mul_overflow(result, 10, &result) || __builtin_sub_overflow(result, digit, &result))
            return std::nullopt;
    }
    if (!negative) {
        // The minimum has no positive counterpart: 9223372036854775808 gets through the loop but
        // is refused here, while the same digits after a minus sign are kept.
        if (result == std::numeric_limits<qint64>::min())
            return std::nullopt;
        result = -result;
    }
    return result;
}

QStringList rawArguments(int argc, const char *const *argv)
{
    QStringList out;
    out.reserve(argc);
    for (int i = 0; i < argc; ++i)
        out.append(QString::fromLocal8Bit(argv[i]));
    return out;
}

} // namespace kbl::launch
