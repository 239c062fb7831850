/*
 * Converts the theme to its stored word and back; text that matches neither word gives nullopt,
 * which leaves the choice of a fallback to the caller.
 */
#include "AppModel/ThemeChoice.h"

namespace kbl {

QString themeRawValue(ThemeChoice kind)
{
    return kind == ThemeChoice::Funky ? QStringLiteral("funky") : QStringLiteral("minimal");
}

std::optional<ThemeChoice> themeFromRawValue(QStringView raw)
{
    if (raw == u"minimal")
        return ThemeChoice::Minimal;
    if (raw == u"funky")
        return ThemeChoice::Funky;
    return std::nullopt;
}

ThemeChoice otherTheme(ThemeChoice kind)
{
    return kind == ThemeChoice::Funky ? ThemeChoice::Minimal : ThemeChoice::Funky;
}

} // namespace kbl
