/*
 * Checks the sewing strip from its arithmetic up to its moving items, then the scanning stitch and
 * the current bar. A StripLayout turns counts and a width into slots; the StripCloth draws such a
 * layout into a cached image, and the strip item keeps growing or shrinking stitches apart from
 * that layer. Time is under the tests' control: animations run on a stepped driver shared by the
 * process, the scanning stitch on a clock handed to it. Colours are read from rendered images and
 * compared with a tolerance.
 */
#include "FeltViews/CurrentBar.h"
#include "FeltViews/Motion.h"
#include "FeltViews/ProgressStrip.h"
#include "FeltViews/ScanningStitch.h"
#include "FeltViews/StripLayout.h"
#include "ItemImage.h"
#include "QmlObject.h"
#include "Paint/SteppedAnimationDriver.h"

#include <QPainter>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <cmath>

using namespace kbl;

namespace {

const AppTheme funky(ThemeKind::Funky);

// Each channel may differ by the tolerance on its own, alpha included, so a colour over a
// transparent ground does not match the opaque one.
bool near(const QColor &a, const QColor &b, int tolerance = 8)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// Takes a point in the strip's own units. The image is larger by its pixel ratio, so at ratio 2
// the point (0.5, 22) is read from pixel (1, 44).
QColor clothAt(const StripCloth &cloth, qreal x, qreal y)
{
    const QImage &image = cloth.image();
    const qreal scale = image.devicePixelRatio();
    return image.pixelColor(int(std::floor(x * scale)), int(std::floor(y * scale)));
}

} // namespace

TEST(StripLayout, StitchesPerVideoAndSlots)
{
    struct Row {
        int total, perVideo, slotCount;
    };
    // The rows agree with 31 / total rounded to the nearest whole number, but at least 1. So 12
    // gives 2.58 and 3 stitches, 13 gives 2.38 and 2, 20 gives 1.55 and 2, 21 gives 1.48 and 1. A
    // total of 0 is laid out like one video.
    for (const Row row : {Row{0, 31, 31}, Row{1, 31, 31}, Row{2, 16, 32}, Row{3, 10, 30}, Row{4, 8, 32}, Row{5, 6, 30},
                          Row{6, 5, 30}, Row{7, 4, 28}, Row{8, 4, 32}, Row{9, 3, 27}, Row{12, 3, 36}, Row{13, 2, 26},
                          Row{20, 2, 40}, Row{21, 1, 21}, Row{2000, 1, 2000}}) {
        SCOPED_TRACE(row.total);
        const StripLayout l(row.total, 0, {}, 420);
        EXPECT_EQ(l.perVideo, row.perVideo);
        EXPECT_EQ(l.slotCount, row.slotCount);
    }
}

TEST(StripLayout, SevenVideosThreeDoneOnFourHundredTwenty)
{
    // The width less 10 at either end is 400, shared by 7 × 4 = 28 slots of about 14.29. Three
    // videos make 12 sewn slots, so sewing goes on at 10 + 171.43 = 181.43.
    const StripLayout l(7, 3, {}, 420);
    EXPECT_EQ(l.doneSlots, 12);
    EXPECT_DOUBLE_EQ(l.step, 400.0 / 28);
    EXPECT_DOUBLE_EQ(l.dash, 0.48 * 400.0 / 28);
    EXPECT_DOUBLE_EQ(l.sewingX(l.doneSlots), 10 + 12 * 400.0 / 28);
    EXPECT_TRUE(l.hasSewingPoint());
    EXPECT_DOUBLE_EQ(l.knotCentre().x(), 410);
}

