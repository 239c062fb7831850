/*
 * Converts a packed light/dark pair into a QColor and supplies the Mini pairs that depend on a
 * tint.
 */
#include "Theme/Palette.h"

namespace kbl {

QColor LightDark::resolve(Appearance appearance) const
{
    const quint32 rgb = value(appearance);
    // Each byte becomes a fraction of 255: 0xE7EFE4 splits into 231, 239 and 228, so red is about
    // 0.906.
    QColor color = QColor::fromRgbF(float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f,
                                    float(rgb & 0xFF) / 255.0f, 1.0f);
    if (opacity != 1.0)
        color.setAlphaF(float(opacity));
    return color;
}

namespace {

struct TintColors {
    quint32 bg, hero, soft;
};

constexpr TintColors tintColors(Tint tint)
{
    switch (tint) {
    case Tint::Home: return {0xE7EFE4, 0xD4E3CF, 0xC8DAC2};
    case Tint::Pick: return {0xF4EEE3, 0xEAE1D1, 0xE3D8C5};
    case Tint::Sheet: return {0xF8F0D3, 0xEFE3B6, 0xE9DBA6};
    case Tint::Converting: return {0xE4EDF4, 0xD1E0EC, 0xBFD3E4};
    case Tint::Done: return {0xF6E8E7, 0xEDD5D5, 0xE4C5C8};
    // Plain leaves the switch for the return below it, which also catches a value outside the
    // enumeration.
    case Tint::Plain: break;
    }
    return {0xF1EEE8, 0xE8E3DA, 0xDDD7CC};
}

} // namespace

namespace Mini {

// The dark side is shared by every tint.
LightDark bg(Tint tint) { return {tintColors(tint).bg, 0x151C17}; }
LightDark hero(Tint tint) { return {tintColors(tint).hero, 0x212E25}; }
LightDark soft(Tint tint) { return {tintColors(tint).soft, 0x33453A}; }

} // namespace Mini
} // namespace kbl
