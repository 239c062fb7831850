/*
 * Holds the expected colours of both palettes as hex tables and compares them with what the code
 * under test returns. Felt and Mini entries are checked by two routes, resolving the constant
 * directly and reading the property of the same name through the meta-object, so the two cannot
 * drift apart. The tint functions have their own table, and a last test checks single colour
 * components. The helpers build the expected colour and read a property by name.
 */
#include "Theme/Palette.h"

#include <QMetaProperty>
#include <gtest/gtest.h>

using namespace kbl;

namespace {

// Takes 0xRRGGBB. QColor compares 16-bit components, so a translucent colour has to be set as a
// fraction: 0.13 is stored as 8520 of 65535, while an 8-bit alpha of 33 would be stored as 8481
// and not compare equal.
QColor rgb(quint32 value, double opacity = 1.0)
{
    QColor color(QRgb(0xFF000000u | value));
    if (opacity != 1.0)
        color.setAlphaF(float(opacity));
    return color;
}

// The name is both the trace label and the key for the property lookup, so it must match the
// property's spelling exactly.
struct Entry {
    const char *name;
    LightDark color;
    quint32 light;
    quint32 dark;
};

// Every Felt entry, light and dark.
const Entry feltEntries[] = {
    {"oat", Felt::oat, 0xF4ECDC, 0x2B231F},
    {"oat2", Felt::oat2, 0xE8DCC5, 0x352B26},
    {"cream", Felt::cream, 0xFDF9F0, 0x3A302A},
    {"bag", Felt::bag, 0xFDF9F0, 0x4A3E36},
    {"rose", Felt::rose, 0xEEC0B8, 0x7A524B},
    {"roseD", Felt::roseD, 0xE2A299, 0x8A5A51},
    {"sage", Felt::sage, 0xC9DAB6, 0x55684A},
    {"sageD", Felt::sageD, 0xAEC39B, 0x4A5C40},
    {"lavender", Felt::lavender, 0xDCD2EB, 0x5A5268},
    {"butter", Felt::butter, 0xF9E8AB, 0x74643A},
    {"sky", Felt::sky, 0xD3E6E0, 0x46605A},
    {"sea", Felt::sea, 0x9DC0B7, 0x3C534D},
    {"threadCream", Felt::threadCream, 0xFFF8EA, 0xEADBC6},
    {"threadCoral", Felt::threadCoral, 0xDD7A61, 0xE0947F},
    {"ink", Felt::ink, 0x4A2F24, 0xF6EDE3},
    {"ink2", Felt::ink2, 0x6B4E42, 0xD2C4B6},
    {"linen", Felt::linen, 0xDED2BA, 0x241D1A},
    {"string", Felt::string, 0xC8735F, 0xD0806B},
    {"knot", Felt::knot, 0xA85A48, 0xB4685A},
    {"shadow", Felt::shadow, 0x4A2F24, 0x0E0907},
    {"button", Felt::button, 0x86A372, 0x8FAF7E},
    {"buttonRim", Felt::buttonRim, 0x4F6A40, 0x3E5435},
    {"buttonRing", Felt::buttonRing, 0x6E8C5C, 0x6F8E60},
    {"buttonHole", Felt::buttonHole, 0x2F4226, 0x3E5435},
    {"buttonThread", Felt::buttonThread, 0xFFF6E2, 0xF6EDE3},
    {"buttonShine", Felt::buttonShine, 0xD8E6C8, 0xC9DCB8},
    {"onFelt", Felt::onFelt, 0x4A2F24, 0xF6EDE3},
};

struct MiniEntry {
    const char *name;
    LightDark color;
    quint32 light;
    quint32 dark;
    // One opacity for both appearances; the hex values carry none.
    double opacity;
};

const MiniEntry miniEntries[] = {
    {"ink", Mini::ink, 0x26231E, 0xE5EEE6, 1.0},
    {"muted", Mini::muted, 0x5C574E, 0xA6B6A9, 1.0},
    {"accent", Mini::accent, 0x35563D, 0xA9CCAF, 1.0},
    {"onAccent", Mini::onAccent, 0xF3F8F1, 0x13201A, 1.0},
    {"hairline", Mini::hairline, 0x26231E, 0xE5EEE6, 0.13},
    {"segFree", Mini::segFree, 0xF1F6EF, 0x151C17, 1.0},
    {"segCanFree", Mini::segCanFree, 0x35563D, 0xA9CCAF, 1.0},
    {"segOther", Mini::segOther, 0x5E8466, 0x5E8466, 1.0},
    {"segElse", Mini::segElse, 0xB3C9AD, 0x43594A, 1.0},
    {"scrim", Mini::scrim, 0x241E14, 0x241E14, 0.46},
};

// The gadget must be an instance of the type that meta describes, as it is passed untyped. An
// unknown name gives an invalid QColor, which differs from each expected colour, so a renamed
// property fails its row instead of reading at index -1.
QColor gadgetColor(const QMetaObject &meta, const void *gadget, const char *name)
{
    const int index = meta.indexOfProperty(name);
    if (index < 0)
        return {};
    return meta.property(index).readOnGadget(gadget).value<QColor>();
}

} // namespace

