/*
 * Checks which face, size, style and digit form the text roles and the two looks ask for, whether
 * the font files deliver those faces, and how the files get registered. Table rows pass through
 * expectFont, which compares a ThemeFont field by field. The BundleFonts tests go one step
 * further: they turn a ThemeFont into a QFont and ask Qt what it resolved to, so the bundled faces
 * must be known to Qt by then. The registry test stands apart, with two lambdas in place of the
 * file search and the font loading.
 */
#include "Theme/AppTheme.h"
#include "Theme/Fonts.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <gtest/gtest.h>

#include <map>

using namespace kbl;

namespace {

// The digit flag is not part of a row, because the role test checks the same row once with it off
// and once with it on.
struct Expected {
    const char *face;
    double size;
    TextStyle style;
};

// The checks are non-fatal, so one wrong field does not hide the others or end the caller's loop.
// Failures are reported at these lines, which is why the table loops name their row with
// SCOPED_TRACE.
void expectFont(const ThemeFont &font, const Expected &expected, bool tabular)
{
    EXPECT_EQ(font.face, QLatin1String(expected.face));
    // A scaled size such as 18.4 has no exact binary form, so the comparison allows for rounding
    // in the last bits.
    EXPECT_DOUBLE_EQ(font.size, expected.size);
    EXPECT_EQ(font.style, expected.style);
    EXPECT_EQ(font.tabularDigits, tabular);
}

} // namespace

TEST(TextRole, EveryRoleHasItsFigtreeFaceSizeAndStyle)
{
    using S = TextStyle;
    const std::pair<TextRole, Expected> rows[] = {
        {TextRole::ScreenTitle, {"Figtree-Bold", 22, S::Title2}},
        {TextRole::Hero, {"Figtree-ExtraBold", 72, S::LargeTitle}},
        {TextRole::HeroUnit, {"Figtree-ExtraBold", 29, S::Title}},
        {TextRole::Body, {"Figtree-Regular", 15, S::Body}},
        {TextRole::BodyStrong, {"Figtree-SemiBold", 15, S::Body}},
        {TextRole::Secondary, {"Figtree-Medium", 14, S::Subheadline}},
        {TextRole::Label, {"Figtree-SemiBold", 14, S::Subheadline}},
        {TextRole::Small, {"Figtree-SemiBold", 12, S::Caption}},
        {TextRole::Button, {"Figtree-Bold", 16, S::Headline}},
        {TextRole::Button2, {"Figtree-SemiBold", 15, S::Body}},
        {TextRole::RowTitle, {"Figtree-SemiBold", 15, S::Body}},
        {TextRole::Chip, {"Figtree-SemiBold", 14, S::Subheadline}},
    };
    for (const auto &[role, expected] : rows) {
        SCOPED_TRACE(int(role));
        // Both lookups share one row: face, size and style must agree, and of the four compared
        // fields just tabularDigits may differ.
        expectFont(textRoleFont(role), expected, false);
        expectFont(textRole(role), expected, true); // the modifier turns on monospaced digits
    }
    // BodyStrong, Button2 and RowTitle are three roles for Figtree-SemiBold 15 Body; Label and
    // Chip likewise share SemiBold 14 Subheadline. Changing one of them alone breaks these
    // equalities.
    EXPECT_EQ(textRoleFont(TextRole::BodyStrong), textRoleFont(TextRole::Button2));
    EXPECT_EQ(textRoleFont(TextRole::Button2), textRoleFont(TextRole::RowTitle));
    EXPECT_EQ(textRoleFont(TextRole::Label), textRoleFont(TextRole::Chip));
}

