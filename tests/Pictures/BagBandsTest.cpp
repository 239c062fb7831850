/*
 * Checks how byte counts become the band levels, pouch size and captions of a drawn sack.
 * BagBands::of turns a BagFigures, ordered as total, free, can-free and other videos, into levels
 * that run downward from 50 to 186; the label methods then work from those levels. One test pins
 * exact conversions, the next feeds odd input and checks only the ordering and limits, and the
 * last two cover label placement and wording. The tests share nothing but the GB constant and can
 * run in any order.
 */
#include "FeltViews/BagBands.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kbl;

namespace {

// Decimal, not 2^30, so that 10 * GB reads as exactly "10.0 GB" in the label checks.
constexpr qint64 GB = 1'000'000'000;

} // namespace

TEST(BagBands, LevelsAndPouchScaleFromTheFigures)
{
    // The three levels are running lower edges, not heights: each band starts where the previous
    // one ends. The pouch scale is 0.82 plus the can-free share of the disk, with the share capped
    // at 0.18, so 10 of 500 GB gives 0.84.
    struct Case {
        const char *name;
        BagFigures figures;
        qreal free, canFree, other, pouchScale;
    };
    // The row that reaches the bottom shows the clamp: 90 % free is 122.4 units, giving 172.4, and
    // the pocket's 13.6 land on 186. The other videos' 6.8 units then have no room, so their level
    // stays at 186 too.
    const Case cases[] = {
        // 150/500 × 136 = 40.8; 10 GB is 2.72 units, so the pocket's 3; 40 GB is 10.88.
        {"typical disk", {500 * GB, 150 * GB, 10 * GB, 40 * GB}, 90.8, 93.8, 104.68, 0.84},
        {"all zero", {0, 0, 0, 0}, 50, 50, 50, 0.82},
        {"a tiny pocket is 3 units", {500 * GB, 0, 1, 0}, 50, 53, 53, 0.82},
        {"tiny other videos are 2 units", {500 * GB, 0, 0, 1}, 50, 50, 52, 0.82},
        {"can-free share of 18 % fills the pouch", {100 * GB, 0, 18 * GB, 0}, 50, 74.48, 74.48, 1},
        {"9 % makes it 0.91", {100 * GB, 0, 9 * GB, 0}, 50, 62.24, 62.24, 0.91},
        {"more than the disk still 1", {100 * GB, 0, 300 * GB, 0}, 50, 186, 186, 1},
        {"free and pocket reach the bottom", {100 * GB, 90 * GB, 10 * GB, 5 * GB}, 172.4, 186, 186, 0.92},
        {"negative counts are none", {100 * GB, -5, -GB, -GB}, 50, 50, 50, 0.82},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BagBands bands = BagBands::of(c.figures);
        // Sums such as 50 + 40.8 have no exact binary form, hence a tolerance instead of equality.
        EXPECT_NEAR(bands.freeLevel, c.free, 1e-9);
        EXPECT_NEAR(bands.canFreeLevel, c.canFree, 1e-9);
        EXPECT_NEAR(bands.otherLevel, c.other, 1e-9);
        EXPECT_NEAR(bands.pouchScale, c.pouchScale, 1e-9);
    }
}

// Free space beyond the total (or a total of 0) would put the free level below the sack and give
// the pocket and bands negative heights; a negative can-free amount would shrink the pouch
// through zero into a mirror image.
TEST(BagBands, DrawnLevelsNeverInvertAndThePouchNeverMirrors)
{
    // Covers free space above the total, a total of zero or below, and a negative can-free amount.
    // In the last row two qint64 maxima would overflow if they were added as integers.
    const BagFigures odd[] = {
        {100 * GB, 300 * GB, 10 * GB, 10 * GB},
        {0, 5, 0, 0},
        {0, 5 * GB, 1, 1},
        {-GB, GB, GB, GB},
        {100 * GB, 0, -1000 * GB, 0},
        {100 * GB, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max(), 0},
    };
    for (const BagFigures &figures : odd) {
        SCOPED_TRACE(testing::Message() << figures.totalBytes << " " << figures.freeBytes << " "
                                        << figures.canFreeBytes << " " << figures.otherVideoBytes);
        const BagBands bands = BagBands::of(figures);
        // These inequalities chain top, free, can-free, other and bottom, so no band can have a
        // negative height whatever the figures are.
        EXPECT_GE(bands.freeLevel, BagBands::top);
        EXPECT_LE(bands.freeLevel, bands.canFreeLevel);
        EXPECT_LE(bands.canFreeLevel, bands.otherLevel);
        EXPECT_LE(bands.otherLevel, BagBands::bottom);
        EXPECT_GE(bands.pocketRadius(), 0);
        EXPECT_GE(bands.pouchScale, 0.82);
        EXPECT_LE(bands.pouchScale, 1);
    }
    // Three times the disk's size in free space stops at the bottom edge, 50 + 136 = 186, and the
    // later levels collapse onto it.
    const BagBands over = BagBands::of({100 * GB, 300 * GB, 10 * GB, 10 * GB});
    EXPECT_EQ(over.freeLevel, 186);
    EXPECT_EQ(over.otherLevel, 186);
}