TEST(Palette, FeltEntriesResolveToTheirPairInBothAppearancesAndInQml)
{
    const FeltColors light(Appearance::Light);
    const FeltColors dark(Appearance::Dark);
    for (const Entry &e : feltEntries) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.color.resolve(Appearance::Light), rgb(e.light));
        EXPECT_EQ(e.color.resolve(Appearance::Dark), rgb(e.dark));
        EXPECT_EQ(gadgetColor(FeltColors::staticMetaObject, &light, e.name), rgb(e.light));
        EXPECT_EQ(gadgetColor(FeltColors::staticMetaObject, &dark, e.name), rgb(e.dark));
    }
    // The loop has found a property for each row, so equal counts mean that no property is left
    // without a row. A new colour therefore needs a table entry as well.
    EXPECT_EQ(FeltColors::staticMetaObject.propertyCount(), int(std::size(feltEntries)));
}

TEST(Palette, MiniEntriesKeepTheirOpacityUnderTheLightDarkSwitch)
{
    const MiniColors light(Appearance::Light);
    const MiniColors dark(Appearance::Dark);
    for (const MiniEntry &e : miniEntries) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.color.resolve(Appearance::Light), rgb(e.light, e.opacity));
        EXPECT_EQ(e.color.resolve(Appearance::Dark), rgb(e.dark, e.opacity));
        EXPECT_EQ(gadgetColor(MiniColors::staticMetaObject, &light, e.name), rgb(e.light, e.opacity));
        EXPECT_EQ(gadgetColor(MiniColors::staticMetaObject, &dark, e.name), rgb(e.dark, e.opacity));
    }
    EXPECT_EQ(Mini::hairline.resolve(Appearance::Light).alpha(), 33); // 13 % of 255
    // These two rows have the same value for light and dark, so resolving them cannot show whether
    // the flag is set; it is checked by itself.
    EXPECT_TRUE(Mini::segOther.fixed);
    EXPECT_TRUE(Mini::scrim.fixed);
}

TEST(Palette, MiniTintFunctionsGiveSixLightColoursAndOneSharedDark)
{
    // Light values only. The dark ones do not depend on the tint and stand in the loop.
    struct Row {
        Tint tint;
        quint32 bg, hero, soft;
    };
    const Row rows[] = {
        {Tint::Home, 0xE7EFE4, 0xD4E3CF, 0xC8DAC2},
        {Tint::Pick, 0xF4EEE3, 0xEAE1D1, 0xE3D8C5},
        {Tint::Sheet, 0xF8F0D3, 0xEFE3B6, 0xE9DBA6},
        {Tint::Converting, 0xE4EDF4, 0xD1E0EC, 0xBFD3E4},
        {Tint::Done, 0xF6E8E7, 0xEDD5D5, 0xE4C5C8},
        {Tint::Plain, 0xF1EEE8, 0xE8E3DA, 0xDDD7CC},
    };
    const MiniColors light(Appearance::Light);
    const MiniColors dark(Appearance::Dark);
    for (const Row &r : rows) {
        SCOPED_TRACE(int(r.tint));
        EXPECT_EQ(light.bg(r.tint), rgb(r.bg));
        EXPECT_EQ(light.hero(r.tint), rgb(r.hero));
        EXPECT_EQ(light.soft(r.tint), rgb(r.soft));
        // The same three literals for each tint: a tint that reached the dark appearance would
        // fail in its own row.
        EXPECT_EQ(dark.bg(r.tint), rgb(0x151C17));
        EXPECT_EQ(dark.hero(r.tint), rgb(0x212E25));
        EXPECT_EQ(dark.soft(r.tint), rgb(0x33453A));
    }
}

TEST(Palette, ComponentsAreExact)
{
    // The light value comes first. At the two ends of the scale the conversion to float has no
    // rounding, so exact comparison is fine here.
    const LightDark blackWhite{0xFFFFFF, 0x000000};
    const QColor white = blackWhite.resolve(Appearance::Light);
    const QColor black = blackWhite.resolve(Appearance::Dark);
    EXPECT_EQ(white.redF(), 1.0f);
    EXPECT_EQ(white.greenF(), 1.0f);
    EXPECT_EQ(white.blueF(), 1.0f);
    EXPECT_EQ(white.alphaF(), 1.0f);
    EXPECT_EQ(black.redF(), 0.0f);
    EXPECT_EQ(black.blueF(), 0.0f);
    EXPECT_EQ(black.alphaF(), 1.0f);
    const QColor other = Mini::segOther.resolve(Appearance::Dark);
    // 0x5E8466 splits into 0x5E = 94, 0x84 = 132 and 0x66 = 102. The three differ, so swapped
    // channels would show.
    EXPECT_EQ(other.red(), 94);
    EXPECT_EQ(other.green(), 132);
    EXPECT_EQ(other.blue(), 102);
}