TEST(AppThemeFonts, TextFontPerLookAndWeight)
{
    struct Row {
        ThemeWeight weight;
        const char *funky;
        const char *minimal;
    };
    // Minimal has no Rubik face above SemiBold here, so Bold and Heavy both end at Rubik-SemiBold,
    // while Funky has a separate Figtree face for each of the five weights.
    const Row rows[] = {
        {ThemeWeight::Regular, "Figtree-Regular", "Rubik-Regular"},
        {ThemeWeight::Medium, "Figtree-Medium", "Rubik-Medium"},
        {ThemeWeight::Semibold, "Figtree-SemiBold", "Rubik-SemiBold"},
        {ThemeWeight::Bold, "Figtree-Bold", "Rubik-SemiBold"},
        {ThemeWeight::Heavy, "Figtree-ExtraBold", "Rubik-SemiBold"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(int(r.weight));
        expectFont(AppTheme(ThemeKind::Funky).fontSpec(15, r.weight, TextStyle::Callout),
                   {r.funky, 15, TextStyle::Callout}, false);
        expectFont(AppTheme(ThemeKind::Minimal).fontSpec(15, r.weight, TextStyle::Callout),
                   {r.minimal, 15, TextStyle::Callout}, false);
    }
    // The hero font takes no weight: each look uses the face it gives for Heavy.
    expectFont(AppTheme(ThemeKind::Funky).heroFontSpec(64), {"Figtree-ExtraBold", 64, TextStyle::LargeTitle}, false);
    expectFont(AppTheme(ThemeKind::Minimal).heroFontSpec(64), {"Rubik-SemiBold", 64, TextStyle::LargeTitle}, false);
}

TEST(AppThemeFonts, NumberFontPerLookAndWeight)
{
    // The minimal column comes first here, the reverse of the table in the test above; mind the
    // order when copying rows.
    struct Row {
        ThemeWeight weight;
        const char *minimal;
        const char *funky;
    };
    // Minimal has two number faces, so five weights fold into two: Regular is lifted to Medium,
    // and Semibold and above give SemiBold.
    const Row rows[] = {
        {ThemeWeight::Regular, "JetBrainsMono-Medium", "Figtree-Regular"},
        {ThemeWeight::Medium, "JetBrainsMono-Medium", "Figtree-Medium"},
        {ThemeWeight::Semibold, "JetBrainsMono-SemiBold", "Figtree-SemiBold"},
        {ThemeWeight::Bold, "JetBrainsMono-SemiBold", "Figtree-Bold"},
        {ThemeWeight::Heavy, "JetBrainsMono-SemiBold", "Figtree-ExtraBold"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(int(r.weight));
        // Minimal shrinks numbers to 0.92 of the asked size, so 20 becomes 18.4, and needs no
        // tabular flag because JetBrains Mono is monospaced anyway. Funky keeps 20 and asks for
        // tabular digits instead.
        expectFont(AppTheme(ThemeKind::Minimal).monoSpec(20, r.weight), {r.minimal, 18.4, TextStyle::Body}, false);
        expectFont(AppTheme(ThemeKind::Funky).monoSpec(20, r.weight), {r.funky, 20, TextStyle::Body}, true);
    }
}

// The bundle's files really are the faces the names promise, and the tabular copies have
// equal-width digits where the originals do not.
TEST(BundleFonts, FacesResolveToTheirFamilyAndWeight)
{
    struct Row {
        const char *face;
        const char *family;
        int weight;
    };
    const Row rows[] = {
        {"Figtree-Regular", "Figtree", QFont::Normal},       {"Figtree-Medium", "Figtree", QFont::Medium},
        {"Figtree-SemiBold", "Figtree", QFont::DemiBold},    {"Figtree-Bold", "Figtree", QFont::Bold},
        {"Figtree-ExtraBold", "Figtree", QFont::ExtraBold},  {"Rubik-Regular", "Rubik", QFont::Normal},
        {"Rubik-Medium", "Rubik", QFont::Medium},            {"Rubik-SemiBold", "Rubik", QFont::DemiBold},
        {"JetBrainsMono-Medium", "JetBrains Mono", QFont::Medium},
        {"JetBrainsMono-SemiBold", "JetBrains Mono", QFont::DemiBold},
    };
    for (const Row &r : rows) {
        for (bool tabular : {false, true}) {
            const ThemeFont spec{QLatin1String(r.face), 15, TextStyle::Body, false, tabular};
            SCOPED_TRACE(spec.family().toStdString() + " " + r.face);
            // QFontInfo describes the font Qt really matched, whereas QFont would repeat the
            // request. A face that failed to load therefore shows up as a different family or
            // weight.
            const QFontInfo info(spec.toQFont());
            EXPECT_EQ(info.family(), spec.family());
            EXPECT_EQ(info.weight(), r.weight);
            // A prefix test fits both passes of the inner loop, since a tabular copy has a longer
            // family name, such as "Figtree Tabular" for "Figtree".
            EXPECT_TRUE(spec.family().startsWith(QLatin1String(r.family)));
        }
    }
}

TEST(BundleFonts, TabularCopiesHaveEqualDigits)
{
    // Uses each digit's advance as a map key, so the map's size is the number of distinct widths:
    // 1 means that the ten digits line up in columns.
    auto digitWidths = [](const ThemeFont &font) {
        const QFontMetricsF metrics(font.toQFont());
        std::map<double, int> widths;
        for (char16_t digit = u'0'; digit <= u'9'; ++digit)
            ++widths[metrics.horizontalAdvance(QChar(digit))];
        return widths.size();
    };
    // JetBrains Mono is left out because its digits are equally wide from the start, which would
    // fail the first expectation.
    for (const char *face : {"Figtree-Regular", "Figtree-ExtraBold", "Rubik-Medium", "Rubik-SemiBold"}) {
        SCOPED_TRACE(face);
        const ThemeFont proportional{QLatin1String(face), 20, TextStyle::Body, false, false};
        EXPECT_GT(digitWidths(proportional), 1u);
        EXPECT_EQ(digitWidths(proportional.withTabularDigits()), 1u);
    }
}

TEST(ThemeFont, SizesBecomeWholePixels)
{
    const QFont whole = AppTheme(ThemeKind::Minimal).font(15, ThemeWeight::Semibold);
    EXPECT_EQ(whole.pixelSize(), 15);
    // 15 * 0.92 = 13.8, which is rounded to the nearest pixel, not cut down to 13.
    const QFont fractional = AppTheme(ThemeKind::Minimal).mono(15, ThemeWeight::Semibold); // 13.8
    EXPECT_EQ(fractional.pixelSize(), 14);
    EXPECT_EQ(QFontInfo(fractional).family(), u"JetBrains Mono");
    // Plain rounding would turn 0.3 into 0, which QFont does not accept as a pixel size, so the
    // result is held at 1 or more.
    EXPECT_EQ(ThemeFont({"Figtree-Bold", 0.3, TextStyle::Body, false, false}).toQFont().pixelSize(), 1);
}

TEST(FontRegistry, RegistersEachFoundFileOnceAndSkipsMissingOnes)
{
    // Declared before the registry because the loading lambda keeps a reference to it.
    QStringList added;
    // The first function maps a name and extension to a path, or to nothing when the file is
    // missing. The second loads a path and returns an id, with -1 for failure as in QFontDatabase.
    FontRegistry registry(
        [](const QString &name, const QString &ext) -> std::optional<QString> {
            if (name == u"Rubik-Medium")
                return std::nullopt;
            return QStringLiteral("/bundle/%1.%2").arg(name, ext);
        },
        [&](const QString &path) {
            added << path;
            return path.contains(u"Figtree-Bold") ? -1 : int(added.size()); // one file fails
        });
    registry.registerAll();
    // The second call must add no path, neither for the loaded files nor for the one that failed.
    registry.registerAll();

    const QStringList faces{"Figtree-Regular", "Figtree-Medium", "Figtree-SemiBold", "Figtree-Bold",
                            "Figtree-ExtraBold", "Rubik-Regular", "Rubik-Medium", "Rubik-SemiBold",
                            "JetBrainsMono-Medium", "JetBrainsMono-SemiBold"};
    // Fixes the order of the first ten names; the tabular copies are looked up separately below.
    EXPECT_EQ(FontRegistry::fileNames().mid(0, 10), faces);
    QStringList expected;
    // Built from fileNames, so the order of loading is checked too. Figtree-Bold stays in the
    // list: its load fails, but its path was still handed to the loader once.
    for (const QString &name : FontRegistry::fileNames()) {
        if (name != u"Rubik-Medium")
            expected << QStringLiteral("/bundle/%1.ttf").arg(name);
    }
    EXPECT_EQ(added, expected); // once each, the failed one not retried
    EXPECT_TRUE(FontRegistry::fileNames().contains(u"FigtreeTabular-ExtraBold"));
    EXPECT_TRUE(FontRegistry::fileNames().contains(u"RubikTabular-SemiBold"));
}
