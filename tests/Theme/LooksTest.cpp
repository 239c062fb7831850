/*
 * Pins down the names of the two looks, the colours they give to each role in light and dark, and
 * how the environment announces a change. AppTheme is used as a plain value made from a ThemeKind
 * and an Appearance, and its colours are compared with the Felt and Mini palettes instead of with
 * hex numbers. The last test drives a ThemeEnvironment through its AppearanceWatcher and counts
 * signals; the counts add up from step to step, so the order of its steps matters.
 */
#include "Theme/AppTheme.h"
#include "Theme/ThemeEnvironment.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <set>

using namespace kbl;

TEST(ThemeKind, RawValuesTitlesAndDecoding)
{
    EXPECT_EQ(rawValue(ThemeKind::Minimal), u"minimal");
    EXPECT_EQ(rawValue(ThemeKind::Funky), u"funky");
    EXPECT_EQ(title(ThemeKind::Minimal), u"Minimal");
    EXPECT_EQ(title(ThemeKind::Funky), u"Funky");
    EXPECT_EQ(allThemeKinds[0], ThemeKind::Minimal);
    EXPECT_EQ(allThemeKinds[1], ThemeKind::Funky);

    struct Row {
        const char16_t *text;
        std::optional<ThemeKind> kind;
    };
    // Decoding is exact: another case, a leading blank, an empty string or an unknown word gives
    // an empty optional rather than a default look.
    const Row rows[] = {{u"minimal", ThemeKind::Minimal}, {u"funky", ThemeKind::Funky}, {u"Minimal", {}},
                        {u"FUNKY", {}},  {u"", {}},  {u" funky", {}},  {u"other", {}}};
    for (const Row &r : rows)
        EXPECT_EQ(themeKindFromRawValue(r.text), r.kind) << QString::fromUtf16(r.text).toStdString();
}

TEST(AppTheme, FunkyIgnoresTheTint)
{
    for (Appearance appearance : {Appearance::Light, Appearance::Dark}) {
        const AppTheme funky(ThemeKind::Funky, appearance);
        for (Tint tint : allTints) {
            EXPECT_EQ(funky.bg(tint), Felt::oat.resolve(appearance));
            EXPECT_EQ(funky.hero(tint), Felt::cream.resolve(appearance));
            EXPECT_EQ(funky.soft(tint), Felt::oat2.resolve(appearance));
        }
    }
}

TEST(AppTheme, MinimalGivesEveryTintItsOwnLightBackgroundAndOneDark)
{
    // The sets drop duplicates, so their sizes count distinct colours. They hold QRgb because
    // std::set needs an ordering, which QColor does not have.
    std::set<QRgb> light;
    std::set<QRgb> dark;
    for (Tint tint : allTints) {
        light.insert(AppTheme(ThemeKind::Minimal, Appearance::Light).bg(tint).rgba());
        dark.insert(AppTheme(ThemeKind::Minimal, Appearance::Dark).bg(tint).rgba());
    }
    EXPECT_EQ(light.size(), 6u);
    EXPECT_EQ(dark.size(), 1u);
    // This also relies on the one-argument constructor being light, since two dark backgrounds
    // would be equal.
    EXPECT_NE(AppTheme(ThemeKind::Minimal).bg(Tint::Sheet), AppTheme(ThemeKind::Minimal).bg(Tint::Home));
}

TEST(AppTheme, ColourRolesPerLook)
{
    for (Appearance appearance : {Appearance::Light, Appearance::Dark}) {
        const AppTheme funky(ThemeKind::Funky, appearance);
        const AppTheme minimal(ThemeKind::Minimal, appearance);
        EXPECT_EQ(funky.ink(), Felt::ink.resolve(appearance));
        EXPECT_EQ(funky.muted(), Felt::ink2.resolve(appearance));
        // Funky has no accent colour of its own and reuses ink; Minimal must keep the two apart.
        EXPECT_EQ(funky.accent(), funky.ink());
        EXPECT_EQ(minimal.ink(), Mini::ink.resolve(appearance));
        EXPECT_EQ(minimal.muted(), Mini::muted.resolve(appearance));
        EXPECT_NE(minimal.accent(), minimal.ink());
        EXPECT_EQ(minimal.accent(), Mini::accent.resolve(appearance));

        // A hairline is a palette colour with reduced alpha: threadCoral at 0.85 for Funky, ink at
        // 0.13 for Minimal. QColor compares alpha exactly, so the expected colour is built with
        // setAlphaF as well.
        QColor coral = Felt::threadCoral.resolve(appearance);
        coral.setAlphaF(0.85f);
        EXPECT_EQ(funky.hairline(), coral);
        QColor ink = Mini::ink.resolve(appearance);
        ink.setAlphaF(0.13f);
        EXPECT_EQ(minimal.hairline(), ink);
    }
}

TEST(AppTheme, DefaultIsMinimalAndLight)
{
    const AppTheme theme;
    EXPECT_TRUE(theme.isMinimal());
    EXPECT_FALSE(theme.isFunky());
    EXPECT_FALSE(theme.isDark());
    EXPECT_EQ(theme, AppTheme(ThemeKind::Minimal, Appearance::Light));
    EXPECT_NE(theme, AppTheme(ThemeKind::Funky, Appearance::Light));
}

TEST(ThemeEnvironment, CurrentFollowsTheKindAndTheAppearance)
{
    // The environment is given a pointer to the watcher, so the watcher is declared first and
    // destroyed last.
    AppearanceWatcher watcher(AppearanceOverrides{});
    ThemeEnvironment environment(&watcher);
    QSignalSpy current(&environment, &ThemeEnvironment::currentChanged);
    QSignalSpy dark(&environment, &ThemeEnvironment::darkChanged);
    QSignalSpy reduce(&environment, &ThemeEnvironment::reduceMotionChanged);
    // Fatal on purpose: the counts and themes below make sense just from this starting point.
    ASSERT_EQ(environment.current(), AppTheme(ThemeKind::Minimal, Appearance::Light));

    environment.setKind(ThemeKind::Funky);
    environment.setKind(ThemeKind::Funky); // unchanged: no second notification
    EXPECT_EQ(current.count(), 1);
    EXPECT_EQ(environment.current(), AppTheme(ThemeKind::Funky, Appearance::Light));

    // The value 1 means that dark is preferred. One change sends both signals, so currentChanged
    // goes from 1 to 2 and darkChanged from 0 to 1.
    watcher.setPortalColorScheme(1u);
    EXPECT_EQ(current.count(), 2);
    EXPECT_EQ(dark.count(), 1);
    EXPECT_TRUE(environment.current().isDark());
    EXPECT_EQ(environment.current().ink(), Felt::ink.resolve(Appearance::Dark));

    // The meaning is inverted on the way: animations off becomes reduceMotion on.
    watcher.setPortalEnableAnimations(false);
    EXPECT_EQ(reduce.count(), 1);
    EXPECT_TRUE(environment.reduceMotion());

    // The environment is Funky and dark by now, yet make returns a Minimal light theme: it follows
    // its arguments, not the current state.
    EXPECT_EQ(environment.make(ThemeKind::Minimal, false), AppTheme(ThemeKind::Minimal, Appearance::Light));
    EXPECT_EQ(environment.kinds(), (QList<ThemeKind>{ThemeKind::Minimal, ThemeKind::Funky}));
}