// done is held to 0…total, gaps count only for finished videos, widths with no room draw nothing.
TEST(StripLayout, OutOfRangeInputs)
{
    // Held to 7, all 28 slots are sewn and there is no place left to sew at.
    const StripLayout over(7, 9, {}, 420);
    EXPECT_EQ(over.done, 7);
    EXPECT_EQ(over.doneSlots, 28);
    EXPECT_FALSE(over.hasSewingPoint());
    EXPECT_EQ(StripLayout(7, -3, {}, 420).doneSlots, 0);
    const StripLayout none(0, 0, {}, 420);
    EXPECT_EQ(none.doneSlots, 0);
    EXPECT_EQ(none.holeOpacity(30), 0.42);

    // With three done, videos 0 to 2 are finished, so only gap 1 counts. 5 is still to come; 7 and
    // −1 are not videos of this strip.
    const StripLayout gaps(7, 3, {1, 5, 7, -1}, 420);
    EXPECT_EQ(gaps.blankedVideos, QList<int>{1});
    // Four slots belong to each video: slot 3 is the last of video 0, slot 4 the first of video 1,
    // and slot 12 the first one not yet sewn.
    EXPECT_EQ(gaps.holeOpacity(3), 0);    // sewn
    EXPECT_EQ(gaps.holeOpacity(4), 0.55); // video 1, left out
    EXPECT_EQ(gaps.holeOpacity(12), 0.42);
    EXPECT_EQ(gaps.slot(20), StripLayout::Slot::Open); // video 5 is not finished: its gap changes nothing

    // At 20 the two ends of 10 use up the whole width; 21 leaves 1 and is drawable. A width that
    // is not a number is refused as well.
    for (const qreal width : {20.0, 5.0, 0.0, -10.0, std::nan("")}) {
        SCOPED_TRACE(width);
        EXPECT_FALSE(StripLayout(7, 3, {}, width).isDrawable());
    }
    EXPECT_TRUE(StripLayout(7, 3, {}, 21).isDrawable());
}

TEST(StripLayout, DashHeldBetweenTwoAndTen)
{
    struct Row {
        qreal width;
        qreal dash;
    };
    // 31 slots: step = (w − 20) / 31.
    for (const Row row : {Row{20 + 31 * 4.0, 2}, Row{20 + 31 * 10.0, 4.8}, Row{20 + 31 * 21.0, 10}, Row{2000, 10}}) {
        SCOPED_TRACE(row.width);
        // The dash is 0.48 of the step until a limit holds it: step 4 gives 1.92, raised to 2;
        // step 10 gives 4.8; step 21 gives 10.08, cut to 10.
        EXPECT_NEAR(StripLayout(0, 0, {}, row.width).dash, row.dash, 1e-9);
    }
}

// --- the cached layer -------------------------------------------------------------------------

TEST(StripCloth, HolesAndStitchesWhereTheSlotsAre)
{
    // Four slots per video: 0 to 3 and 8 to 11 are sewn, 4 to 7 are the gap, and from 12 on they
    // are open.
    const StripLayout l(7, 3, {1}, 420);
    StripCloth cloth;
    ASSERT_TRUE(cloth.update(l, {}, Appearance::Light, 2));
    const QColor shadow = Felt::shadow.resolve(Appearance::Light);
    // Still to sew: 0.42; left out: 0.55; both holes of the slot.
    for (const int slot : {4, 12, 27}) {
        SCOPED_TRACE(slot);
        // The opacities as alpha: 0.55 × 255 ≈ 140 and 0.42 × 255 ≈ 107. Slot 4 is the only one
        // tried that lies in the gap.
        const int expected = slot < 8 ? 140 : 107;
        EXPECT_NEAR(clothAt(cloth, l.x(slot), 22).alpha(), expected, 8);
        EXPECT_NEAR(clothAt(cloth, l.x(slot) + l.dash, 22).alpha(), expected, 8);
        // Between its two holes an unsewn slot stays clear, so whatever lies under the layer shows
        // through.
        EXPECT_LT(clothAt(cloth, l.x(slot) + l.dash / 2, 22).alpha(), 10);
        EXPECT_TRUE(near(clothAt(cloth, l.x(slot), 22).toRgb(), QColor(shadow.red(), shadow.green(), shadow.blue(), expected), 12));
    }
    // Sewn: the thread from hole to hole, no stitch in slots apart.
    const QColor thread = Felt::string.resolve(Appearance::Light);
    EXPECT_TRUE(near(clothAt(cloth, l.x(2) + l.dash / 2, 22), thread));
    EXPECT_TRUE(near(clothAt(cloth, l.x(2) - 1.2, 22), thread));
    // Slot 2 is now named as a stitch drawn elsewhere. The layer has to leave it out, or the
    // growing stitch would lie on a finished one; its neighbour stays.
    cloth.update(l, {2}, Appearance::Light, 2);
    EXPECT_LT(clothAt(cloth, l.x(2) + l.dash / 2, 22).alpha(), 10);
    EXPECT_TRUE(near(clothAt(cloth, l.x(1) + l.dash / 2, 22), thread));
}

