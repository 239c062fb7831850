/*
 * Keeps the colours as compile-time pairs in the Felt and Mini namespaces and offers them to QML
 * through two gadget types. A getter passes its constant to LightDark::resolve(), which picks the
 * side for the appearance stored in the gadget. That appearance is the gadgets' only state, so
 * going from light to dark means giving QML a new gadget value. The tinted Mini colours are
 * functions, because their light side has to be looked up first.
 */
#pragma once

// The two palettes. Every entry is a light/dark pair (LightDark) resolved against the appearance it
// is drawn in; an opacity is applied to the resolved colour, and fixed entries ignore the appearance.

#include "Theme/ThemeTypes.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

namespace kbl {

enum class Appearance { Light, Dark };

// An aggregate filled by position: {light, dark}, then opacity and fixed when they differ from the
// defaults. Reordering or inserting fields would change the meaning of the braced values in this
// header and in Palette.cpp.
struct LightDark {
    quint32 light = 0; // 0xRRGGBB
    quint32 dark = 0;
    double opacity = 1.0;
    // When set, value() returns light for either appearance and dark is not read.
    bool fixed = false; // one colour for both appearances

    constexpr quint32 value(Appearance appearance) const
    {
        return fixed || appearance == Appearance::Light ? light : dark;
    }
    // Replaces the opacity instead of multiplying it: a pair at 0.46 given 0.5 ends at 0.5, not
    // 0.23. The fixed flag is carried over, so a fixed pair stays fixed.
    constexpr LightDark withOpacity(double o) const { return {light, dark, o, fixed}; }
    QColor resolve(Appearance appearance) const;

