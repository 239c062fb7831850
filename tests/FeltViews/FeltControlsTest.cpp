#include "FeltViews/FeltControlParts.h"
#include "ItemImage.h"
#include "QmlObject.h"
#include "Paint/SteppedAnimationDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace kbl;

namespace {

const AppTheme funky(ThemeKind::Funky);

bool inked(const ItemImage &image, qreal x, qreal y)
{
    return image.alpha(x, y) > 128;
}

} // namespace

TEST(StitchCircle, DashedRingInsideTheInsetWithItsShadow)
{
    StitchCircleItem ring;
    ring.setSize({44, 44});
    ring.setTheme(funky);
    ring.setInset(5);
    ring.setColor(Qt::black);
    ring.setLineWidth(2.1);
    ring.setDash(6);
    ring.setGap(4);
    const ItemImage plain(ring, 4);
    // On the circle of radius 17 about the centre, 2.1 wide; nothing inside or outside it.
    int gaps = 0;
    bool wasInked = true;
    for (int i = 0; i <= 3600; ++i) {
        const qreal a = 2 * std::numbers::pi * i / 3600;
        const bool now = inked(plain, 22 + 17 * std::cos(a), 22 + 17 * std::sin(a));
        gaps += wasInked && !now;
        wasInked = now;
    }
    EXPECT_NEAR(gaps, 2 * std::numbers::pi * 17 / 10, 1); // a dash and a gap every 10 points
    EXPECT_EQ(plain.alpha(22, 22), 0);
    EXPECT_EQ(plain.alpha(22 + 19.5, 22), 0);
    // With the shadow: 0.28 of Felt.shadow 0.8 below the stitches, where the plain ring is clear.
    ring.setShadow(true);
    EXPECT_GE(ring.overflow().bottom(), 0.8);
    const ItemImage shadowed(ring, 4);
    int shadowOnly = 0;
    for (qreal x = 10; x < 34; x += 0.25)
        shadowOnly += plain.alpha(x, 40.1) == 0 && shadowed.alpha(x, 40.1) > 30;
    EXPECT_GT(shadowOnly, 8);
}

TEST(FeltTrack, FillStitchAndTheShadowInsideTheTopLeftEdge)
{
    FeltTrackItem track;
    track.setSize({56, 32});
    track.setTheme(funky);
    track.setTextures({});
    const QColor fill = Felt::sage.resolve(Appearance::Light);
    track.setColor(fill);
    track.setStitchColor(Qt::black);
    const ItemImage image(track, 4);
    // The middle is the plain fill; the stitch runs 4 inside the edge in dashes of 4 with gaps of 3.
    EXPECT_EQ(image.at(28, 16), fill);
    int dashes = 0;
    bool was = false;
    for (qreal x = 16; x < 40; x += 0.25) {
        const bool now = image.at(x, 4) == QColor(Qt::black);
        dashes += now && !was;
        was = now;
    }
    EXPECT_NEAR(dashes, 24 / 7.0, 1);
    EXPECT_NE(image.at(28, 6.5), QColor(Qt::black));
    // The inner shadow darkens just inside the top edge, not inside the bottom one.
    const QColor top = image.at(28, 1.2);
    const QColor bottom = image.at(28, 30.8);
    EXPECT_LT(top.lightness(), fill.lightness() - 6);
    EXPECT_LT(top.lightness(), bottom.lightness() - 4);
    EXPECT_EQ(image.alpha(28, -0.8), 0); // clipped to the capsule
}

TEST(HitShape, OnlyTheShapeTakesHits)
{
    struct Case {
        FeltShape shape;
        qreal radius;
        QRectF rect;
        QPointF point;
        bool hit;
    };
    const Case cases[] = {
        {FeltShape::Circle, 0, {0, 0, 44, 44}, {22, 22}, true},
        {FeltShape::Circle, 0, {0, 0, 44, 44}, {22, 1}, true},
        {FeltShape::Circle, 0, {0, 0, 44, 44}, {3, 3}, false},
        {FeltShape::RoundedRect, 16, {0, 0, 300, 54}, {1, 1}, false},
        {FeltShape::RoundedRect, 16, {0, 0, 300, 54}, {8, 27}, true},
        {FeltShape::RoundedRect, 16, {0, 0, 300, 54}, {150, 0.5}, true},
        {FeltShape::RoundedRect, 0, {0, 4, 80, 36}, {40, 2}, false},
        {FeltShape::RoundedRect, 0, {0, 4, 80, 36}, {0.5, 4.5}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.shape) << " " << c.point.x() << "," << c.point.y());
        HitShape mask;
        mask.setShape(c.shape);
        mask.setRadius(c.radius);
        mask.setRect(c.rect);
        EXPECT_EQ(mask.contains(c.point), c.hit);
    }
}

TEST(FeltToggleTrack, SpringsOrFadesFromEndToEnd)
{
    struct Case {
        bool reduceMotion;
        qint64 settledBy; // ms, a frame included
    };
    auto &driver = Paint::SteppedAnimationDriver::instance();
    for (const Case c : {Case{false, 1000}, Case{true, 180}}) {
        SCOPED_TRACE(c.reduceMotion);
        QmlObject track(QStringLiteral("FeltToggleTrack {}"), {{QStringLiteral("reduceMotion"), c.reduceMotion}});
        ASSERT_TRUE(track.item()) << track.errors().toStdString();
        auto *knob = track.child<QQuickItem>(QStringLiteral("knob"));
        ASSERT_TRUE(knob);
        EXPECT_EQ(track.item()->implicitWidth(), 56);
        EXPECT_EQ(track.item()->implicitHeight(), 32);
        EXPECT_EQ(knob->x(), 0); // the knob's felt from 2 to 30
        track.item()->setProperty("isOn", true);
        driver.step(80);
        EXPECT_GT(knob->x(), 2);
        EXPECT_LT(knob->x(), 22);
        qreal peak = 0;
        for (qint64 ms = 80; ms < c.settledBy; ms += 10) {
            driver.step(10);
            peak = std::max(peak, knob->x());
        }
        EXPECT_NEAR(knob->x(), 24, 1e-6); // from 26 to 54
        // The spring runs past the end before it settles; the fade does not.
        if (c.reduceMotion)
            EXPECT_LE(peak, 24);
        else
            EXPECT_GT(peak, 24.2);
        driver.step(500);
    }
}

TEST(FeltToggleTrack, FirstValueShowsAtOnce)
{
    QmlObject track(QStringLiteral("FeltToggleTrack {}"), {{QStringLiteral("isOn"), true}});
    ASSERT_TRUE(track.item()) << track.errors().toStdString();
    EXPECT_EQ(track.child<QQuickItem>(QStringLiteral("knob"))->x(), 24);
}