// A change of the done count redraws only the slots around it, and ends up as a full drawing would.
TEST(StripCloth, OneMoreDoneRedrawsOnlyItsNeighbourhood)
{
    // At 420 a slot is only 400 / 2000 = 0.2 wide while its dash is held at 2, so each stitch
    // overlaps about ten others. A partial redraw has to take in those neighbours too. At 3000 the
    // step is 1.49.
    for (const qreal width : {420.0, 3000.0}) {
        SCOPED_TRACE(width);
        StripCloth cloth;
        cloth.update(StripLayout(2000, 1000, {10, 999}, width), {}, Appearance::Light, 2);
        EXPECT_EQ(cloth.slotsDrawn(), 2000);
        const StripLayout next(2000, 1001, {10, 999}, width);
        // The answer tells whether the image changed, and slotsDrawn counts the last update alone:
        // the repeated update answers false and draws 0.
        EXPECT_TRUE(cloth.update(next, {}, Appearance::Light, 2));
        EXPECT_GT(cloth.slotsDrawn(), 0);
        EXPECT_LT(cloth.slotsDrawn(), 100); // of 2,000
        EXPECT_FALSE(cloth.update(next, {}, Appearance::Light, 2));
        EXPECT_EQ(cloth.slotsDrawn(), 0);

        // A cloth without a past draws everything, which makes it the reference. The images must
        // be equal to the pixel, so drawing over old marks without clearing them would fail here.
        StripCloth fresh;
        fresh.update(next, {}, Appearance::Light, 2);
        EXPECT_EQ(cloth.image(), fresh.image());
        // A gap that moves and a stitch that goes apart redraw alike.
        const StripLayout moved(2000, 1001, {10, 998}, width);
        cloth.update(moved, {500}, Appearance::Light, 2);
        fresh.update(moved, {500}, Appearance::Light, 2);
        StripCloth again;
        again.update(moved, {500}, Appearance::Light, 2);
        EXPECT_EQ(cloth.image(), again.image());
    }
}

TEST(StripCloth, NewWidthAppearanceOrScaleDrawsEverything)
{
    StripCloth cloth;
    // Each update differs from the one before in a single value, so each count of 30 has one
    // cause.
    cloth.update(StripLayout(30, 10, {}, 420), {}, Appearance::Light, 1);
    cloth.update(StripLayout(30, 10, {}, 421), {}, Appearance::Light, 1);
    EXPECT_EQ(cloth.slotsDrawn(), 30);
    cloth.update(StripLayout(30, 10, {}, 421), {}, Appearance::Dark, 1);
    EXPECT_EQ(cloth.slotsDrawn(), 30);
    cloth.update(StripLayout(30, 10, {}, 421), {}, Appearance::Dark, 2);
    EXPECT_EQ(cloth.slotsDrawn(), 30);
    // A width of 12 has no room for slots. The old image is dropped, which counts as a change.
    EXPECT_TRUE(cloth.update(StripLayout(30, 10, {}, 12), {}, Appearance::Dark, 2));
    EXPECT_TRUE(cloth.image().isNull());
}

// --- the strip on a clock stepped by hand -------------------------------------------------------

namespace {

struct StripRig {
    // Initialised before the object below, so the driver is in place before the item and its
    // animations exist. It is shared with the other tests.
    Paint::SteppedAnimationDriver &clock = Paint::SteppedAnimationDriver::instance();
    QmlObject object;
    // Belongs to the object above and is null when the text did not make a strip. A failure added
    // in the constructor does not stop the test, so each test asserts this pointer before using
    // it.
    StripSewingItem *strip;

    explicit StripRig(const QVariantMap &properties)
        : object(QStringLiteral("StripSewing { width: 420; height: 44 }"), properties),
          strip(qobject_cast<StripSewingItem *>(object.item()))
    {
        if (!strip)
            ADD_FAILURE() << object.errors().toStdString();
    }
};

} // namespace

