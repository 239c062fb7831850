// Estimates with measured samples, savings, the summary and the sheet's figures.

#include "ModelRig.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kbl;
using namespace kbl::testing;

namespace {

// Checks when a measured sample replaces the planned size of a video, and how that carries into
// the summary, the saving order and the sheet. Expected values come from the estimator itself,
// called with settings built here, so the tests fix which source is used and not the estimator's
// formula. Samples are kept by video key and quality, apart from the scan results, which is why
// several tests record them without scanning. The remaining tests cover the limits: empty videos,
// absurd samples, and the size rules for large pictures.
ConversionSettings at(Quality quality, bool shrink4K = false)
{
    ConversionSettings s = ConversionSettings::defaults();
    s.quality = quality;
    s.shrink4K = shrink4K;
    return s;
}

// An exact match with this value shows that the sample was used and not a computed size.
constexpr qint64 sampleSize = 1'234'567;

} // namespace

TEST(AppModelEstimates, ASampleCountsForItsQualityUnlessShrinkingAppliesAboveFullHD)
{
    // An empty quality or shrink is passed on as such, so the model has to fill it in from its
    // defaults.
    struct Case {
        const char *name;
        qint64 width, height;
        std::optional<Quality> quality; // asked; none: the defaults'
        std::optional<bool> shrink;     // asked; none: the defaults'
        bool defaultShrink;
        bool usesSample;
    };
    // Shrinking compares pixel counts: 2560 x 1000 is 2,560,000, above the 2,073,600 of 1920 x
    // 1080, so the sample no longer applies although the short side is below 1080. Exactly full HD
    // is not above it and keeps its sample. The two last rows show that an explicit false beats a
    // default of true, while an empty value takes the default.
    const std::vector<Case> cases{
        {"sampled quality", 1920, 1080, Quality::smaller, false, false, true},
        {"other quality", 1920, 1080, Quality::looksTheSame, false, false, false},
        {"default quality is not the sampled one", 1920, 1080, std::nullopt, std::nullopt, false, false},
        {"shrinking a 4K video", 3840, 2160, Quality::smaller, true, false, false},
        {"shrinking exactly full HD", 1920, 1080, Quality::smaller, true, false, true},
        {"shrinking a wide video: pixels, not the short side", 2560, 1000, Quality::smaller, true, false, false},
        {"4K without shrinking", 3840, 2160, Quality::smaller, false, true, true},
        {"4K shrinking by default", 3840, 2160, Quality::smaller, std::nullopt, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ModelRig rig;
        ConversionSettings defaults = ConversionSettings::defaults();
        defaults.shrink4K = c.defaultShrink;
        rig.model->setDefaults(defaults);
        const VideoItem v = video(QStringLiteral("v.mov"), 900'000'000, VideoOrigin::camera, std::nullopt, c.width, c.height);
        rig.model->recordSamples({{Quality::smaller, sampleSize}}, v);
        EXPECT_TRUE(rig.model->hasSample(v));
        // Fills in the missing values as the model is expected to, so the planned size is computed
        // for the same quality and shrinking.
        const Quality q = c.quality.value_or(defaults.quality);
        const bool s = c.shrink.value_or(defaults.shrink4K);
        const qint64 expected = c.usesSample ? sampleSize : Estimator::plannedSize(v, at(q, s));
        EXPECT_EQ(rig.model->estimate(v, c.quality, c.shrink), expected);
    }
}

TEST(AppModelEstimates, TheSummaryUsesTheDefaultQualitySampleEvenWhenShrinking)
{
    ModelRig rig;
    ConversionSettings defaults = ConversionSettings::defaults();
    defaults.shrink4K = true;
    rig.model->setDefaults(defaults);
    const VideoItem uhd = video(QStringLiteral("uhd.mov"), 900'000'000, VideoOrigin::camera, std::nullopt, 3840, 2160);
    rig.scanNow({uhd});
    rig.model->recordSamples({{Quality::looksTheSame, 100'000'000}}, uhd);
    // The summary takes the sample, 900,000,000 - 100,000,000, although shrinking is on. The
    // estimate below leaves the sample aside for the same video, because shrinking applies to a 4K
    // picture.
    EXPECT_EQ(rig.model->summary().freeableBytes, 800'000'000);
    EXPECT_EQ(rig.model->estimate(uhd), Estimator::plannedSize(uhd, defaults));
}

TEST(AppModelEstimates, ASampleCanMakeAVideoCompactButNeverMovesItInTheSavingOrder)
{
    ModelRig rig;
    const VideoItem first = video(QStringLiteral("first.mov"), 400'000'000);
    const VideoItem second = video(QStringLiteral("second.mov"), 200'000'000);
    rig.scanNow({second, first});
    // The scan lists the smaller video first, so this order comes from the sorting and not from
    // the input.
    EXPECT_EQ(keys(rig.model->visibleItems()), keys({first, second}));

    // 390,000,000 of 400,000,000 leaves too little to gain, so the video moves from the worthwhile
    // ones to the compact ones.
    rig.model->recordSamples({{Quality::looksTheSame, 390'000'000}}, first); // saves 2.5 %
    EXPECT_EQ(keys(rig.model->summary().worth), keys({second}));
    EXPECT_EQ(rig.model->summary().alreadyCompact, 1);

    // Measured as a share, both samples leave the same 0.0005 % (1,000 of 200,000,000 and 2,000 of
    // 400,000,000). A saving that used them as shares would tie, and the strict comparison below
    // would fail.
    rig.model->recordSamples({{Quality::looksTheSame, 1'000}}, second); // saves nearly all
    rig.model->recordSamples({{Quality::looksTheSame, 2'000}}, first);
    EXPECT_EQ(keys(rig.model->visibleItems()), keys({first, second}));
    EXPECT_GT(rig.model->saving(first), rig.model->saving(second)); // samples never enter the saving
}

TEST(AppModelEstimates, RecordingSamplesMergesByQuality)
{
    ModelRig rig;
    const VideoItem v = video(QStringLiteral("v.mov"));
    QSignalSpy spy(rig.model.get(), &AppModel::samplesChanged);
    // An empty set of samples changes nothing and must not signal either.
    rig.model->recordSamples({}, v);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(rig.model->hasSample(v));

    rig.model->recordSamples({{Quality::looksTheSame, 30}, {Quality::smaller, 20}}, v);
    // Only the quality present in both calls is replaced, 20 by 21; the size recorded for
    // looksTheSame stays. Each call signals once, not once per quality.
    rig.model->recordSamples({{Quality::smaller, 21}, {Quality::smallest, 10}}, v);
    EXPECT_EQ(spy.count(), 2);
    const QHash<Quality, qint64> expected{{Quality::looksTheSame, 30}, {Quality::smaller, 21}, {Quality::smallest, 10}};
    EXPECT_EQ(rig.model->samples().value(v.ref.key()), expected);

    // Samples outlive rescans and limit changes.
    rig.scanNow({});
    rig.model->setLimitBytes(1'000'000'000);
    EXPECT_EQ(rig.model->samples().value(v.ref.key()), expected);
}

// By key from QML: the quality's raw value names each size; unknown names and fractions are dropped.
TEST(AppModelEstimates, SamplesByKeyMergeLikeSamplesByVideo)
{
    ModelRig rig;
    const VideoItem v = video(QStringLiteral("v.mov"), 300'000'000);
    const QString key = v.ref.key();
    EXPECT_FALSE(rig.model->hasSampleFor(key));
    // One entry has an unknown name and the other a fraction, so nothing remains and the key must
    // not appear as sampled.
    rig.model->recordSamplesFor({{QStringLiteral("tiny"), 5}, {QStringLiteral("smaller"), 1.5}}, key);
    EXPECT_FALSE(rig.model->hasSampleFor(key));

    // A whole number that arrives as a double is accepted, and it comes back as an integer below.
    rig.model->recordSamplesFor({{QStringLiteral("smallest"), 11'111}, {QStringLiteral("smaller"), 22'222.0}}, key);
    EXPECT_TRUE(rig.model->hasSample(v));
    EXPECT_EQ(rig.model->samplesFor(key),
              (QVariantMap{{QStringLiteral("smallest"), qint64(11'111)}, {QStringLiteral("smaller"), qint64(22'222)}}));
    EXPECT_EQ(rig.model->estimate(v, Quality::smallest), 11'111);
    EXPECT_TRUE(rig.model->samplesFor(QStringLiteral("file:/other.mov")).isEmpty());
}

TEST(AppModelEstimates, AVideoWithoutASizeNeverCounts)
{
    ModelRig rig;
    const VideoItem empty = video(QStringLiteral("empty.mov"), 0);
    // With a limit of 0 the empty video gets past the size filter; under a higher limit the
    // summary wouldn't count it as compact.
    rig.model->setLimitBytes(0);
    rig.scanNow({empty});
    // There is no size to take a share of, so the saving has to be a plain zero.
    EXPECT_EQ(rig.model->saving(empty), 0.0);
    EXPECT_TRUE(rig.model->summary().worth.isEmpty());
    EXPECT_EQ(rig.model->summary().alreadyCompact, 1);
    rig.model->openSheet({empty});
    EXPECT_EQ(rig.model->freeable(Quality::smallest), 0);
    // Selected explicitly, so the zero below comes from the video's size and not from an empty
    // selection.
    rig.model->setSelection(keySet({empty}));
    EXPECT_EQ(rig.model->selectedFreeable(), 0);
}

TEST(AppModelEstimates, OtherVideoBytesCountEveryFoundVideoAndNeverGoNegative)
{
    ModelRig rig;
    EXPECT_EQ(rig.model->otherVideoBytes(), 0);
    const VideoItem big = video(QStringLiteral("big.mov"), 300'000'000);
    const VideoItem small = video(QStringLiteral("small.mov"), 60'000'000); // under the limit, still counted
    rig.scanNow({big, small});
    const qint64 freeable = rig.model->summary().freeableBytes;
    EXPECT_EQ(freeable, 300'000'000 - Estimator::plannedSize(big, ConversionSettings::defaults()));
    // Both videos count, 300,000,000 + 60,000,000, while only the one above the limit adds to the
    // freeable bytes.
    EXPECT_EQ(rig.model->otherVideoBytes(), 360'000'000 - freeable);

    // Freeing 300,000,000 + 1,000,000,000 out of 360,000,000 would leave -940,000,000, which is
    // clamped to 0.
    rig.model->recordSamples({{Quality::looksTheSame, -1'000'000'000}}, big); // absurd, freeing more than exists
    EXPECT_EQ(rig.model->otherVideoBytes(), 0);
}

TEST(AppModelEstimates, TheSheetFreesWhatItsVideosSaveClampedAtZero)
{
    ModelRig rig;
    const VideoItem uhd = video(QStringLiteral("uhd.mov"), 2'000'000'000, VideoOrigin::camera, std::nullopt, 3840, 2160);
    // Too small to gain from any of the settings tried. Its saving is clamped at zero by itself,
    // so it takes nothing away from what the large video frees.
    const VideoItem compact = video(QStringLiteral("compact.mov"), 1'000);
    rig.model->openSheet({uhd, compact});
    for (Quality q : {Quality::looksTheSame, Quality::smaller, Quality::smallest})
        for (bool shrink : {false, true}) {
            const qint64 expected = 2'000'000'000 - Estimator::plannedSize(uhd, at(q, shrink));
            EXPECT_EQ(rig.model->freeable(q, shrink), expected) << q.rawValue().toStdString() << shrink;
            // The figures object for QML takes the quality by its raw name and has to agree with
            // the model's own method.
            EXPECT_EQ(rig.model->sheetFigures().freeable(q.rawValue(), shrink), expected);
        }
    ConversionSettings sheet = rig.model->sheetSettings();
    sheet.shrink4K = true;
    rig.model->setSheetSettings(sheet);
    // Without a shrink argument the sheet's own setting applies, which has just been turned on.
    EXPECT_EQ(rig.model->freeable(Quality::smaller), rig.model->freeable(Quality::smaller, true));
    EXPECT_EQ(rig.model->sheetFigures().freeable(QStringLiteral("smaller")), rig.model->freeable(Quality::smaller, true));
}

TEST(AppModelEstimates, BigVideosHaveAShortSideAbove1080)
{
    struct Case {
        std::vector<std::pair<qint64, qint64>> sizes;
        bool big;
    };
    // One video with a short side above 1080 is enough, in either orientation, and an empty sheet
    // has none. 2560 x 1000 isn't big here although it has more pixels than full HD: this rule
    // looks at the short side, unlike the one that decides whether a sample applies.
    for (const Case &c : std::vector<Case>{{{}, false},
                                           {{{1920, 1080}, {1080, 1920}}, false},
                                           {{{1920, 1080}, {2160, 3840}}, true},
                                           {{{1081, 5000}}, true},
                                           {{{2560, 1000}}, false}}) {
        ModelRig rig;
        QList<VideoItem> sheet;
        for (const auto &[w, h] : c.sizes)
            sheet.append(video(QStringLiteral("%1x%2.mov").arg(w).arg(h), 100'000'000, VideoOrigin::other, std::nullopt, w, h));
        rig.model->openSheet(sheet);
        EXPECT_EQ(rig.model->hasBigVideos(), c.big) << sheet.size();
        EXPECT_EQ(rig.model->sheetFigures().hasBigVideos(), c.big);
    }
}
