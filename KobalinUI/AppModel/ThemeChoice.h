#pragma once

// The look the app model keeps and stores under "theme". Stands in for the theme foundation's
// ThemeKind until that exists; nothing but this header names the stand-in.

#include <QObject>
#include <QString>
#include <optional>

namespace kbl {

class ModelLook {
    Q_GADGET
public:
    enum class Kind { Minimal, Funky };
    Q_ENUM(Kind)
};

using ThemeChoice = ModelLook::Kind;

// "minimal" or "funky".
QString themeRawValue(ThemeChoice kind);
// Exact and case-sensitive: "Funky" gives nothing.
std::optional<ThemeChoice> themeFromRawValue(QStringView raw);
ThemeChoice otherTheme(ThemeChoice kind);

} // namespace kbl
