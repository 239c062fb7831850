// The home column's rules: the disk's nominal size, the suggested smaller limit, the low-space
// test and the counted sentences.

#include "../AppModel/ModelRig.h"
#include "Screens/HomeRules.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kbl;

namespace {

constexpr qint64 MB = 1'000'000;
constexpr qint64 GB = 1'000'000'000;

} // namespace

TEST(HomeStorageTotal, TheUsualSizesWithinTheirBandsElseThePlainAmount)
{
    // A nominal size N covers totals from 0.75 × N to 1.02 × N, both ends included. For 32 GB that
    // is 24 GB to 32.64 GB. For 1 TB it ends at 1'020 GB, so 1'021 GB falls in the gap before
    // 1'500 GB, where 2 TB begins. Outside the bands the amount is rounded to one decimal, which
    // is why one byte under 24 GB still reads 24.0 GB. Zero and negative totals read 0 MB.
    const struct {
        qint64 total;
        const char *shown;
    } rows[] = {
        {500 * GB, "512 GB"},
        {245'100 * MB, "256 GB"},
        {24 * GB, "32 GB"},          // the lower bound itself
        {24 * GB - 1, "24.0 GB"},
        {32'640 * MB, "32 GB"},      // the upper bound itself
        {32'640 * MB + 1, "32.6 GB"}, // past it, and not yet 0.75 × 64
        {48 * GB, "64 GB"},
        {130'560 * MB, "128 GB"},
        {994'700 * MB, "1 TB"},
        {1'021 * GB, "1021.0 GB"},   // between the 1 TB and the 2 TB bands
        {1'500 * GB, "2 TB"},
        {4'080 * GB, "4 TB"},
        {8'160 * GB, "8 TB"},
        {700 * GB, "700.0 GB"},
        {16 * GB, "16.0 GB"},
        {0, "0 MB"},
        {-5, "0 MB"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.total);
        EXPECT_EQ(Home::storageTotal(row.total), QString::fromUtf8(row.shown));
    }
}

TEST(HomeSuggestion, TheLargestChipBelowTheLimitElseTheLargestCustomSize)
{
    // The rows show chips at 50, 200 and 500 MB and 1 GB. The suggestion is strictly below the
    // limit: 50 MB gives 30 MB, and one byte more gives 50 MB. When no chip is lower, the custom
    // sizes take over; at 10 MB, zero or a negative limit nothing is left to suggest.
    const struct {
        qint64 limit;
        std::optional<qint64> suggested;
    } rows[] = {
        {200 * MB, 50 * MB},
        {50 * MB, 30 * MB},   // no chip below: the custom sizes
        {20 * MB, 10 * MB},
        {10 * MB, std::nullopt},
        {5 * GB, 1 * GB},
        {75 * MB, 50 * MB},   // a limit from the launch option
        {1 * GB, 500 * MB},
        {300 * MB, 200 * MB},
        {50 * MB + 1, 50 * MB},
        {0, std::nullopt},
        {-1, std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.limit);
        EXPECT_EQ(Home::suggestedLimit(row.limit), row.suggested);
    }
    EXPECT_EQ(Home::suggestionTitle(*Home::suggestedLimit(200 * MB)), QStringLiteral("Try 50 MB."));
}

TEST(HomeLowSpace, FreeSpaceBelowTheBatchMarginOfTheWholeJob)
{
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    // The threshold is 1.15 times the need plus 300 MB, the same sum as in the queue planner's
    // tests, and the free space must be strictly below it. A need of zero gives no warning even
    // with 1 byte free, and free space of zero or less counts as unknown.
    const struct {
        const char *name;
        qint64 need;
        qint64 free;
        bool shown;
    } rows[] = {
        {"a byte below 1.45 GB", GB, 1'450 * MB - 1, true},
        {"exactly 1.45 GB", GB, 1'450 * MB, false},
        // 10^8 × 1.15 comes out just below 1.15 × 10^8 and is cut: the threshold is 415 MB − 1.
        {"two bytes below 415 MB", 100 * MB, 415 * MB - 2, true},
        {"one byte below 415 MB", 100 * MB, 415 * MB - 1, false},
        {"nothing to convert", 0, 1, false},
        {"free space unknown", GB, 0, false},
        {"negative free space", GB, -1, false},
        {"a need too large to scale", largest, largest - 1, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Home::isSpaceShort(row.need, row.free), row.shown);
    }
    EXPECT_EQ(Home::lowSpaceThreshold(100 * MB), 415 * MB - 1);
    // 1.15 times the largest qint64 does not fit the type, so the threshold stops at the maximum,
    // and one byte less free space is still short.
    EXPECT_EQ(Home::lowSpaceThreshold(largest), largest);
}

// The need is the model's estimate of each video worth converting: a measured sample counts.
TEST(HomeLowSpace, TheNeedSumsTheEstimatesAtTheDefaults)
{
    const VideoItem sampled = kbl::testing::video(QStringLiteral("a.mov"), 900 * MB);
    const VideoItem planned = kbl::testing::video(QStringLiteral("b.mov"), 800 * MB);
    const ConversionSettings defaults = ConversionSettings::defaults();
    // The sample is looked up by the video's key and then by quality. For a.mov it replaces the
    // planned size, so 123 MB goes into the sum whatever its 900 MB would have given; b.mov has no
    // sample and falls back to plannedSize().
    const Estimator estimator(defaults, Samples{{sampled.ref.key(), {{defaults.quality, 123 * MB}}}});
    ScanSummary summary;
    summary.worth = {sampled, planned};
    EXPECT_EQ(Home::workNeed(summary, estimator), 123 * MB + Estimator::plannedSize(planned, defaults));
    EXPECT_EQ(Home::workNeed(ScanSummary(), estimator), 0);
}

TEST(HomeTexts, CountsTakeTheirNounAndVerb)
{
    // These amounts drop a zero decimal: 1'000 MB reads 1 GB and 1'500 MB reads 1.5 GB.
    // storageLine() shows the nominal size for the total, 512 GB for 500 GB, but the plain amount
    // for the free space. customChipTitle() keeps "Custom" for a size that has its own chip, such
    // as 200 MB or 1 GB, and shows the size otherwise.
    const struct {
        QString shown;
        const char *expected;
    } rows[] = {
        {Home::reviewTitle(1), "Review 1 video"},
        {Home::reviewTitle(2), "Review 2 videos"},
        {Home::reviewTitle(0), "Review 0 videos"},
        {Home::convertAllTitle(1), "Convert all 1"},
        {Home::fromLine(1, GB), "from 1 video over 1 GB"},
        {Home::fromLine(2, GB), "from 2 videos over 1 GB"},
        {Home::fromLine(3, 1'500 * MB), "from 3 videos over 1.5 GB"},
        {Home::nothingLine(200 * MB), "Nothing over 200 MB worth converting."},
        {Home::compactNote(1, 200 * MB), "1 more video over 200 MB is already compact. Leaving them alone."},
        {Home::compactNote(2, 200 * MB), "2 more videos over 200 MB are already compact. Leaving them alone."},
        {Home::compactNote(3, 75 * MB), "3 more videos over 75 MB are already compact. Leaving them alone."},
        {Home::scanningLabel(1), "1 videos found so far"},
        {Home::limitedAccessLine(12), "Seeing 12 of your videos \u00B7"},
        {Home::lowSpaceLine(1'200 * MB), "Only 1.2 GB free. Converting in small rounds."},
        {Home::storageLine(500 * GB, QStringLiteral("computer"), 23'400 * MB), "512 GB computer \u00B7 23.4 GB free"},
        {Home::customChipTitle(200 * MB), "Custom"},
        {Home::customChipTitle(1 * GB), "Custom"},
        {Home::customChipTitle(300 * MB), "300 MB"},
        {Home::customChipTitle(2 * GB), "2 GB"},
        {Home::customChipTitle(75 * MB), "75 MB"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(row.shown, QString::fromUtf8(row.expected));
}

// "Convert all" takes the videos worth converting that are not in the cloud only, in order.
TEST(HomeConvertible, CloudOnlyVideosAreLeftOut)
{
    const auto video = [](const char *name, bool cloudOnly) {
        VideoItem item = kbl::testing::photo(QString::fromLatin1(name), 900 * MB);
        item.isCloudOnly = cloudOnly;
        return item;
    };
    // The mixed row lists c before b, so returning sorted keys instead of keeping the order of
    // worth would fail.
    const struct {
        const char *name;
        QList<VideoItem> worth;
        QStringList keys;
    } rows[] = {
        {"one local", {video("a", false)}, {SourceRef::photos(QStringLiteral("a")).key()}},
        {"all in the cloud", {video("a", true), video("b", true), video("c", true)}, {}},
        {"mixed",
         {video("c", false), video("a", true), video("b", false)},
         {SourceRef::photos(QStringLiteral("c")).key(), SourceRef::photos(QStringLiteral("b")).key()}},
    };
    const HomeRules rules;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ScanSummary summary;
        summary.worth = row.worth;
        EXPECT_EQ(rules.convertibleKeys(SummaryValue(summary)), row.keys);
    }
}