TEST(BagBands, LabelsShowFromTheirThresholds)
{
    // All zero: only "Everything else", centred at (50 + 180) / 2.
    const BagFigures empty{};
    const BagBands none = BagBands::of(empty);
    EXPECT_FALSE(none.showsPocketLabel());
    EXPECT_FALSE(none.showsOtherLabel(empty));
    EXPECT_TRUE(none.showsElseLabel());
    EXPECT_EQ(none.elseLabelY(), 115);
    EXPECT_EQ(none.pocketRadius(), 0);

    struct Case {
        qreal free, canFree, other;
        qint64 otherBytes;
        bool pocket, others, rest;
    };
    const Case cases[] = {
        {50, 68, 86, 1, true, true, true},         // 18 tall: both show
        {50, 67.9, 85.8, 1, false, false, true},   // just under 18
        {50, 68, 86, 0, true, false, true},        // other band without other videos
        {50, 100, 162, 5, true, true, true},       // 182 − 162 = 20: still room
        {50, 100, 162.1, 5, true, true, false},    // just under 20
        {172.4, 186, 186, 5, false, false, false}, // everything else is 4 units tall
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.canFree << " " << c.other << " " << c.otherBytes);
        // Levels are set by hand, bypassing of(), so that a band can sit exactly on a threshold.
        // The figures matter only for the other videos' label, which needs a nonzero byte count as
        // well as 18 units of height.
        BagBands bands;
        bands.freeLevel = c.free;
        bands.canFreeLevel = c.canFree;
        bands.otherLevel = c.other;
        const BagFigures figures{0, 0, 0, c.otherBytes};
        EXPECT_EQ(bands.showsPocketLabel(), c.pocket);
        EXPECT_EQ(bands.showsOtherLabel(figures), c.others);
        EXPECT_EQ(bands.showsElseLabel(), c.rest);
    }
    // The pocket label sits midway between its edges, (50 + 100) / 2 = 75. The other label sits
    // one unit below its band's middle, (100 + 140) / 2 + 1 = 121. A pocket this deep has a corner
    // radius of 7, against 0 for an empty one.
    BagBands deep;
    deep.freeLevel = 50;
    deep.canFreeLevel = 100;
    deep.otherLevel = 140;
    EXPECT_EQ(deep.pocketRadius(), 7);
    EXPECT_EQ(deep.pocketLabelY(), 75);
    EXPECT_EQ(deep.otherLabelY(), 121);
}

TEST(BagBands, SpokenLabelNamesCanFreeOtherAndFreeInThatOrder)
{
    // The spoken order differs from the field order: free space comes second in BagFigures but
    // last in the sentence.
    EXPECT_EQ(BagBands::spokenLabel({0, 0, 0, 0}), "Can free 0 MB. Other videos 0 MB. 0 MB free.");
    EXPECT_EQ(BagBands::spokenLabel({500 * GB, 150 * GB, 10 * GB, 40 * GB}),
              "Can free 10.0 GB. Other videos 40.0 GB. 150.0 GB free.");
    // Amounts under a gigabyte are spoken in whole megabytes, and 2.5 MB reads as 2, not 3. Larger
    // ones keep one decimal, so 1.23 GB becomes 1.2.
    EXPECT_EQ(BagBands::spokenLabel({500 * GB, 1'234'567'890, 2'500'000, 0}),
              "Can free 2 MB. Other videos 0 MB. 1.2 GB free.");
    EXPECT_EQ(BagBands::otherLabel(40 * GB), "Other videos 40.0 GB");
}
