/*
 * Feeds counts, progress values and widths to the size calculations of two bars and compares the
 * numbers that come back, with no window or QML. Counts and progress out of range are held to the
 * bar rather than rejected.
 */
#include "Components/BatchBarLayout.h"

#include <gtest/gtest.h>

#include <cmath>

using kbl::BatchBarLayout;

TEST(BatchBarLayout, PillsFromTheirSharesOfTheWidth)
{
    struct Row {
        const char *name;
        int total, done, kept;
        qreal width;
        bool hasConverted, hasKept;
        qreal converted, keptWidth, rest, restOpacity;
    };
    // Converted is done minus kept, and a pill is its share of the width less a gap of 3. For 12,
    // 5, 2 on 300: 75 - 3 = 72 converted, 50 - 3 = 47 kept, and 300 - 75 - 50 = 175 rest. One of a
    // hundred would come to 0, so it is raised to 13.
    const Row rows[] = {
        {"empty batch", 0, 0, 0, 300, false, false, 0, 0, 300, 1},
        {"negative total", -3, 0, 0, 300, false, false, 0, 0, 300, 1},
        {"one of a hundred", 100, 1, 0, 300, true, false, 13, 0, 284, 1},
        {"some kept", 12, 5, 2, 300, true, true, 72, 47, 175, 1},
        {"every finished one kept", 12, 3, 3, 300, false, true, 0, 72, 225, 1},
        {"all done", 12, 12, 4, 300, true, true, 197, 97, 0, 0},
        {"kept above done", 12, 2, 5, 300, false, true, 0, 122, 175, 1},
        {"done above total", 12, 20, 0, 300, true, false, 297, 0, 0, 0},
        {"negative counts", 12, -4, -1, 300, false, false, 0, 0, 300, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const BatchBarLayout bar = BatchBarLayout::of(row.total, row.done, row.kept, row.width);
        EXPECT_TRUE(bar.drawable);
        EXPECT_EQ(bar.hasConverted, row.hasConverted);
        EXPECT_EQ(bar.hasKept, row.hasKept);
        EXPECT_DOUBLE_EQ(bar.convertedWidth, row.converted);
        EXPECT_DOUBLE_EQ(bar.keptWidth, row.keptWidth);
        EXPECT_DOUBLE_EQ(bar.restWidth, row.rest);
        EXPECT_EQ(bar.restOpacity, row.restOpacity);
    }
}

// The 13-point minimums never push the bar past its width; with no room for them it draws nothing.
TEST(BatchBarLayout, NeverWiderThanItsWidth)
{
    // By share the pills would be 291 and 0; raising kept to 13 leaves converted 300 - 6 - 13 =
    // 281.
    const BatchBarLayout tight = BatchBarLayout::of(100, 99, 1, 300);
    EXPECT_DOUBLE_EQ(tight.keptWidth, 13);
    EXPECT_DOUBLE_EQ(tight.convertedWidth + 3 + tight.keptWidth + 3 + tight.restWidth, 300);
    EXPECT_DOUBLE_EQ(tight.restWidth, 0);
    for (const qreal width : {31.0, 10.0, 0.0, -5.0, std::nan("")}) {
        SCOPED_TRACE(width);
        EXPECT_FALSE(BatchBarLayout::of(100, 2, 1, width).drawable);
    }
    // Two pills need 13 + 3 + 13 + 3 = 32. With no pills there is no minimum to meet, so even 10
    // is drawable.
    EXPECT_TRUE(BatchBarLayout::of(100, 2, 1, 32).drawable);
    EXPECT_TRUE(BatchBarLayout::of(100, 0, 0, 10).drawable);
}

TEST(ThinBar, FillHeldToTheBarAndNeverBelowItsDot)
{
    struct Row {
        qreal progress, width, fill;
    };
    // The fill is at least 8, also for NaN, but a bar of 7 has no room for that and gets 0.
    for (const Row row : {Row{0.5, 300, 150}, Row{0, 300, 8}, Row{-1, 300, 8}, Row{std::nan(""), 300, 8},
                          Row{1.5, 300, 300}, Row{INFINITY, 300, 300}, Row{0.5, 7, 0}}) {
        SCOPED_TRACE(testing::Message() << row.progress << " on " << row.width);
        EXPECT_DOUBLE_EQ(kbl::ThinBar::fillWidth(row.progress, row.width), row.fill);
    }
}
