/*
 * Answers colour and font requests by branching on isFunky(): the Felt palette with Figtree, or
 * the Mini palette with Rubik and JetBrains Mono. Colours are resolved against m_appearance as the
 * last step, so light and dark share one path. Fonts are first described as ThemeFont values by
 * the Spec methods, which font, heroFont and mono then convert to QFont; text() combines those
 * specs into runs.
 */
#include "Theme/AppTheme.h"

#include "Theme/NumberRuns.h"

namespace kbl {

namespace {

QString rubikFace(ThemeWeight weight)
{
    switch (weight) {
    case ThemeWeight::Regular: return QStringLiteral("Rubik-Regular");
    case ThemeWeight::Medium: return QStringLiteral("Rubik-Medium");
    default: return QStringLiteral("Rubik-SemiBold"); // no heavier Rubik face is bundled
    }
}

FigtreeWeight figtreeWeight(ThemeWeight weight)
{
    switch (weight) {
    case ThemeWeight::Regular: return FigtreeWeight::Regular;
    case ThemeWeight::Medium: return FigtreeWeight::Medium;
    case ThemeWeight::Semibold: return FigtreeWeight::Semibold;
    case ThemeWeight::Bold: return FigtreeWeight::Bold;
    case ThemeWeight::Heavy: break;
    }
    // Heavy leaves the switch to land here. With no default case, a compiler can warn when a new
    // weight is left unhandled.
    return FigtreeWeight::ExtraBold;
}

} // namespace

QColor AppTheme::ink() const
{
    return (isFunky() ? Felt::ink : Mini::ink).resolve(m_appearance);
}

QColor AppTheme::muted() const
{
    return (isFunky() ? Felt::ink2 : Mini::muted).resolve(m_appearance);
}

QColor AppTheme::accent() const
{
    // The funky look has no accent of its own: this equals ink().
    return (isFunky() ? Felt::ink : Mini::accent).resolve(m_appearance);
}

QColor AppTheme::hairline() const
{
    return (isFunky() ? Felt::threadCoral.withOpacity(0.85) : Mini::hairline).resolve(m_appearance);
}

QColor AppTheme::bg(Tint tint) const
{
    // The tint matters only in the minimal look; the funky look returns one colour for all tints,
    // here and in hero() and soft().
    return (isFunky() ? Felt::oat : Mini::bg(tint)).resolve(m_appearance);
}

QColor AppTheme::hero(Tint tint) const
{
    return (isFunky() ? Felt::cream : Mini::hero(tint)).resolve(m_appearance);
}

QColor AppTheme::soft(Tint tint) const
{
    return (isFunky() ? Felt::oat2 : Mini::soft(tint)).resolve(m_appearance);
}

ThemeFont AppTheme::fontSpec(double size, ThemeWeight weight, TextStyle style) const
{
    if (isFunky())
        return figtree(size, figtreeWeight(weight), style);
    return {rubikFace(weight), size, style, false, false};
}

ThemeFont AppTheme::heroFontSpec(double size) const
{
    return {isFunky() ? QStringLiteral("Figtree-ExtraBold") : QStringLiteral("Rubik-SemiBold"), size,
            TextStyle::LargeTitle, false, false};
}

ThemeFont AppTheme::monoSpec(double size, ThemeWeight weight, TextStyle style) const
{
    if (isFunky())
        return fontSpec(size, weight, style).withTabularDigits();
    // Size 20 becomes 18.4 here, so in text() the numbers are set smaller than the words around
    // them.
    return {isStrong(weight) ? QStringLiteral("JetBrainsMono-SemiBold") : QStringLiteral("JetBrainsMono-Medium"),
            size * 0.92, style, false, false};
}

StyledText AppTheme::text(QStringView string, double size, ThemeWeight weight, TextStyle style,
                          std::optional<ThemeWeight> numberWeight) const
{
    StyledText result;
    if (string.isEmpty())
        return result;
    const ThemeFont wordFont = fontSpec(size, weight, style);
    if (isFunky()) {
        // The run is marked as no number even when it is all digits, so isNumber tells nothing in
        // this look.
        result.append({string.toString(), wordFont.withTabularDigits(), false});
        return result;
    }
    // monoSpec reduces whatever weight is chosen here to one of two faces, so an explicit
    // numberWeight only picks between Medium and SemiBold.
    const ThemeWeight numbers = numberWeight.value_or(isStrong(weight) ? weight : ThemeWeight::Medium);
    const ThemeFont numberFont = monoSpec(size, numbers, style);
    for (const NumberRuns::Run &run : NumberRuns::split(string))
        result.append({run.text, run.isNumber ? numberFont : wordFont, run.isNumber});
    return result;
}

QFont AppTheme::font(qreal size, ThemeWeight weight, TextStyle style) const
{
    return fontSpec(size, weight, style).toQFont();
}

QFont AppTheme::heroFont(qreal size) const
{
    return heroFontSpec(size).toQFont();
}

QFont AppTheme::mono(qreal size, ThemeWeight weight, TextStyle style) const
{
    return monoSpec(size, weight, style).toQFont();
}

} // namespace kbl
