#include "AppModel/AppModelTypes.h"
#include "Components/AmountLayouts.h"
#include "Components/RollingNumber.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

// CTest runs these under en_GB and again under de_DE, whose C library writes "1,2": both runs
// expect the same texts and values.

namespace {

using kbl::HeroAmountLayout;
using kbl::StorageBarLayout;
using kbl::ThemeKind;
using kbl::ThemeWeight;

// Decimal units, typed as 64-bit so that products such as 500 * GB don't overflow an int.
constexpr qint64 GB = 1'000'000'000;
constexpr qint64 MB = 1'000'000;

} // namespace

TEST(HeroAmountLayout, NumberUnitDecimalsAndTargetOfTheSplit)
{
    struct Row {
        qint64 bytes;
        const char *number;
        const char *unit;
        int decimals;
        double target;
    };
    // Zero and negative amounts both read "0 MB", yet a single byte reads "1 KB", so something is
    // never shown as nothing. 999'499'999 rounds to 999 and stays in MB; one more byte would round
    // to 1000, which is written as 1.0 GB. The target is the rounded value, 1.2 and not 1.234, so
    // a count ends exactly on the text shown.
    const Row rows[] = {
        {0, "0", "MB", 0, 0},
        {-5, "0", "MB", 0, 0},
        {1'234'000'000, "1.2", "GB", 1, 1.2},
        {999'500'000, "1.0", "GB", 1, 1.0},   // rounds up into the next unit
        {999'499'999, "999", "MB", 0, 999},
        {950 * MB, "950", "MB", 0, 950},
        {1, "1", "KB", 0, 1},
        {123'456 * GB, "123456.0", "GB", 1, 123456},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.bytes);
        const HeroAmountLayout hero = HeroAmountLayout::make(row.bytes, 72, ThemeKind::Funky);
        EXPECT_EQ(hero.number(), QString::fromLatin1(row.number));
        EXPECT_EQ(hero.unit(), QString::fromLatin1(row.unit));
        EXPECT_EQ(hero.text(), QString::fromLatin1(row.number) + QLatin1Char(' ') + QLatin1String(row.unit));
        EXPECT_EQ(hero.decimals, row.decimals);
        EXPECT_DOUBLE_EQ(hero.target, row.target);
        // What the count settles on is written as the split writes it.
        EXPECT_EQ(kbl::RollingNumber::write(hero.target, hero.decimals), hero.number());
    }
}

TEST(HeroAmountLayout, SizesPerLook)
{
    const HeroAmountLayout funky = HeroAmountLayout::make(12 * MB, 72, ThemeKind::Funky);
    EXPECT_DOUBLE_EQ(funky.size, 72);
    EXPECT_DOUBLE_EQ(funky.spacing, 72 * 0.08);
    EXPECT_DOUBLE_EQ(funky.tracking, -72 * 0.033);
    EXPECT_DOUBLE_EQ(funky.unitSize, 72 * 0.4);
    EXPECT_EQ(funky.unitWeight, ThemeWeight::Heavy);
    EXPECT_DOUBLE_EQ(funky.underlineGap, 7.2);

    const HeroAmountLayout minimal = HeroAmountLayout::make(12 * MB, 72, ThemeKind::Minimal);
    // The minimal look first shrinks the size, 72 to 67.68, and the other measures are taken from
    // the shrunken size.
    const double s = 72 * 0.94;
    EXPECT_DOUBLE_EQ(minimal.size, s);
    EXPECT_DOUBLE_EQ(minimal.spacing, s * 0.09);
    EXPECT_DOUBLE_EQ(minimal.tracking, -s * 0.035);
    EXPECT_DOUBLE_EQ(minimal.unitSize, s * 0.38);
    EXPECT_EQ(minimal.unitWeight, ThemeWeight::Medium);
}

// max(60, (characters × 0.56 + 0.62) × size), the characters being the split's number's.
TEST(HeroAmountLayout, UnderlineWidth)
{
    struct Row {
        qint64 bytes;
        double size;
        double width;
    };
    // The decimal point counts as a full character: "1.2" is three, giving 2.3 × 72 = 165.6. At
    // size 20 a lone "0" would come to 23.6, so the minimum of 60 applies.
    const Row rows[] = {
        {12 * MB, 72, 125.28},            // "12"
        {1'234'000'000, 72, (3 * 0.56 + 0.62) * 72}, // "1.2"
        {0, 72, (1 * 0.56 + 0.62) * 72},  // "0"
        {0, 20, 60},                      // never below 60
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.bytes);
        const HeroAmountLayout hero = HeroAmountLayout::make(row.bytes, row.size, ThemeKind::Funky);
        EXPECT_NEAR(hero.underlineWidth, row.width, 1e-9);
    }
}

TEST(RollingNumber, WritesFixedPointWithoutTheLocale)
{
    struct Row {
        double value;
        int decimals;
        const char *text;
    };
    // 2.5 and -3.25 are exact in binary, so they are true ties and go to the even digit: "2" and
    // "-3.2". Large numbers get no grouping marks, missing decimals are filled with zeros, and a
    // NaN is written as zero with the decimals asked for.
    const Row rows[] = {
        {1.234, 1, "1.2"}, {0, 1, "0.0"}, {0, 0, "0"},          {950, 0, "950"},
        {949.6, 0, "950"}, {2.5, 0, "2"}, {1'000'000, 0, "1000000"}, {0.6, 2, "0.60"},
        {-3.25, 1, "-3.2"}, {std::numeric_limits<double>::quiet_NaN(), 1, "0.0"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(kbl::RollingNumber::write(row.value, row.decimals), QString::fromLatin1(row.text));
    }
}

// The worked example: a 500 GB device with 150 GB free and 40 GB of other videos.
TEST(StorageBarLayout, WorkedExample)
{
    const StorageBarLayout before = StorageBarLayout::make(500 * GB, 150 * GB, 0, 40 * GB);
    EXPECT_EQ(before.everythingElse(), 310 * GB);
    EXPECT_EQ(before.ranks, (std::array<int, 4>{3, 2, 0, 1}));
    const double delays[] = {0.15, 0.1, 0, 0.05};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(before.delayList()[i], delays[i], 1e-12);

    const StorageBarLayout after = StorageBarLayout::make(500 * GB, 150 * GB, 10 * GB, 40 * GB);
    EXPECT_EQ(after.everythingElse(), 300 * GB);
    EXPECT_EQ(after.ranks, (std::array<int, 4>{3, 2, 0, 1}));

    // 320 wide: 311 after the three gaps.
    const double widths[] = {311 * 0.02, 311 * 0.08, 311 * 0.6, 311 * 0.3};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(after.drawnWidths(320)[i], widths[i], 1e-9);
    }
    // Free and other videos keep their widths.
    EXPECT_EQ(before.fractions[1], after.fractions[1]);
    EXPECT_EQ(before.fractions[3], after.fractions[3]);

    EXPECT_EQ(after.freeText(), QStringLiteral("150.0 GB free"));
    EXPECT_EQ(after.otherText(), QStringLiteral("40.0 GB"));
    EXPECT_EQ(after.elseText(), QStringLiteral("300.0 GB"));
}

TEST(StorageBarLayout, SpokenLabelInOrderWithTheDeviceWord)
{
    const QString device = QStringLiteral("256 GB ") + kbl::PlatformCopy::desktop().deviceTitle;
    // 360.1 less 48, 5 and 2.1 leaves 305.0 GB. The 5 GB that can be freed are not spoken and show
    // only through this subtraction. The device text is used as given, so its "256 GB" need not
    // match the total.
    const StorageBarLayout bar = StorageBarLayout::make(360'100 * MB, 48 * GB, 5 * GB, 2'100 * MB);
    EXPECT_EQ(bar.spokenLabel(device),
              QStringLiteral("256 GB Computer. Other videos 2.1 GB, everything else 305.0 GB, 48.0 GB free."));
}

TEST(StorageBarLayout, EmptyAndTinyDevices)
{
    for (const qint64 total : {qint64(0), qint64(1)}) {
        SCOPED_TRACE(total);
        const StorageBarLayout bar = StorageBarLayout::make(total, 0, 0, 0);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(bar.fractions[i], total == 1 && i == 2 ? 1.0 : 0.0);
        }
        EXPECT_EQ(bar.freeText(), QStringLiteral("0 MB free"));
        EXPECT_EQ(bar.spokenLabel(QStringLiteral("Computer")),
                  total == 0 ? QStringLiteral("Computer. Other videos 0 MB, everything else 0 MB, 0 MB free.")
                             : QStringLiteral("Computer. Other videos 0 MB, everything else 1 KB, 0 MB free."));
    }
    // A segment of 1 byte is 6 wide, one of 0 bytes has no width; a bar of 9 or less leaves
    // only those minimums.
    const StorageBarLayout bar = StorageBarLayout::make(500 * GB, 0, 1, 0);
    EXPECT_EQ(bar.drawnWidths(320)[0], 6);
    EXPECT_EQ(bar.drawnWidths(320)[1], 0);
    EXPECT_NEAR(bar.drawnWidths(320)[2], 311 - 6, 1e-9);
    EXPECT_EQ(bar.drawnWidths(320)[3], 0);
    for (const qreal narrow : {9.0, 4.0})
        EXPECT_EQ(bar.drawnWidths(narrow), (StorageBarLayout::Widths{6, 0, 6, 0}));
    EXPECT_EQ(StorageBarLayout::available(4), 0);
}

// Amounts adding up to more than the device: everything else is 0 and the others share the bar
// in proportion, so no segment leaves it.
TEST(StorageBarLayout, OverfullAmountsStayInTheBar)
{
    const StorageBarLayout bar = StorageBarLayout::make(256 * GB, 120 * GB, 90 * GB, 80 * GB);
    EXPECT_EQ(bar.everythingElse(), 0);
    EXPECT_EQ(bar.elseText(), QStringLiteral("0 MB"));
    EXPECT_NE(bar.spokenLabel(QStringLiteral("x")).indexOf(QStringLiteral("everything else 0 MB,")), -1);
    double row = 3 * StorageBarLayout::gap;
    for (const qreal width : bar.drawnWidths(320))
        row += width;
    EXPECT_NEAR(row, 320, 1e-9);
    EXPECT_NEAR(bar.fractions[0], 90.0 / 290, 1e-12);

    // Near the 64-bit limits nothing wraps round.
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    const StorageBarLayout huge = StorageBarLayout::make(most, most, most, most);
    for (const qreal fraction : huge.fractions) {
        EXPECT_GE(fraction, 0);
        EXPECT_LE(fraction, 1);
    }
}

// Tiny segments are raised to 6 with the width taken from the others in proportion, so the row
// still ends at the bar's right edge; a segment that the taking brings below 6 is held at 6 too.
TEST(StorageBarLayout, MinimumsComeOutOfTheOtherSegments)
{
    struct Row {
        const char *name;
        qint64 total, free, canFree, other;
        qreal barWidth;
        StorageBarLayout::Widths widths;
    };
    const Row rows[] = {
        // 1 TB with 1 MB to free and 2 MB of other videos: both are 6, 12 come out of the rest.
        {"two tiny", 1000 * GB, 400 * GB, 1 * MB, 2 * MB, 309,
         {6, 6, 288.0 * (600 * GB - 3 * MB) / (1000 * GB - 3 * MB), 288.0 * (400 * GB) / (1000 * GB - 3 * MB)}},
        // Three tiny ones: the fourth gives up 18.
        {"three tiny", 1000 * GB, 1 * MB, 1 * MB, 1 * MB, 109, {6, 6, 82, 6}},
        // 5 of a 100-wide row: after the first is raised to 6 the second falls below 6 as well.
        {"held in turn", 100, 1, 5, 6, 109, {6, 6, 82, 6}},
        // Nothing to take from: the minimums are all that is left.
        {"all tiny in a narrow bar", 400, 100, 100, 100, 21, {6, 6, 6, 6}},
        {"empty", 0, 0, 0, 0, 309, {0, 0, 0, 0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const StorageBarLayout bar = StorageBarLayout::make(row.total, row.free, row.canFree, row.other);
        const StorageBarLayout::Widths widths = bar.drawnWidths(row.barWidth);
        qreal sum = 0;
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(widths[i], row.widths[i], 1e-6) << i;
            sum += widths[i];
        }
        if (row.total > 0 && 4 * StorageBarLayout::minimumWidth <= StorageBarLayout::available(row.barWidth)) {
            EXPECT_NEAR(sum + 9, row.barWidth, 1e-6);
        }
    }
}

// Largest first; equal amounts keep their order.
TEST(StorageBarLayout, Ranks)
{
    struct Row {
        qint64 total, free, canFree, other;
        std::array<int, 4> ranks;
    };
    // Ties follow segment order, not argument order: in the last row everything else and free are
    // both 50, and everything else gets rank 0. The two zeros then take 2 and 3 in the same way.
    const Row rows[] = {
        {0, 0, 0, 0, {0, 1, 2, 3}},
        {100, 10, 10, 10, {1, 2, 0, 3}},   // else 70
        {100, 25, 25, 25, {0, 1, 2, 3}},   // all 25
        {100, 0, 60, 40, {0, 1, 2, 3}},    // else 0, free 0
        {100, 50, 0, 0, {2, 3, 0, 1}},     // else 50 before free 50
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.total + row.free + row.canFree + row.other);
        EXPECT_EQ(StorageBarLayout::make(row.total, row.free, row.canFree, row.other).ranks, row.ranks);
    }
}
