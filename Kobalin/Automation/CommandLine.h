#pragma once

// One line of the control file: a verb and its argument, and the readers of the numeric arguments.

#include <QSizeF>
#include <QString>
#include <optional>

namespace kbl::automation {

struct CommandLine {
    QString verb;
    QString argument;

    // Spaces before the verb are skipped; the verb runs to the next space and the argument is all
    // after that one space, exactly as written (leading and trailing spaces kept). A line without a
    // space after its verb has an empty argument.
    static CommandLine parse(QStringView line);

    bool operator==(const CommandLine &) const = default;
};

// `limit`: a whole number of megabytes (optional sign, decimal digits, nothing else) as bytes;
// none when it is not one or its byte count does not fit in 64 bits.
std::optional<qint64> limitBytesFromMegabytes(QStringView text);

// `size`: the pieces between the letters "x" that read as numbers must be exactly two, width then
// height, each finite and between 1 and 10000 points.
std::optional<QSizeF> contentSizeFrom(QStringView text);

} // namespace kbl::automation