    // Compares all four fields, including dark on a fixed pair, where it has no effect on the
    // colour drawn.
    friend constexpr bool operator==(const LightDark &, const LightDark &) = default;
};

// Writes the value to both sides, so two pairs built from the same arguments also compare equal.
constexpr LightDark fixedColor(quint32 rgb, double opacity = 1.0) { return {rgb, rgb, opacity, true}; }

namespace Felt {
// The light value comes first: oat resolves to 0xF4ECDC in light and 0x2B231F in dark. A constant
// added here reaches QML only once FeltColors has a getter and a Q_PROPERTY for it.
inline constexpr LightDark oat{0xF4ECDC, 0x2B231F};
inline constexpr LightDark oat2{0xE8DCC5, 0x352B26};
inline constexpr LightDark cream{0xFDF9F0, 0x3A302A};
inline constexpr LightDark bag{0xFDF9F0, 0x4A3E36};
inline constexpr LightDark rose{0xEEC0B8, 0x7A524B};
inline constexpr LightDark roseD{0xE2A299, 0x8A5A51};
inline constexpr LightDark sage{0xC9DAB6, 0x55684A};
inline constexpr LightDark sageD{0xAEC39B, 0x4A5C40};
inline constexpr LightDark lavender{0xDCD2EB, 0x5A5268};
inline constexpr LightDark butter{0xF9E8AB, 0x74643A};
inline constexpr LightDark sky{0xD3E6E0, 0x46605A};
inline constexpr LightDark sea{0x9DC0B7, 0x3C534D};
inline constexpr LightDark threadCream{0xFFF8EA, 0xEADBC6};
inline constexpr LightDark threadCoral{0xDD7A61, 0xE0947F};
// Runs opposite to oat and cream, dark in the light appearance and pale in the dark one, so it
// contrasts with them in both.
inline constexpr LightDark ink{0x4A2F24, 0xF6EDE3};
inline constexpr LightDark ink2{0x6B4E42, 0xD2C4B6};
inline constexpr LightDark linen{0xDED2BA, 0x241D1A};
inline constexpr LightDark string{0xC8735F, 0xD0806B};
inline constexpr LightDark knot{0xA85A48, 0xB4685A};
// Has ink's light value, but stays dark in the dark appearance, where ink turns pale; the two are
// therefore not interchangeable.
inline constexpr LightDark shadow{0x4A2F24, 0x0E0907};
inline constexpr LightDark button{0x86A372, 0x8FAF7E};
inline constexpr LightDark buttonRim{0x4F6A40, 0x3E5435};
inline constexpr LightDark buttonRing{0x6E8C5C, 0x6F8E60};
// Differs from buttonRim only in light; the dark values of the two are the same.
inline constexpr LightDark buttonHole{0x2F4226, 0x3E5435};
inline constexpr LightDark buttonThread{0xFFF6E2, 0xF6EDE3};
inline constexpr LightDark buttonShine{0xD8E6C8, 0xC9DCB8};
// Takes its value from ink at compile time, so a change to ink carries over.
inline constexpr LightDark onFelt = ink;
} // namespace Felt

namespace Mini {
inline constexpr LightDark ink{0x26231E, 0xE5EEE6};
inline constexpr LightDark muted{0x5C574E, 0xA6B6A9};
inline constexpr LightDark accent{0x35563D, 0xA9CCAF};
inline constexpr LightDark onAccent{0xF3F8F1, 0x13201A}; // text and marks on accent
// Built from ink, so the line darkens a light ground and lightens a dark one, at 13% alpha in
// both.
inline constexpr LightDark hairline = ink.withOpacity(0.13);
// The dark value is the one Mini::bg() uses, so in dark this segment has the colour of the
// background.
inline constexpr LightDark segFree{0xF1F6EF, 0x151C17}; // storage bar segments
inline constexpr LightDark segCanFree = accent;
// Fixed, unlike the other segments, which change with the appearance.
inline constexpr LightDark segOther = fixedColor(0x5E8466);
inline constexpr LightDark segElse{0xB3C9AD, 0x43594A};
// Resolves to the same colour with alpha 0.46 in both appearances.
inline constexpr LightDark scrim = fixedColor(0x241E14, 0.46);

// The tint matters in light only: with Appearance::Dark these three give the same result whatever
// tint is passed.
LightDark bg(Tint tint);
LightDark hero(Tint tint);
LightDark soft(Tint tint);
} // namespace Mini

// The Felt palette resolved for one appearance, for QML: theme.felt.oat.
class FeltColors {
    // A gadget has no signals, and CONSTANT tells bindings not to expect any. An appearance change
    // therefore reaches QML through the property that holds the gadget, when that property gets a
    // new value and notifies.
    Q_GADGET
    QML_VALUE_TYPE(feltColors)
    Q_PROPERTY(QColor oat READ oat CONSTANT FINAL)
    Q_PROPERTY(QColor oat2 READ oat2 CONSTANT FINAL)
    Q_PROPERTY(QColor cream READ cream CONSTANT FINAL)
    Q_PROPERTY(QColor bag READ bag CONSTANT FINAL)
    Q_PROPERTY(QColor rose READ rose CONSTANT FINAL)
    Q_PROPERTY(QColor roseD READ roseD CONSTANT FINAL)
    Q_PROPERTY(QColor sage READ sage CONSTANT FINAL)
    Q_PROPERTY(QColor sageD READ sageD CONSTANT FINAL)
    Q_PROPERTY(QColor lavender READ lavender CONSTANT FINAL)
    Q_PROPERTY(QColor butter READ butter CONSTANT FINAL)
    Q_PROPERTY(QColor sky READ sky CONSTANT FINAL)
    Q_PROPERTY(QColor sea READ sea CONSTANT FINAL)
    Q_PROPERTY(QColor threadCream READ threadCream CONSTANT FINAL)
    Q_PROPERTY(QColor threadCoral READ threadCoral CONSTANT FINAL)
    Q_PROPERTY(QColor ink READ ink CONSTANT FINAL)
    Q_PROPERTY(QColor ink2 READ ink2 CONSTANT FINAL)
    Q_PROPERTY(QColor linen READ linen CONSTANT FINAL)
    Q_PROPERTY(QColor string READ string CONSTANT FINAL)
    Q_PROPERTY(QColor knot READ knot CONSTANT FINAL)
    Q_PROPERTY(QColor shadow READ shadow CONSTANT FINAL)
    Q_PROPERTY(QColor button READ button CONSTANT FINAL)
    Q_PROPERTY(QColor buttonRim READ buttonRim CONSTANT FINAL)
    Q_PROPERTY(QColor buttonRing READ buttonRing CONSTANT FINAL)
    Q_PROPERTY(QColor buttonHole READ buttonHole CONSTANT FINAL)
    Q_PROPERTY(QColor buttonThread READ buttonThread CONSTANT FINAL)
    Q_PROPERTY(QColor buttonShine READ buttonShine CONSTANT FINAL)
    Q_PROPERTY(QColor onFelt READ onFelt CONSTANT FINAL)
public:
    // A default-constructed value shows the light side, through the initialiser of m_appearance.
    FeltColors() = default;
    explicit FeltColors(Appearance appearance) : m_appearance(appearance) {}

