/*
 * Gives each look its identifying text and its title, and finds a look by comparing text with
 * rawValue for each listed kind, so both directions share one spelling.
 */
#include "Theme/ThemeTypes.h"

namespace kbl {

QString rawValue(ThemeKind kind)
{
    return kind == ThemeKind::Funky ? QStringLiteral("funky") : QStringLiteral("minimal");
}

QString title(ThemeKind kind)
{
    return kind == ThemeKind::Funky ? QStringLiteral("Funky") : QStringLiteral("Minimal");
}

std::optional<ThemeKind> themeKindFromRawValue(QStringView raw)
{
    for (ThemeKind kind : allThemeKinds) {
        if (raw == rawValue(kind))
            return kind;
    }
    return std::nullopt;
}

} // namespace kbl
