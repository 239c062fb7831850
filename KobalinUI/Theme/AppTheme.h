#pragma once

// The value every view reads to learn the current look: the kind, and the appearance its
// colours resolve in (QML has no dynamic colours, so the appearance travels with the value).
// Colours, fonts and texts are computed on demand; nothing is cached.

#include "Theme/Fonts.h"
#include "Theme/ThemeTypes.h"
#include "Theme/Palette.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kbl {

// One piece of a styled text: characters and the font they are set in.
struct StyledRun {
    QString text;
    ThemeFont font;
    bool isNumber = false;

    friend bool operator==(const StyledRun &, const StyledRun &) = default;
};
using StyledText = QList<StyledRun>;

class AppTheme {
    Q_GADGET
    QML_VALUE_TYPE(appTheme)
    Q_PROPERTY(kbl::ThemeKindEnum::Kind kind READ kind WRITE setKind FINAL)
    Q_PROPERTY(bool dark READ isDark FINAL)
    Q_PROPERTY(bool isMinimal READ isMinimal FINAL)
    Q_PROPERTY(bool isFunky READ isFunky FINAL)
    Q_PROPERTY(QColor ink READ ink FINAL)
    Q_PROPERTY(QColor muted READ muted FINAL)
    Q_PROPERTY(QColor accent READ accent FINAL)
    Q_PROPERTY(QColor hairline READ hairline FINAL)
    Q_PROPERTY(kbl::FeltColors felt READ felt FINAL)
    Q_PROPERTY(kbl::MiniColors mini READ mini FINAL)
public:
    AppTheme() = default; // minimal, light: what a view sees when nothing set a theme above it
    explicit AppTheme(ThemeKind kind, Appearance appearance = Appearance::Light)
        : m_kind(kind), m_appearance(appearance)
    {
    }

    ThemeKind kind() const { return m_kind; }
    void setKind(ThemeKind kind) { m_kind = kind; }
    Appearance appearance() const { return m_appearance; }
    bool isDark() const { return m_appearance == Appearance::Dark; }
    bool isMinimal() const { return m_kind == ThemeKind::Minimal; }
    bool isFunky() const { return m_kind == ThemeKind::Funky; }

    // Colour roles, resolved in this theme's appearance.
    QColor ink() const;
    QColor muted() const;
    QColor accent() const;
    QColor hairline() const;
    Q_INVOKABLE QColor bg(kbl::TintEnum::Tint tint) const;
    Q_INVOKABLE QColor hero(kbl::TintEnum::Tint tint) const;
    Q_INVOKABLE QColor soft(kbl::TintEnum::Tint tint) const;
    FeltColors felt() const { return FeltColors(m_appearance); }
    MiniColors mini() const { return MiniColors(m_appearance); }

    // The look's text font: Figtree in the funky look, Rubik (SemiBold at most) in the minimal one.
    ThemeFont fontSpec(double size, ThemeWeight weight, TextStyle style = TextStyle::Body) const;
    // The big hero amounts, relative to the large-title style.
    ThemeFont heroFontSpec(double size) const;
    // Numbers: the funky text font with monospaced digits; JetBrains Mono at 0.92 of the size in
    // the minimal look (Medium for light weights, SemiBold for strong ones).
    ThemeFont monoSpec(double size, ThemeWeight weight, TextStyle style = TextStyle::Body) const;
    // The whole text in the word font with monospaced digits (funky), or its number runs in the
    // number font and the rest in the word font (minimal). The number weight defaults to medium
    // for light weights and to the weight itself for strong ones.
    StyledText text(QStringView string, double size, ThemeWeight weight, TextStyle style = TextStyle::Body,
                    std::optional<ThemeWeight> numberWeight = std::nullopt) const;

    Q_INVOKABLE QFont font(qreal size, kbl::ThemeWeightEnum::Weight weight,
                           kbl::TextStyleEnum::Style style = kbl::TextStyleEnum::Style::Body) const;
    Q_INVOKABLE QFont heroFont(qreal size) const;
    Q_INVOKABLE QFont mono(qreal size, kbl::ThemeWeightEnum::Weight weight,
                           kbl::TextStyleEnum::Style style = kbl::TextStyleEnum::Style::Body) const;

    // Equal when the look and the appearance are equal.
    friend bool operator==(const AppTheme &, const AppTheme &) = default;

private:
    ThemeKind m_kind = ThemeKind::Minimal;
    Appearance m_appearance = Appearance::Light;
};

} // namespace kbl
