#include "FeltViews/Motion.h"
#include "FeltViews/Stitches.h"
#include "ItemImage.h"
#include "Paint/SteppedAnimationDriver.h"

#include <gtest/gtest.h>

#include <QPropertyAnimation>
#include <cmath>
#include <numbers>

using namespace kbl;

namespace {

// Whether the pixel at (x, y) carries ink (alpha above half).
bool inked(const ItemImage &image, qreal x, qreal y)
{
    return image.alpha(x, y) > 128;
}

// The first and last inked column on the row through y, in item coordinates.
std::pair<int, int> inkedSpan(const ItemImage &image, qreal y, int from, int to)
{
    int first = -1000, last = -1000;
    for (int x = from; x < to; ++x) {
        if (inked(image, x + 0.5, y)) {
            if (first == -1000)
                first = x;
            last = x;
        }
    }
    return {first, last};
}

} // namespace

TEST(StitchLine, RunsFromTwoPointsInToTheProgress)
{
    struct Case {
        qreal progress;
        int firstColumn, lastColumn; // caps of radius 1 included
    };
    // Dashes of 6 with gaps of 5 from x = 2: [2, 8], [13, 19], … [46, 52], … [90, 96], [101, …].
    for (const Case &c : {Case{0.5, 1, 52}, Case{1, 1, 102}, Case{0, 1, 2}, Case{0.1, 1, 8}}) {
        SCOPED_TRACE(c.progress);
        StitchLineItem line;
        line.setSize({104, line.implicitHeight()});
        line.setColor(Qt::black);
        line.setProgress(c.progress);
        const ItemImage image(line);
        EXPECT_EQ(inkedSpan(image, 2, -4, 110), std::make_pair(c.firstColumn, c.lastColumn));
    }
    StitchLineItem line;
    EXPECT_EQ(line.implicitHeight(), 4);
    line.setSize({104, 4});
    line.setColor(Qt::black);
    const ItemImage image(line);
    EXPECT_EQ(image.alpha(4.5, 2.5), int(std::lround(255 * 0.85))); // at opacity 0.85
    EXPECT_EQ(image.alpha(10.5, 2.5), 0);                           // a gap
    EXPECT_EQ(image.alpha(4.5, 0.5), 0);                            // 2 wide about y = 2
}

TEST(StitchLine, ProgressIsNotClamped)
{
    StitchLineItem line;
    line.setSize({104, 4});
    line.setColor(Qt::black);
    line.setProgress(1.5);
    EXPECT_GE(line.overflow().right(), 49); // to 2 + 150, and the cap
    const ItemImage image(line);
    EXPECT_GT(inkedSpan(image, 2, 0, 160).second, 140); // 2 + 100 × 1.5 = 152
    line.setProgress(std::nan(""));
    EXPECT_EQ(ItemImage(line).alpha(4.5, 2.5), 0);
}

TEST(StitchLine, ProgressAnimatesThroughEveryStep)
{
    auto &driver = Paint::SteppedAnimationDriver::instance();
    StitchLineItem line;
    line.setSize({104, 4});
    QPropertyAnimation animation(&line, "progress");
    animation.setStartValue(0.0);
    animation.setEndValue(1.0);
    animation.setDuration(Motion::stitch().milliseconds());
    animation.setEasingCurve(Motion::stitch().easing());
    line.setProgress(0);
    animation.start();
    // Every frame shows the stitch curve at the animation's time; ease-out runs ahead of time.
    qreal previous = 0;
    int between = 0;
    for (int frame = 0; frame < 100 && animation.state() == QAbstractAnimation::Running; ++frame) {
        driver.step(16);
        const qreal seconds = animation.currentTime() / 1000.0;
        SCOPED_TRACE(seconds);
        EXPECT_GE(line.progress(), previous);
        EXPECT_NEAR(line.progress(), Motion::stitch().valueAt(seconds), 0.02);
        if (line.progress() > 0 && line.progress() < 1) {
            ++between;
            EXPECT_GT(line.progress(), seconds * 1000 / animation.duration());
        }
        previous = line.progress();
    }
    EXPECT_GT(between, 10);
    EXPECT_EQ(line.progress(), 1);
}