    // The getters resolve the pair on each read and cache nothing, so they cannot get out of step
    // with m_appearance.
    QColor oat() const { return Felt::oat.resolve(m_appearance); }
    QColor oat2() const { return Felt::oat2.resolve(m_appearance); }
    QColor cream() const { return Felt::cream.resolve(m_appearance); }
    QColor bag() const { return Felt::bag.resolve(m_appearance); }
    QColor rose() const { return Felt::rose.resolve(m_appearance); }
    QColor roseD() const { return Felt::roseD.resolve(m_appearance); }
    QColor sage() const { return Felt::sage.resolve(m_appearance); }
    QColor sageD() const { return Felt::sageD.resolve(m_appearance); }
    QColor lavender() const { return Felt::lavender.resolve(m_appearance); }
    QColor butter() const { return Felt::butter.resolve(m_appearance); }
    QColor sky() const { return Felt::sky.resolve(m_appearance); }
    QColor sea() const { return Felt::sea.resolve(m_appearance); }
    QColor threadCream() const { return Felt::threadCream.resolve(m_appearance); }
    QColor threadCoral() const { return Felt::threadCoral.resolve(m_appearance); }
    QColor ink() const { return Felt::ink.resolve(m_appearance); }
    QColor ink2() const { return Felt::ink2.resolve(m_appearance); }
    QColor linen() const { return Felt::linen.resolve(m_appearance); }
    QColor string() const { return Felt::string.resolve(m_appearance); }
    QColor knot() const { return Felt::knot.resolve(m_appearance); }
    QColor shadow() const { return Felt::shadow.resolve(m_appearance); }
    QColor button() const { return Felt::button.resolve(m_appearance); }
    QColor buttonRim() const { return Felt::buttonRim.resolve(m_appearance); }
    QColor buttonRing() const { return Felt::buttonRing.resolve(m_appearance); }
    QColor buttonHole() const { return Felt::buttonHole.resolve(m_appearance); }
    QColor buttonThread() const { return Felt::buttonThread.resolve(m_appearance); }
    QColor buttonShine() const { return Felt::buttonShine.resolve(m_appearance); }
    QColor onFelt() const { return Felt::onFelt.resolve(m_appearance); }

    // Comparing the appearance is enough, since the colours are constants: equal values return
    // equal colours from each getter.
    friend bool operator==(const FeltColors &, const FeltColors &) = default;

private:
    Appearance m_appearance = Appearance::Light;
};

// The Mini palette resolved for one appearance, for QML: theme.mini.accent, theme.mini.bg(Tint.Home).
class MiniColors {
    // Works as FeltColors does, except that the tinted colours are invokable methods, because a
    // property cannot take the tint as an argument.
    Q_GADGET
    QML_VALUE_TYPE(miniColors)
    Q_PROPERTY(QColor ink READ ink CONSTANT FINAL)
    Q_PROPERTY(QColor muted READ muted CONSTANT FINAL)
    Q_PROPERTY(QColor accent READ accent CONSTANT FINAL)
    Q_PROPERTY(QColor onAccent READ onAccent CONSTANT FINAL)
    Q_PROPERTY(QColor hairline READ hairline CONSTANT FINAL)
    Q_PROPERTY(QColor segFree READ segFree CONSTANT FINAL)
    Q_PROPERTY(QColor segCanFree READ segCanFree CONSTANT FINAL)
    Q_PROPERTY(QColor segOther READ segOther CONSTANT FINAL)
    Q_PROPERTY(QColor segElse READ segElse CONSTANT FINAL)
    Q_PROPERTY(QColor scrim READ scrim CONSTANT FINAL)
public:
    MiniColors() = default;
    explicit MiniColors(Appearance appearance) : m_appearance(appearance) {}

    QColor ink() const { return Mini::ink.resolve(m_appearance); }
    QColor muted() const { return Mini::muted.resolve(m_appearance); }
    QColor accent() const { return Mini::accent.resolve(m_appearance); }
    QColor onAccent() const { return Mini::onAccent.resolve(m_appearance); }
    QColor hairline() const { return Mini::hairline.resolve(m_appearance); }
    QColor segFree() const { return Mini::segFree.resolve(m_appearance); }
    QColor segCanFree() const { return Mini::segCanFree.resolve(m_appearance); }
    QColor segOther() const { return Mini::segOther.resolve(m_appearance); }
    QColor segElse() const { return Mini::segElse.resolve(m_appearance); }
    QColor scrim() const { return Mini::scrim.resolve(m_appearance); }
    // The parameter type is written with its full namespace because moc records it as spelled, and
    // QML looks the enum up by that name. With Home this gives 0xE7EFE4 in light and 0x151C17 in
    // dark.
    Q_INVOKABLE QColor bg(kbl::TintEnum::Tint tint) const { return Mini::bg(tint).resolve(m_appearance); }
    Q_INVOKABLE QColor hero(kbl::TintEnum::Tint tint) const { return Mini::hero(tint).resolve(m_appearance); }
    Q_INVOKABLE QColor soft(kbl::TintEnum::Tint tint) const { return Mini::soft(tint).resolve(m_appearance); }

    friend bool operator==(const MiniColors &, const MiniColors &) = default;

private:
    Appearance m_appearance = Appearance::Light;
};

} // namespace kbl
