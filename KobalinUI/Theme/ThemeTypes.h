#pragma once

// The small enumerations of the theme: the looks, the screen tints, the text weights and the
// text styles sizes scale with. Each lives in its own namespace so QML sees it as a type with
// capitalised keys (ThemeKind.Funky, Tint.Home, ThemeWeight.Semibold, TextStyle.Body).

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <optional>

namespace kbl {

namespace ThemeKindEnum {
Q_NAMESPACE
QML_NAMED_ELEMENT(ThemeKind)
enum class Kind { Minimal, Funky };
Q_ENUM_NS(Kind)
} // namespace ThemeKindEnum
using ThemeKind = ThemeKindEnum::Kind;

// Screen families; only the minimal look colours them differently.
namespace TintEnum {
Q_NAMESPACE
QML_NAMED_ELEMENT(Tint)
enum class Tint { Home, Pick, Sheet, Converting, Done, Plain };
Q_ENUM_NS(Tint)
} // namespace TintEnum
using Tint = TintEnum::Tint;

// The order matters: regular and medium are the light weights, the rest the strong ones.
namespace ThemeWeightEnum {
Q_NAMESPACE
QML_NAMED_ELEMENT(ThemeWeight)
enum class Weight { Regular, Medium, Semibold, Bold, Heavy };
Q_ENUM_NS(Weight)
} // namespace ThemeWeightEnum
using ThemeWeight = ThemeWeightEnum::Weight;

// The text style a size scales with. Linux has no preferred-size setting, so the factor is 1;
// the style is kept with every font so scaling can be added in one place.
namespace TextStyleEnum {
Q_NAMESPACE
QML_NAMED_ELEMENT(TextStyle)
enum class Style {
    LargeTitle, Title, Title2, Title3, Headline, Body, Callout, Subheadline, Footnote, Caption, Caption2
};
Q_ENUM_NS(Style)
} // namespace TextStyleEnum
using TextStyle = TextStyleEnum::Style;

inline constexpr std::array<ThemeKind, 2> allThemeKinds{ThemeKind::Minimal, ThemeKind::Funky};
inline constexpr std::array<Tint, 6> allTints{Tint::Home, Tint::Pick, Tint::Sheet,
                                              Tint::Converting, Tint::Done, Tint::Plain};
inline constexpr std::array<ThemeWeight, 5> allThemeWeights{
    ThemeWeight::Regular, ThemeWeight::Medium, ThemeWeight::Semibold, ThemeWeight::Bold, ThemeWeight::Heavy};

// "minimal" / "funky"; also the kind's identity.
QString rawValue(ThemeKind kind);
// "Minimal" / "Funky", shown to the user.
QString title(ThemeKind kind);
// Exact and case-sensitive; any other text gives no kind.
std::optional<ThemeKind> themeKindFromRawValue(QStringView raw);

constexpr bool isStrong(ThemeWeight weight)
{
    return weight != ThemeWeight::Regular && weight != ThemeWeight::Medium;
}

} // namespace kbl
