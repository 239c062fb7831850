#pragma once

// Cuts a text into number runs (numbers with their sign and unit) and word runs, so the minimal
// look can set the numbers in its number font.

#include <QList>
#include <QRegularExpression>
#include <QString>

namespace kbl::NumberRuns {

struct Run {
    QString text; // never empty
    bool isNumber = false;

    friend bool operator==(const Run &, const Run &) = default;
};

// An optional sign (U+2212, "+" or "-"), a digit, more digits, points, commas and colons, then
// either a unit after at most one blank (not followed by an ASCII letter) or a percent sign.
// Unicode-aware: \d is any decimal digit and \s includes U+00A0.
const QRegularExpression &regex();

// Runs in order; joined, their texts give back the text exactly. Offsets are UTF-16 units.
QList<Run> split(QStringView text);

} // namespace kbl::NumberRuns
