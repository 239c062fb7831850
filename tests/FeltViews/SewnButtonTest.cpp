/*
 * Tests a sewn button in two ways. Its drawing is rendered to images, sampled at points given on a
 * 30-unit grid and compared with the theme's colours within a tolerance. Its animation is read
 * back as numbers: a PickMark is loaded from QML, its picked property is changed, and the scale,
 * opacity and thread progress of the button inside are checked as a hand-stepped clock moves on.
 * Those times count from the latest change, so a test calls pick(), then changed(), then at() with
 * rising values.
 */
#include "FeltViews/SewnButton.h"
#include "ItemImage.h"
#include "QmlObject.h"
#include "Paint/SteppedAnimationDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace kbl;

namespace {

const AppTheme funky(ThemeKind::Funky);

QColor feltColor(const LightDark &c, qreal opacity = 1)
{
    return c.withOpacity(opacity).resolve(Appearance::Light);
}

// Colours within a few steps per channel (antialiasing and rounding).
bool near(const QColor &a, const QColor &b, int tolerance = 6)
{
    // Alpha counts as a channel here, so a transparent pixel doesn't match an opaque colour of the
    // same red, green and blue. With a tolerance of 6, 200 matches 206 but not 207.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// c over an opaque ground.
QColor over(const QColor &c, const QColor &ground)
{
    const qreal a = c.alphaF();
    return QColor::fromRgbF(c.redF() * a + ground.redF() * (1 - a), c.greenF() * a + ground.greenF() * (1 - a),
                            c.blueF() * a + ground.blueF() * (1 - a));
}

ItemImage sewnButton(qreal side, qreal threadProgress)
{
    SewnButtonItem item;
    item.setSide(side);
    // The side has to be set before this, because the size is taken from the implicit width and
    // height.
    item.setSize({item.implicitWidth(), item.implicitHeight()});
    item.setTheme(funky);
    item.setThreadProgress(threadProgress);
    return ItemImage(item, 4);
}

} // namespace

TEST(SewnButton, DiscRingAndHolesOnTheThirtyUnitGrid)
{
    for (const qreal side : {30.0, 60.0}) {
        SCOPED_TRACE(side);
        // Grid units to item units: at side 60, k is 2 and the hole centre 11.3 lies at 22.6. A
        // length that didn't scale would fail there.
        const qreal k = side / 30;
        const ItemImage image = sewnButton(side, 0);
        const QColor disc = feltColor(Felt::button);
        const QColor hole = feltColor(Felt::buttonHole);
        // The disc runs from 2.8 to 27.2 across the middle, its rim 0.65 either side of the edge.
        EXPECT_TRUE(near(image.at(4 * k, 15 * k), disc));
        EXPECT_TRUE(near(image.at(26 * k, 15 * k), disc));
        EXPECT_TRUE(near(image.at(2.8 * k + 0.1, 15 * k), feltColor(Felt::buttonRim)));
        EXPECT_LE(image.alpha(2.8 * k - 0.9 * k, 15 * k), 10);
        EXPECT_TRUE(near(image.at(15 * k, 6.3 * k + 0.1), feltColor(Felt::buttonRing)));
        // The shadow: 0.9 right and 1.9 down, below the disc's bottom edge.
        EXPECT_NEAR(image.alpha(15.9 * k, 28.5 * k), 255 * 0.28, 6);
        EXPECT_LE(image.alpha(15 * k, 1.5 * k), 2);
        // Holes of side 3.8 centred at 11.3 and 18.7 on both axes.
        for (const qreal x : {11.3, 18.7}) {
            for (const qreal y : {11.3, 18.7}) {
                SCOPED_TRACE(testing::Message() << x << ", " << y);
                EXPECT_TRUE(near(image.at(x * k, y * k), hole));
                // Half a hole is 1.9, so 1.6 from the centre is still inside, while 2.3 is past
                // the edge: 18.7 + 2.3 = 21 against an edge at 20.6.
                EXPECT_TRUE(near(image.at((x - 1.6) * k, y * k), hole));
                EXPECT_TRUE(near(image.at((x + 2.3) * k, y * k), disc) || x == 11.3); // 13.6: between holes
                EXPECT_FALSE(near(image.at(x * k, (y - 2.3) * k), hole));
            }
        }
    }
}

TEST(SewnButton, ShineLiesOnTheUpperLeft)
{
    const ItemImage image = sewnButton(60, 0);
    const qreal k = 2;
    const QColor shine = over(feltColor(Felt::buttonShine, 0.9), feltColor(Felt::button));
    // Finds a point on the circle of radius 10.2 round the centre (15, 15). Because y grows
    // downwards, 180 to 270 degrees is the upper left: 223.5 gives about (7.6, 8.0) on the grid,
    // or (15.2, 16.0) in item units at k = 2.
    auto onArc = [&](qreal degrees) {
        const qreal a = degrees * std::numbers::pi / 180; // clockwise on screen, y down
        return image.at((15 + 10.2 * std::cos(a)) * k, (15 + 10.2 * std::sin(a)) * k);
    };
    // Samples the middle of the shine and 17.5 degrees to either side. The next loop adds 190 and
    // 257, another 16 degrees out, where the disc must already be bare.
    for (const qreal degrees : {206.0, 223.5, 241.0})
        EXPECT_TRUE(near(onArc(degrees), shine)) << degrees;
    // Not the mirrored arcs (Qt's angles turn the other way round).
    for (const qreal degrees : {136.5, 316.5, 43.5, 190.0, 257.0})
        EXPECT_TRUE(near(onArc(degrees), feltColor(Felt::button), 10)) << degrees;
}

TEST(SewnButton, ThreadRunsClockwiseFromTheTopLeftHole)
{
    struct Side {
        const char *name;
        QPointF middle; // of the side, on the 30-unit grid
    };
    // Listed in sewing order, since the loop expects thread on the first sidesSewn entries and
    // none on the rest. At progress 0.5 that's top and right, with bottom and left still bare.
    const Side sides[] = {
        {"top", {15, 11.3}}, {"right", {18.7, 15}}, {"bottom", {15, 18.7}}, {"left", {11.3, 15}}};
    struct Case {
        qreal progress;
        int sidesSewn;
    };
    const QColor thread = feltColor(Felt::buttonThread);
    for (const Case c : {Case{0, 0}, Case{0.25, 1}, Case{0.5, 2}, Case{0.75, 3}, Case{1, 4}}) {
        SCOPED_TRACE(c.progress);
        const ItemImage image = sewnButton(30, c.progress);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(near(image.at(sides[i].middle.x(), sides[i].middle.y()), thread), i < c.sidesSewn) << sides[i].name;
    }
    // A quarter reaches just into the top-right hole and stops there: butt caps, no farther.
    const ItemImage quarter = sewnButton(30, 0.25);
    // The top-right hole begins at x = 18.7 - 1.9 = 16.8, so this point is just short of it. The
    // next one lies just below that hole, where the right side's thread would show.
    EXPECT_TRUE(near(quarter.at(16.5, 11.3), thread));
    EXPECT_FALSE(near(quarter.at(18.7, 13.6), thread));
    // Not finite: no thread, and no failure.
    const ItemImage none = sewnButton(30, std::nan(""));
    EXPECT_FALSE(near(none.at(15, 11.3), thread));
}

// --- the pick mark, on a clock stepped by hand ----------------------------------------------

namespace {

class PickMarkRig {
public:
    PickMarkRig(bool picked, qreal delay, bool reduceMotion)
        : m_driver(Paint::SteppedAnimationDriver::instance()),
          m_mark(QStringLiteral("PickMark { size: 30 }"),
                 {{QStringLiteral("picked"), picked}, {QStringLiteral("delay"), delay},
                  {QStringLiteral("reduceMotion"), reduceMotion}}),
          m_button(m_mark.child<SewnButtonItem>(QStringLiteral("button")))
    {
        // A constructor can't use the fatal ASSERT macros, so this just records the failure. Tests
        // have to assert ok() before they go on, because the readers below dereference m_button.
        if (!m_button)
            ADD_FAILURE() << "no sewn button " << m_mark.errors().toStdString();
    }