TEST(StripSewing, NewStitchesGrowInWhileTheRestStayInTheLayer)
{
    StripRig rig({{"total", 7}, {"done", 3}, {"showNeedle", true}});
    ASSERT_TRUE(rig.strip);
    // Kept from before the change. The total stays 7, so its steps remain right for the positions
    // reached later.
    const StripLayout before = rig.strip->layout();
    EXPECT_TRUE(rig.strip->stitchesApart().empty());
    // The needle stands 12 to the right of the sewing point. Values given at creation are shown at
    // once, with no stitch growing.
    EXPECT_DOUBLE_EQ(rig.strip->needleX(), before.sewingX(12) + 12);

    rig.strip->setDone(4);
    // Video 3 has slots 12 to 15. They leave the layer together and are keyed by slot in rising
    // order.
    const auto apart = rig.strip->stitchesApart();
    ASSERT_EQ(apart.size(), 4u);
    EXPECT_EQ(apart.begin()->first, 12);
    EXPECT_EQ(apart.rbegin()->first, 15);
    EXPECT_TRUE(rig.strip->isMoving());

    rig.clock.step(16 + 275); // the clock starts a frame late
    const qreal grown = rig.strip->stitchesApart().at(13);
    EXPECT_NEAR(grown, Motion::stitch().valueAt(0.275), 0.05);
    const qreal needle = rig.strip->needleX() - 12;
    // The needle moves with the growing thread: with the four stitches half grown it stands where
    // slot 14 begins, plus its 12.
    EXPECT_NEAR(needle, before.sewingX(12 + 4 * grown), 0.01);

    // Now 675 ms after the start, past the end of the motion. The stitches go back to the layer
    // and the needle rests at the start of slot 16.
    rig.clock.step(400);
    EXPECT_TRUE(rig.strip->stitchesApart().empty());
    EXPECT_FALSE(rig.strip->isMoving());
    EXPECT_DOUBLE_EQ(rig.strip->needleX(), before.sewingX(16) + 12);

    // Fewer done: the stitches shrink away, and with reduce motion within the fade.
    rig.strip->setReduceMotion(true);
    rig.strip->setDone(3);
    // Stitches being removed are kept apart as well, so that they can shrink.
    EXPECT_EQ(rig.strip->stitchesApart().size(), 4u);
    rig.clock.step(16 + 160);
    EXPECT_FALSE(rig.strip->isMoving());
}

TEST(StripSewing, EndPieces)
{
    struct Row {
        int total, done;
        bool showNeedle, finished, needle;
    };
    // The needle needs three things: showNeedle, not finished, and a place to sew at. An empty
    // strip has such a place; 7 of 7 has none, nor has 9, which is held to 7.
    for (const Row row : {Row{0, 0, true, false, true}, Row{7, 7, true, false, false}, Row{7, 9, true, false, false},
                          Row{7, 3, false, false, false}, Row{7, 3, true, true, false}}) {
        SCOPED_TRACE(testing::Message() << row.total << " " << row.done << " " << row.finished);
        StripRig rig({{"total", row.total}, {"done", row.done}, {"showNeedle", row.showNeedle}, {"finished", row.finished}});
        ASSERT_TRUE(rig.strip);
        EXPECT_EQ(rig.strip->needleShown(), row.needle);
    }
    // The knot sits at the right end, centred at (w − 10, 22).
    StripRig rig({{"total", 7}, {"done", 7}, {"finished", true}});
    rig.strip->setTheme(funky);
    const ItemImage image(*rig.strip, 2);
    EXPECT_TRUE(near(image.at(410, 22), Felt::string.resolve(Appearance::Light)));
    EXPECT_TRUE(near(image.at(410 - 2.8, 22), Felt::string.resolve(Appearance::Light), 30));
}

// --- scanning stitch and current bar ------------------------------------------------------------

TEST(ScanningStitch, PhaseFollowsTheClock)
{
    struct Row {
        double seconds;
        qreal phase;
    };
    // One round takes 2.4 s: 0.6 / 2.4 = 0.25, and at 2.4 the phase is back at 0. The last row is
    // a thousand rounds and 1.8 s later, so long running times must not blur the phase.
    for (const Row row : {Row{0, 0}, Row{0.6, 0.25}, Row{1.2, 0.5}, Row{2.4, 0}, Row{2.4 * 1000 + 1.8, 0.75}}) {
        SCOPED_TRACE(row.seconds);
        EXPECT_NEAR(ScanningStitchShape::phaseAt(row.seconds, false), row.phase, 1e-6);
        // With reduced motion the phase stands still at 0.6, whatever the time.
        EXPECT_EQ(ScanningStitchShape::phaseAt(row.seconds, true), 0.6);
    }
    EXPECT_DOUBLE_EQ(ScanningStitchShape::needleX(0.6, 308), 0.6 * 300 + 4);
}

