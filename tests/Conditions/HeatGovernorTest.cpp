/*
 * Checks when a heat governor pauses work and when it lets it go on. Each update takes a thermal
 * state and a time in seconds, and the answer depends on earlier updates through two timers, one
 * for the current warm run and one for the current cool run. Time is passed in, so long waits cost
 * nothing, but readings must be fed in order to the same governor.
 */
#include "Conditions/HeatGovernor.h"

#include <gtest/gtest.h>
#include <vector>

using namespace kbl;

namespace {

using T = DeviceConditions::Thermal;

struct Reading {
    T::Value thermal;
    // Only differences between times count, so a sequence may start below zero.
    double at;
    bool paused; // the expected answer
};

} // namespace

TEST(HeatGovernor, ReadingSequences)
{
    // A fair run must last 60 s at the normal level, and a nominal reading ends it: warm again at
    // 31, it pauses at 91, not at 90. A pause ends after 120 s of nominal readings, and a fair one
    // in between restarts that count: cool again at 110, it ends at 230. Once paused, fair keeps
    // the pause at every level, even `late`, where fair alone would never start one.
    const struct {
        const char *what;
        HeatLevel::Value level;
        std::vector<Reading> readings;
    } cases[] = {
        {"normal holds for 60 s", HeatLevel::normal, {{T::fair, 0, false}, {T::fair, 59, false}, {T::fair, 60, true}}},
        {"normal: a nominal reading restarts the hold", HeatLevel::normal,
         {{T::fair, 0, false}, {T::nominal, 30, false}, {T::fair, 31, false}, {T::fair, 90, false}, {T::fair, 91, true}}},
        {"normal: serious on a cool machine pauses at once", HeatLevel::normal, {{T::nominal, 0, false}, {T::serious, 1, true}}},
        {"normal: critical pauses at once", HeatLevel::normal, {{T::critical, 0, true}}},
        {"late ignores fair", HeatLevel::late, {{T::fair, 0, false}, {T::fair, 1000, false}, {T::critical, 1001, true}}},
        {"late: serious pauses at once", HeatLevel::late, {{T::serious, 0, true}}},
        {"early: first fair reading pauses", HeatLevel::early, {{T::fair, 0, true}}},
        {"nominal never pauses", HeatLevel::early, {{T::nominal, 0, false}, {T::nominal, 500, false}}},
        {"cool-down restarts after a warm reading", HeatLevel::normal,
         {{T::serious, -10, true}, {T::nominal, 0, true}, {T::fair, 100, true}, {T::nominal, 110, true}, {T::nominal, 229, true},
          {T::nominal, 230, false}}},
        {"the end shows at the first update after the cool-down", HeatLevel::normal,
         {{T::critical, 0, true}, {T::nominal, 10, true}, {T::nominal, 500, false}}},
        {"after a heat pause the hold starts afresh", HeatLevel::normal,
         {{T::serious, 0, true}, {T::nominal, 1, true}, {T::nominal, 121, false}, {T::fair, 122, false}, {T::fair, 181, false},
          {T::fair, 182, true}}},
        {"early: paused, then fair keeps it", HeatLevel::early, {{T::serious, 0, true}, {T::fair, 1, true}, {T::fair, 1000, true}}},
        {"normal: paused, then fair keeps it", HeatLevel::normal, {{T::serious, 0, true}, {T::fair, 1, true}, {T::fair, 1000, true}}},
        {"late: paused, then fair keeps it", HeatLevel::late, {{T::serious, 0, true}, {T::fair, 1, true}, {T::fair, 1000, true}}},
    };
    for (const auto &c : cases) {
        // A new governor for each case, so no timer carries over.
        HeatGovernor governor(c.level);
        for (const auto &r : c.readings)
            EXPECT_EQ(governor.update(r.thermal, r.at), r.paused) << c.what << ", reading at " << r.at;
        EXPECT_EQ(governor.pausedForHeat, c.readings.back().paused) << c.what;
    }
}

TEST(HeatGovernor, TimersSurviveTheEngineRetuningIt)
{
    // The engine sets level and tuning before each update; the warm run already under way counts.
    HeatGovernor governor(HeatLevel::late);
    EXPECT_FALSE(governor.update(T::fair, 0));
    EXPECT_FALSE(governor.update(T::fair, 59));
    // At the `late` level the warm run is timed although it cannot cause a pause, so after the
    // switch to `normal` the reading at 60 completes the hold at once.
    EXPECT_EQ(governor.warmSince, 0.0);
    EXPECT_FALSE(governor.coolSince);
    governor.level = HeatLevel::normal;
    EXPECT_TRUE(governor.update(T::fair, 60));

    HeatGovernor quick(HeatLevel::normal);
    // Both durations can be set per governor: warm from 0 pauses at 5, and cool from 6 ends the
    // pause at 13.
    quick.holdSeconds = 5;
    quick.coolDownSeconds = 7;
    EXPECT_FALSE(quick.update(T::fair, 0));
    EXPECT_TRUE(quick.update(T::fair, 5));
    EXPECT_TRUE(quick.update(T::nominal, 6));
    EXPECT_EQ(quick.coolSince, 6.0);
    // The nominal reading clears the warm timer even while the pause goes on.
    EXPECT_FALSE(quick.warmSince);
    EXPECT_FALSE(quick.update(T::nominal, 13));
}

TEST(HeatGovernor, StartsCleanAtItsLevel)
{
    const HeatGovernor fresh(HeatLevel::early);
    EXPECT_EQ(fresh.level, HeatLevel::early);
    EXPECT_EQ(fresh.holdSeconds, 60);
    EXPECT_EQ(fresh.coolDownSeconds, 120);
    EXPECT_FALSE(fresh.warmSince || fresh.coolSince || fresh.pausedForHeat);

    HeatGovernor used = fresh;
    // Nominal readings start the cool timer even when nothing is paused.
    used.update(T::nominal, 3);
    EXPECT_NE(used, fresh); // the cool run is part of its state
}
