/*
 * Pins the arithmetic of BitratePlanner and ScanSummary with exact numbers. The results build on
 * one another: the output size feeds the target bit rate, which together with audio and duration
 * gives the estimated bytes, and from these follow the saving, the verdict of being worth it and
 * the totals of a scan. The helpers settings, facts and item fill in ordinary values so that a row
 * varies just what it is about. Rows with NaN, infinity or the limits of qint64 hold the code to
 * clamping instead of overflowing.
 */
#include "Bitrate/BitratePlanner.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace kbl;

namespace {

ConversionSettings settings(Quality::Value q = Quality::looksTheSame, bool shrink = false)
{
    ConversionSettings s = ConversionSettings::defaults();
    s.quality = q;
    s.shrink4K = shrink;
    return s;
}

VideoFacts facts(qint64 w, qint64 h, double fps, double videoBitrate, double audioBitrate = 0, double duration = 60,
                 qint64 fileBytes = 0, bool tenBit = false, bool hdr = false)
{
    return VideoFacts{w, h, 0, fps, duration, QStringLiteral("avc1"), videoBitrate, audioBitrate, 1, tenBit, hdr, fileBytes};
}

// The facts describe a 1080p minute at 30 frames with 128,000 bit/s of audio, whatever the file
// size. Size and estimate can therefore be varied apart. The name also becomes the id, with
// "file:" in front.
VideoItem item(const QString &name, qint64 fileBytes, double videoBitrate = 20'000'000)
{
    return VideoItem{SourceRef::file(name), name, name, std::nullopt, VideoOrigin::other,
                     facts(1920, 1080, 30, videoBitrate, 128'000, 60, fileBytes), false, false, false};
}

} // namespace

TEST(BitratePlanner, OutputSize)
{
    // Shrinking brings the shorter side to 1080 and the other to the nearest even number. 2000 ×
    // 1080 / 1081 = 1998.15 gives 1998, and 3842 / 2 = 1921 lies between two even numbers and goes
    // up to 1922. Sizes whose shorter side is 1080 or less stay as they are, 0 × 0 included.
    const struct { qint64 w, h; bool shrink; qint64 ow, oh; } cases[] = {
        {3840, 2160, true, 1920, 1080}, {2160, 3840, true, 1080, 1920}, {4096, 2160, true, 2048, 1080},
        {1920, 1440, true, 1440, 1080}, {2000, 1081, true, 1998, 1080}, {3842, 2160, true, 1922, 1080},
        {1080, 1080, true, 1080, 1080}, {1920, 1080, true, 1920, 1080}, {1081, 1081, true, 1080, 1080},
        {3840, 2160, false, 3840, 2160}, {0, 0, true, 0, 0}, {100000, 1081, true, 99908, 1080},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BitratePlanner::outputSize(c.w, c.h, c.shrink), (OutputSize{c.ow, c.oh})) << c.w << "x" << c.h;
}

TEST(BitratePlanner, TargetBitrate)
{
    // 1920 × 1080 × 30 × 0.085 = 5,287,680; the other two qualities work out at 0.06 and 0.042 per
    // pixel. A known source rate caps the result at 0.92 of itself, so 4,000,000 gives 3,680,000,
    // while a source of 0 sets no cap. Rates of 60.3 and 60.5 count as 60 frames, those from 61 up
    // as 75, and those below 1 or NaN as 1.
    const struct { qint64 w, h; double fps; Quality::Value q; bool tenBit; double source; double expected; } cases[] = {
        {1920, 1080, 30, Quality::looksTheSame, false, 20e6, 5'287'680},
        {1920, 1080, 30, Quality::smaller, false, 20e6, 3'732'480},
        {1920, 1080, 30, Quality::smallest, false, 20e6, 2'612'736},
        {1920, 1080, 29.97, Quality::looksTheSame, false, 20e6, 5'282'392},
        {1920, 1080, 30, Quality::looksTheSame, false, 4e6, 3'680'000},
        {1920, 1080, 30, Quality::smaller, false, 4e6, 3'680'000},
        {1920, 1080, 30, Quality::smallest, false, 4e6, 2'612'736},
        {1920, 1080, 30, Quality::looksTheSame, false, 0, 5'287'680},
        {1920, 1080, 120, Quality::looksTheSame, false, 0, 13'219'200},
        {1920, 1080, 60.5, Quality::looksTheSame, false, 0, 10'575'360},
        {1920, 1080, 60.3, Quality::looksTheSame, false, 0, 10'575'360},
        {1920, 1080, 61, Quality::looksTheSame, false, 0, 13'219'200},
        {1920, 1080, 0.5, Quality::looksTheSame, false, 0, 176'256},
        {1920, 1080, 1, Quality::looksTheSame, false, 0, 176'256},
        {3840, 2160, 30, Quality::looksTheSame, false, 50e6, 14'955'818},
        {3840, 2160, 60, Quality::looksTheSame, true, 50e6, 34'398'380},
        {0, 0, 30, Quality::looksTheSame, false, 0, 97},
        {-10, 10, 30, Quality::looksTheSame, false, 0, 97},
        {1920, 1080, NAN, Quality::looksTheSame, false, 0, 176'256},
        {1920, 1080, INFINITY, Quality::looksTheSame, false, 0, 13'219'200},
    };
    // Pixel counts away from 1080p scale by the fourth root of the ratio. Four times the pixels
    // give 21,150,720 × 0.7071 = 14,955,818, and ten bits at 60 frames double that and add 15
    // percent. An area of zero or less counts as one pixel: 2.55 × 37.95 rounds to 97.
    for (const auto &c : cases)
        EXPECT_EQ(BitratePlanner::targetBitrate(c.w, c.h, c.fps, c.q, c.tenBit, c.source), c.expected)
            << c.w << "x" << c.h << "@" << c.fps << " q" << int(c.q);

    // Through the facts: shrinking applies first, HDR or 10-bit raise the rate.
    EXPECT_EQ(BitratePlanner::targetBitrate(facts(3840, 2160, 30, 50e6), settings(Quality::looksTheSame, true)), 5'287'680);
    // The last two arguments of facts are ten-bit and HDR. Either one alone must give the raised
    // rate of the table.
    EXPECT_EQ(BitratePlanner::targetBitrate(facts(3840, 2160, 60, 50e6, 0, 1, 0, false, true), settings()), 34'398'380);
    EXPECT_EQ(BitratePlanner::targetBitrate(facts(3840, 2160, 60, 50e6, 0, 1, 0, true, false), settings()), 34'398'380);
}

TEST(BitratePlanner, EstimateSavingAndWorth)
{
    const VideoFacts f = facts(1920, 1080, 30, 20e6, 128'000, 60, 160'000'000);
    // (5,287,680 + 128,000) × 60 / 8 = 40,617,600 bytes, and one percent on top makes 41,023,776.
    // Of 160,000,000 that leaves a saving of 0.7436.
    EXPECT_EQ(BitratePlanner::estimatedBytes(f, settings()), 41'023'776);
    EXPECT_NEAR(BitratePlanner::saving(f, settings()), 0.7436, 1e-4);
    EXPECT_TRUE(BitratePlanner::isWorthConverting(f, settings()));

    // An estimate of exactly three quarters of the size saves exactly a quarter: worth it.
    VideoFacts threeQuarters = f;
    threeQuarters.fileBytes = 41'023'776 * 4 / 3; // 54'698'368, so the estimate is exactly 0.75 of it
    // Confirms in whole numbers that the ratio is exact, so the next checks really stand on the
    // limit and not just near it.
    ASSERT_EQ(BitratePlanner::estimatedBytes(threeQuarters, settings()) * 4, threeQuarters.fileBytes * 3);
    EXPECT_EQ(BitratePlanner::saving(threeQuarters, settings()), 0.25);
    EXPECT_TRUE(BitratePlanner::isWorthConverting(threeQuarters, settings()));
    // One byte less in the source puts the saving just under a quarter, which is no longer worth
    // it.
    threeQuarters.fileBytes -= 1;
    EXPECT_FALSE(BitratePlanner::isWorthConverting(threeQuarters, settings()));

    VideoFacts empty = f;
    // An unknown size counts as no saving, so the division by the file size must not take place.
    empty.fileBytes = 0;
    EXPECT_EQ(BitratePlanner::saving(empty, settings()), 0);
    EXPECT_FALSE(BitratePlanner::isWorthConverting(empty, settings()));

    // Nonsense facts clamp instead of invoking undefined behaviour.
    VideoFacts absurd = f;
    absurd.duration = INFINITY;
    EXPECT_EQ(BitratePlanner::estimatedBytes(absurd, settings()), std::numeric_limits<qint64>::max());
    absurd.duration = NAN;
    EXPECT_EQ(BitratePlanner::estimatedBytes(absurd, settings()), 0);
    absurd.duration = -INFINITY;
    EXPECT_EQ(BitratePlanner::estimatedBytes(absurd, settings()), std::numeric_limits<qint64>::min());
}

TEST(BitratePlanner, RequiredFreeSpace)
{
    // The need is the estimate × 1.15, cut to a whole number, plus 300,000,000. The two limits
    // show the order: the product is clamped first and the sum after it, so the smallest value
    // still gains the 300,000,000.
    const struct { qint64 estimate, needed; } cases[] = {
        {0, 300'000'000},
        {1'000'000'000, 1'450'000'000},
        {100, 300'000'114},   // 100 × 1.15 lies just below 115
        {-1'000'000'000, -850'000'000},
        {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()},
        {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::min() + 300'000'000},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BitratePlanner::requiredFreeSpace(c.estimate), c.needed) << c.estimate;
}

TEST(ScanSummary, FloorWorthAndTotals)
{
    // 41,023,776 is the estimate of each of these 1080p minute-long items.
    const QList<VideoItem> items{
        item(QStringLiteral("/below"), 99'999'999),
        item(QStringLiteral("/at"), 100'000'000),
        item(QStringLiteral("/compact"), 100'000'000, 20e6),
        item(QStringLiteral("/big"), 200'000'000),
    };
    // "/compact" is made compact through the estimate function.
    const EstimateFunction estimate = [](const VideoItem &v) -> qint64 {
        // 90,000,000 of 100,000,000 saves a tenth, less than the quarter that is asked for, so
        // this item counts as compact.
        return v.id() == u"file:/compact" ? 90'000'000 : 41'023'776;
    };
    const ScanSummary summary(items, 100'000'000, settings(), estimate);
    // "/below" misses the floor by one byte and appears in no figure, not even among the compact
    // ones. "/at" sits right on the floor and is kept, so the floor is inclusive.
    ASSERT_EQ(summary.worth.size(), 2);
    EXPECT_EQ(summary.worth[0].id(), QStringLiteral("file:/at"));
    EXPECT_EQ(summary.worth[1].id(), QStringLiteral("file:/big"));
    EXPECT_EQ(summary.alreadyCompact, 1);
    // Just the two items worth converting are summed, 100,000,000 + 200,000,000, and the freeable
    // bytes are that sum less both estimates.
    EXPECT_EQ(summary.sourceBytes, 300'000'000);
    EXPECT_EQ(summary.freeableBytes, 300'000'000 - 2 * 41'023'776);

    // Without a function the model's estimate is used.
    EXPECT_EQ(ScanSummary(items, 100'000'000, settings()),
              ScanSummary(items, 100'000'000, settings(), [](const VideoItem &v) {
                  return BitratePlanner::estimatedBytes(v.facts, settings());
              }));

    // A zero-byte item at a zero floor is compact, never a division by zero.
    const ScanSummary zero(QList<VideoItem>{item(QStringLiteral("/z"), 0)}, 0, settings());
    EXPECT_EQ(zero.alreadyCompact, 1);
    EXPECT_TRUE(zero.worth.isEmpty());
}

TEST(ScanSummary, Freeable)
{
    const QList<VideoItem> items{item(QStringLiteral("/grows"), 100), item(QStringLiteral("/shrinks"), 110)};
    const EstimateFunction estimate = [](const VideoItem &v) -> qint64 { return v.id() == u"file:/grows" ? 150 : 100; };
    // An item that would grow counts as 0 and not as −50, so it does not eat into the 10 that the
    // other one frees.
    EXPECT_EQ(ScanSummary::freeable(items, settings(), estimate), 10);
    EXPECT_EQ(ScanSummary::freeable({}, settings()), 0);

    // Totals saturate rather than wrap.
    const QList<VideoItem> huge{item(QStringLiteral("/a"), std::numeric_limits<qint64>::max()),
                                item(QStringLiteral("/b"), std::numeric_limits<qint64>::max())};
    const EstimateFunction none = [](const VideoItem &) -> qint64 { return 0; };
    // Two items of the largest size would overflow when added, so the sum stops at the limit.
    EXPECT_EQ(ScanSummary::freeable(huge, settings(), none), std::numeric_limits<qint64>::max());
    const ScanSummary summary(huge, 0, settings(), none);
    EXPECT_EQ(summary.sourceBytes, std::numeric_limits<qint64>::max());
    EXPECT_EQ(summary.freeableBytes, std::numeric_limits<qint64>::max());
    // Here the difference of a single item overflows already, largest minus smallest, so the
    // subtraction has to saturate as well as the sum.
    const EstimateFunction negative = [](const VideoItem &) { return std::numeric_limits<qint64>::min(); };
    EXPECT_EQ(ScanSummary::freeable(huge, settings(), negative), std::numeric_limits<qint64>::max());
}
