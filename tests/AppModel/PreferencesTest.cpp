// The stored choices on their own: what one session stores, the next one reads, and every
// assignment is stored while only a change notifies.

#include "AppModel/Preferences.h"
#include "Settings/SettingsStore.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kbl;

TEST(Preferences, WhatOneSessionChoseIsWhatTheNextReads)
{
    settings::MemorySettings store;
    ConversionSettings chosen = ConversionSettings::defaults();
    chosen.quality = Quality::smallest;
    chosen.originals = OriginalsChoice::deleteAfterCheck;
    {
        // The block destroys the first session before the next is built, so the two share nothing
        // but the store.
        Preferences first(&store);
        first.setTheme(ThemeKind::Funky);
        first.setLimitBytes(20'000'000);
        first.setDefaults(chosen);
    }
    const Preferences next(&store);
    EXPECT_EQ(next.theme(), ThemeKind::Funky);
    EXPECT_EQ(next.limitBytes(), 20'000'000);
    EXPECT_EQ(next.defaults(), chosen);

    // Reading writes nothing.
    const int writes = store.writes();
    // Taken after `next` was built over the filled store, so an equal count afterwards shows that
    // constructing `again` wrote nothing.
    const Preferences again(&store);
    EXPECT_EQ(store.writes(), writes);
}

TEST(Preferences, EveryAssignmentIsStoredAndOnlyAChangeNotifies)
{
    ConversionSettings gentle = ConversionSettings::defaults();
    gentle.speed = SpeedMode::gentle;
    // `same` assigns the value a new Preferences already holds and `other` a different one.
    // `changed` is the signal belonging to the entry stored under `key`.
    struct Case {
        const char *key;
        void (Preferences::*changed)();
        std::function<void(Preferences &)> same;
        std::function<void(Preferences &)> other;
    };
    const std::vector<Case> cases{
        {"theme", &Preferences::themeChanged, [](Preferences &p) { p.setTheme(ThemeKind::Minimal); },
         [](Preferences &p) { p.setTheme(ThemeKind::Funky); }},
        {"limitBytes", &Preferences::limitBytesChanged, [](Preferences &p) { p.setLimitBytes(Preferences::defaultLimit); },
         [](Preferences &p) { p.setLimitBytes(500'000'000); }},
        {"defaults", &Preferences::defaultsChanged, [](Preferences &p) { p.setDefaults(ConversionSettings::defaults()); },
         [&](Preferences &p) { p.setDefaults(gentle); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        // Each case gets its own empty store, so the entry found after `same` can only come from
        // that assignment, although nothing changed and no signal was sent.
        settings::MemorySettings store;
        Preferences preferences(&store);
        QSignalSpy spy(&preferences, c.changed);
        c.same(preferences);
        EXPECT_TRUE(store.value(QString::fromLatin1(c.key)));
        EXPECT_EQ(spy.count(), 0);
        // Taking the entry out behind the object's back keeps the last check from passing on what
        // `same` stored: the entry is there again only if an assignment of `other` wrote it.
        store.remove(QString::fromLatin1(c.key));
        c.other(preferences);
        EXPECT_EQ(spy.count(), 1);
        // The value is now the current one, so the count must stay at 1.
        c.other(preferences);
        EXPECT_EQ(spy.count(), 1);
        EXPECT_TRUE(store.value(QString::fromLatin1(c.key)));
    }
}
