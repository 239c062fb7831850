/*
 * Turns the matches of one shared expression into number runs and the gaps between them into word
 * runs.
 */
#include "Theme/NumberRuns.h"

namespace kbl::NumberRuns {

const QRegularExpression &regex()
{
    static const QRegularExpression expression(
        QStringLiteral(u"[\u2212+\\-]?\\d[\\d.,:]*(?:\\s?(?:GB|MB|KB|TB|min|h|s|fps|p|K)(?![A-Za-z])|%)?"),
        QRegularExpression::UseUnicodePropertiesOption);
    return expression;
}

// "12 GB free" gives "12 GB" as a number and " free" as words; blanks stay in the runs.
QList<Run> split(QStringView text)
{
    QList<Run> runs;
    qsizetype cursor = 0;
    QRegularExpressionMatchIterator matches = regex().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // Keeps empty runs out when a number opens the text.
        if (cursor < match.capturedStart())
            runs.append({text.mid(cursor, match.capturedStart() - cursor).toString(), false});
        runs.append({match.captured(), true});
        cursor = match.capturedEnd();
    }
    if (cursor < text.size())
        runs.append({text.mid(cursor).toString(), false});
    return runs;
}

} // namespace kbl::NumberRuns