TEST(ScanningStitch, ThreadBehindAndGuideAheadOfTheNeedle)
{
    ScanningStitchItem row;
    row.setTheme(funky);
    row.setSize({308, 36});
    double now = 0;
    // The clock reads the variable by reference, so assigning to it sets the moment the next image
    // shows.
    row.setClock([&] { return now; });
    const QColor coral = Felt::threadCoral.resolve(Appearance::Light);
    {
        // At the start no stitch is sewn; the guide's first dot is at x 10.
        const ItemImage image(row, 2);
        EXPECT_LT(image.alpha(4, 20), 10);
        EXPECT_GT(image.alpha(10, 20), 30);
    }
    now = 1.2; // half way: nx = 154
    {
        const ItemImage image(row, 2);
        // x 7 lies behind the needle at 154 and is sewn. At 200, ahead of it, the thread's colour
        // must not appear yet.
        EXPECT_TRUE(near(image.at(7, 20), coral));
        EXPECT_LT(image.alpha(170, 12), 10);
        EXPECT_FALSE(near(image.at(200, 20), coral, 40));
    }
    // The needle's path takes 4 off each end, so a width of 7 leaves nothing to draw. Either no
    // image or a clear pixel will do.
    row.setSize({7, 36});
    EXPECT_TRUE(row.renderImage(2).isNull() || row.renderImage(2).pixelColor(8, 40).alpha() == 0);
}

TEST(ScanningStitch, RedrawsEveryFrameOnlyWhenShownAndMoving)
{
    QQuickWindow window;
    QmlObject object(QStringLiteral("ScanningStitch { width: 300 }"), {{"reduceMotion", false}});
    auto *row = qobject_cast<ScanningStitchItem *>(object.item());
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->isAnimating()); // not on screen
    // The window itself is not opened here: being visible inside a window's scene is what counts.
    // Declared first, the window also outlives the item.
    row->setParentItem(window.contentItem());
    EXPECT_TRUE(row->isAnimating());
    row->setReduceMotion(true);
    EXPECT_FALSE(row->isAnimating());
    EXPECT_EQ(row->phase(), 0.6);
    row->setReduceMotion(false);
    row->setVisible(false);
    EXPECT_FALSE(row->isAnimating());
}

TEST(CurrentBar, ThreadEndHeldToTheBar)
{
    struct Row {
        qreal progress, end;
    };
    // The end is progress × width, held to 6 from either side: 0 would give 0 and becomes 6, 1
    // would give 300 and becomes 294. A value that is not a number counts as 0.
    for (const Row row : {Row{0, 6}, Row{0.5, 150}, Row{1, 294}, Row{-1, 6}, Row{1.5, 294}, Row{std::nan(""), 6}}) {
        SCOPED_TRACE(row.progress);
        EXPECT_DOUBLE_EQ(CurrentBarShape::threadEnd(300, row.progress), row.end);
    }
}

TEST(CurrentBar, MovesLinearlyOverAThirdOfASecond)
{
    auto &clock = Paint::SteppedAnimationDriver::instance();
    QmlObject object(QStringLiteral("CurrentBar { width: 300 }"), {{"progress", 0.2}});
    auto *bar = qobject_cast<CurrentBarItem *>(object.item());
    ASSERT_TRUE(bar);
    EXPECT_DOUBLE_EQ(bar->shownProgress(), 0.2);
    bar->setProgress(2); // held to 1
    // As with the strip, 16 ms pass before the motion starts. Half of the way from 0.2 to 1 is
    // then done after 150 ms, and the step of 200 goes past the end.
    clock.step(16 + 150);
    EXPECT_NEAR(bar->shownProgress(), 0.6, 0.03);
    clock.step(200);
    EXPECT_DOUBLE_EQ(bar->shownProgress(), 1);
    bar->setTheme(funky);
    const ItemImage image(*bar, 2);
    EXPECT_TRUE(near(image.at(150, 8), Felt::string.resolve(Appearance::Light)) || near(image.at(152, 8), Felt::string.resolve(Appearance::Light)));
}