TEST(LabelEnds, UprightStitchesInsideTheInsets)
{
    LabelEndsItem ends;
    ends.setSize({80, 36});
    ends.setColor(Qt::black);
    ends.setVertical(6);
    ends.setHorizontal(5);
    const ItemImage image(ends);
    // Centred on x = 6 and x = 74, 2 wide; butt-capped dashes of 4 with gaps of 3 from y = 7 to 29.
    for (const int x : {5, 6, 73, 74}) {
        SCOPED_TRACE(x);
        EXPECT_FALSE(inked(image, x + 0.5, 6.5));
        EXPECT_TRUE(inked(image, x + 0.5, 7.5));
        EXPECT_TRUE(inked(image, x + 0.5, 10.5));
        EXPECT_FALSE(inked(image, x + 0.5, 11.5));
        EXPECT_TRUE(inked(image, x + 0.5, 14.5));
        EXPECT_TRUE(inked(image, x + 0.5, 28.5));
        EXPECT_FALSE(inked(image, x + 0.5, 29.5));
    }
    for (const int x : {4, 7, 40, 72, 75})
        EXPECT_FALSE(inked(image, x + 0.5, 8.5)) << x;
}

TEST(StitchRing, TwentyOneAcrossWithScaledDashes)
{
    for (const qreal side : {30.0, 60.0}) {
        SCOPED_TRACE(side);
        const qreal k = side / 30;
        StitchRingItem ring;
        ring.setSide(side);
        ring.setSize({ring.implicitWidth(), ring.implicitHeight()});
        EXPECT_EQ(ring.implicitWidth(), side);
        ring.setTheme(AppTheme(ThemeKind::Funky));
        const ItemImage image(ring, 4);
        const QPointF centre(15 * k, 15 * k);
        // The stitches lie on the circle of radius 10.5 k, 2 k wide; the faint disc inside.
        EXPECT_TRUE(inked(image, centre.x() + 10.5 * k, centre.y() + 0.3));
        EXPECT_FALSE(inked(image, centre.x() + 12 * k, centre.y()));
        EXPECT_FALSE(inked(image, centre.x() + 9 * k, centre.y()));
        EXPECT_NEAR(image.alpha(centre.x(), centre.y()), 255 * 0.05, 2);
        EXPECT_EQ(image.alpha(2.5 * k, centre.y()), 0);
        // Dashes of 3.3 k and gaps of 2.9 k (less the round caps) round the circumference of 21π k.
        int gaps = 0;
        bool wasInked = true;
        for (int i = 0; i <= 3600; ++i) {
            const qreal a = 2 * std::numbers::pi * i / 3600;
            const bool now = inked(image, centre.x() + 10.5 * k * std::cos(a), centre.y() + 10.5 * k * std::sin(a));
            gaps += wasInked && !now;
            wasInked = now;
        }
        EXPECT_NEAR(gaps, 21 * std::numbers::pi / 6.2, 1);
        EXPECT_EQ(ring.theme().felt().ink2(), image.at(centre.x() + 10.5 * k, centre.y() + 0.3));
    }
}

TEST(StitchOutline, DrawsTheInsetOutlineToItsProgressWithAShadow)
{
    auto outline = [](qreal progress) {
        auto item = std::make_unique<StitchOutlineItem>();
        item->setSize({100, 44});
        item->setRadius(8);
        item->setInset(5);
        item->setColor(Qt::black);
        item->setLineWidth(2);
        item->setProgress(progress);
        return item;
    };
    const ItemImage none(*outline(0));
    EXPECT_EQ(none.image.size(), none.image.size());
    bool anyInk = false;
    for (int y = 0; y < none.image.height(); ++y)
        for (int x = 0; x < none.image.width(); ++x)
            anyInk |= qAlpha(none.image.pixel(x, y)) > 0;
    EXPECT_FALSE(anyInk);

    const ItemImage whole(*outline(1));
    // The path starts where the top edge leaves the corner (5 + 1.6 × 8), with a dash.
    EXPECT_EQ(whole.at(20, 5.5), QColor(Qt::black));
    EXPECT_FALSE(inked(whole, 20, 3.5));
    // The shadow: 0.28 of Felt.shadow, 0.8 below the stitch.
    EXPECT_NEAR(whole.alpha(20, 6.5), 255 * 0.28 * 0.8, 12);
    EXPECT_NEAR(whole.alpha(20, 3.5), 0, 1);
    int leftEdge = 0;
    for (int y = 20; y < 30; ++y)
        leftEdge += inked(whole, 5.5, y + 0.5);
    EXPECT_GT(leftEdge, 3);

    // A quarter: the top edge and the top-right corner, nothing down the left side.
    const ItemImage quarter(*outline(0.25));
    EXPECT_EQ(quarter.at(20, 5.5), QColor(Qt::black));
    for (int y = 14; y < 30; ++y)
        EXPECT_FALSE(inked(quarter, 5.5, y + 0.5)) << y;
}