    bool ok() const { return m_button != nullptr; }
    void pick(bool picked) { m_mark.item()->setProperty("picked", picked); }
    // Moves the clock to `ms` after the last change (the clock starts a frame, 16 ms, late).
    void at(qint64 ms)
    {
        // The driver takes a step, not a time, so the part already covered is subtracted: at(290)
        // and then at(350) step by 290 and 60. Times mustn't go back without a changed() between.
        m_driver.step(ms - m_now);
        m_now = ms;
    }
    void changed() { m_now = 0; }

    qreal scale() const { return m_button->scale(); }
    qreal opacity() const { return m_button->opacity(); }
    qreal thread() const { return m_button->threadProgress(); }

private:
    Paint::SteppedAnimationDriver &m_driver;
    QmlObject m_mark;
    SewnButtonItem *m_button;
    qint64 m_now = 0;
};

} // namespace

TEST(PickMark, StartsFromPickedWithoutAnimating)
{
    for (const bool picked : {true, false}) {
        SCOPED_TRACE(picked);
        PickMarkRig mark(picked, 0.3, false);
        ASSERT_TRUE(mark.ok());
        for (const qint64 ms : {0, 50, 500}) {
            mark.at(ms);
            EXPECT_EQ(mark.opacity(), picked ? 1 : 0);
            EXPECT_EQ(mark.scale(), picked ? 1 : 0.6);
            EXPECT_EQ(mark.thread(), picked ? 1 : 0);
        }
    }
}

TEST(PickMark, PickDropsTheButtonInAfterTheDelayThenSewsItsThread)
{
    PickMarkRig mark(false, 0.3, false);
    ASSERT_TRUE(mark.ok());
    mark.pick(true);
    mark.changed();
    mark.at(290); // the ring stays empty for the delay
    EXPECT_EQ(mark.opacity(), 0);
    EXPECT_EQ(mark.thread(), 0);
    // Less the late frame, this is 350 - 16 - 300 = 34 ms into the fall, so the values are caught
    // between start and end.
    mark.at(350); // falling in from 1.3 while fading in
    EXPECT_GT(mark.opacity(), 0.05);
    EXPECT_GT(mark.scale(), 1.0);
    EXPECT_LT(mark.scale(), 1.3);
    mark.at(410); // still no thread: it starts at 0.42 s
    EXPECT_EQ(mark.thread(), 0);
    mark.at(470);
    EXPECT_GT(mark.thread(), 0.1);
    EXPECT_LT(mark.thread(), 0.9);
    mark.at(650); // 0.2 s after it started, and a frame
    EXPECT_EQ(mark.thread(), 1);
    mark.at(1500);
    EXPECT_EQ(mark.opacity(), 1);
    EXPECT_NEAR(mark.scale(), 1, 1e-6);
}

TEST(PickMark, UnpickShrinksAndFadesAfterTheDelayAndKeepsTheThread)
{
    PickMarkRig mark(true, 0.3, false);
    ASSERT_TRUE(mark.ok());
    mark.pick(false);
    mark.changed();
    mark.at(290);
    EXPECT_EQ(mark.opacity(), 1);
    EXPECT_EQ(mark.scale(), 1);
    mark.at(380); // half-way through the 0.16 s ease-in
    EXPECT_GT(mark.opacity(), 0.1);
    EXPECT_LT(mark.opacity(), 0.95);
    EXPECT_GT(mark.scale(), 0.6);
    EXPECT_LT(mark.scale(), 0.98);
    // The 0.16 s shrink after the 0.3 s delay, plus the late frame, ends at 476 ms.
    mark.at(500);
    EXPECT_EQ(mark.opacity(), 0);
    EXPECT_EQ(mark.scale(), 0.6);
    EXPECT_EQ(mark.thread(), 1); // kept until the next pick resets it
}

TEST(PickMark, ReduceMotionCrossFadesAtOnceIgnoringTheDelay)
{
    PickMarkRig mark(false, 0.3, true);
    ASSERT_TRUE(mark.ok());
    mark.pick(true);
    mark.changed();
    mark.at(80);
    EXPECT_GT(mark.opacity(), 0.2);
    EXPECT_LT(mark.opacity(), 0.8);
    EXPECT_GT(mark.thread(), 0.2); // the thread comes with the button, not after it
    mark.at(180);
    EXPECT_EQ(mark.opacity(), 1);
    EXPECT_EQ(mark.thread(), 1);
    EXPECT_EQ(mark.scale(), 1);
    mark.pick(false);
    mark.changed();
    mark.at(180);
    EXPECT_EQ(mark.opacity(), 0);
    // Unlike the ordinary unpick, which leaves the thread sewn, the cross-fade takes it back to 0.
    EXPECT_EQ(mark.thread(), 0);
}

TEST(PickMark, TheLastChangeWinsWhateverIsStillPending)
{
    struct Case {
        const char *name;
        std::vector<std::pair<qint64, bool>> changes; // ms after the previous change, new value
        bool startPicked;
        bool reduceMotion;
        bool endsPicked;
    };
    const Case cases[] = {
        {"pick, unpick inside the delay", {{0, true}, {100, false}}, false, false, false},
        {"unpick, pick inside the delay", {{0, false}, {100, true}}, true, false, true},
        {"pick, unpick, pick", {{0, true}, {100, false}, {100, true}}, false, false, true},
        {"unpick, pick, unpick", {{0, false}, {50, true}, {50, false}}, true, false, false},
        {"pick, unpick while falling in", {{0, true}, {380, false}}, false, false, false},
        {"unpick, pick while shrinking", {{0, false}, {370, true}}, true, false, true},
        {"reduced: pick, unpick mid-fade", {{0, true}, {70, false}}, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PickMarkRig mark(c.startPicked, 0.3, c.reduceMotion);
        ASSERT_TRUE(mark.ok());
        for (const auto &[after, picked] : c.changes) {
            // The wait comes before the change, so a first entry of 0 acts at once. For pick,
            // unpick, pick, the changes fall at 0, 100 and 200 ms, all before the first delay of
            // 300 ms has run out.
            mark.at(after);
            mark.pick(picked);
            mark.changed();
        }
        mark.at(2000);
        EXPECT_EQ(mark.opacity(), c.endsPicked ? 1 : 0);
        if (c.endsPicked) {
            EXPECT_NEAR(mark.scale(), 1, 1e-6);
            EXPECT_EQ(mark.thread(), 1);
        } else {
            // Thread progress isn't compared here, because it depends on the path taken: an
            // ordinary unpick keeps it and a reduced one clears it.
            EXPECT_EQ(mark.scale(), 0.6);
        }
    }
}
