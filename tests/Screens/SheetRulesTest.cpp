/*
 * Checks the arithmetic and wording of a sheet that can be dragged down to close. The functions
 * take plain numbers and keep no state, so each table row stands alone. A movement first has to
 * count as a drag, then gives the sheet its offset, and at release decides whether the sheet
 * closes. Odd input such as NaN must leave the sheet where it is.
 */
#include "Screens/SheetRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kbl::sheet {
namespace {

// Upward and non-finite movements give 0, while a downward one is passed on unchanged with no
// upper limit.
TEST(SheetRules, TheSheetFollowsOnlyDownwardDrags)
{
    const struct {
        qreal translation;
        qreal offset;
    } cases[] = {
        {0, 0},
        {0.5, 0.5},
        {42, 42},
        {-0.5, 0},
        {-300, 0},
        {5000, 5000},
        {std::nan(""), 0},
        {-std::numeric_limits<qreal>::infinity(), 0},
        {std::numeric_limits<qreal>::infinity(), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.translation);
        EXPECT_EQ(dragOffset(c.translation), c.offset);
    }
}

// The threshold is 110 and is itself excluded. Infinity doesn't close the sheet either, although
// it is greater.
TEST(SheetRules, OnlyAReleasePastTheThresholdCloses)
{
    const struct {
        qreal translation;
        bool closes;
    } cases[] = {
        {0, false},
        {-200, false},
        {109.9, false},
        {110, false},
        {110.5, true},
        {111, true},
        {std::nan(""), false},
        {std::numeric_limits<qreal>::infinity(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.translation);
        EXPECT_EQ(closesAt(c.translation), c.closes);
    }
}

// The straight-line distance counts, not either axis alone: (6, 8) gives the root of 36 + 64,
// exactly 10, and starts a drag. NaN on one axis rules it out even when the other is 20.
TEST(SheetRules, ADragStartsAtTenPointsInAnyDirection)
{
    const struct {
        qreal dx, dy;
        bool drag;
    } cases[] = {
        {0, 0, false},
        {0, 9.9, false},
        {6, 7.9, false}, // 9.9 points away
        {0, 10, true},
        {0, -10, true},
        {6, 8, true},
        {-10, 0, true},
        {std::nan(""), 20, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        EXPECT_EQ(isDrag(c.dx, c.dy), c.drag);
    }
}

// A negative difference becomes 0. The largest value minus -1 doesn't fit in 64 bits, so the
// result stops at the maximum.
TEST(SheetRules, ShrinkingFreesMoreOrNothing)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    const struct {
        qint64 with, without, more;
    } cases[] = {
        {900'000'000, 600'000'000, 300'000'000},
        {600'000'000, 600'000'000, 0},
        {500'000'000, 600'000'000, 0}, // shrinking would free less
        {0, 0, 0},
        {0, 1, 0},
        {max, -1, max}, // never wraps round
        {max, 0, max},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.with << " - " << c.without);
        EXPECT_EQ(moreFreed(c.with, c.without), c.more);
    }
}

// Only 1 takes the singular, and counts have no digit grouping. 2,500,000 bytes shows as 2 MB, not
// 3.
TEST(SheetRules, Texts)
{
    EXPECT_EQ(convertTitle(1), QStringLiteral("Convert 1 video"));
    EXPECT_EQ(convertTitle(0), QStringLiteral("Convert 0 videos"));
    EXPECT_EQ(convertTitle(2), QStringLiteral("Convert 2 videos"));
    EXPECT_EQ(convertTitle(12345), QStringLiteral("Convert 12345 videos"));
    EXPECT_EQ(freesAbout(1'234'000'000), QStringLiteral("frees about 1.2 GB"));
    EXPECT_EQ(freesAbout(0), QStringLiteral("frees about 0 MB"));
    EXPECT_EQ(freesAboutMore(350'000'000), QStringLiteral("Frees about 350 MB more"));
    EXPECT_EQ(startTitle(2'500'000), QStringLiteral("Start \u00B7 frees about 2 MB"));
}

} // namespace
} // namespace kbl::sheet
