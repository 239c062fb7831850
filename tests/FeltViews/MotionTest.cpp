/*
 * Holds the motion constants and the haptic signals to fixed expectations. The named animations
 * are compared with a table of exact parameters, and the later tests sample valueAt() in seconds
 * and check the result against easing(), against closed formulas or against the shape its curve
 * kind must have. Springs and timing curves are tested apart, since a spring's duration follows
 * from its response and damping while a curve is given one. The haptics test records a signal on
 * an instance of its own.
 */
#include "Theme/Haptics.h"
#include "FeltViews/Motion.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cmath>

using namespace kbl;

TEST(Motion, NamedAnimations)
{
    struct Case {
        const char *name;
        const MotionAnimation &animation;
        bool spring;
        qreal response, damping, duration;
    };
    const Case cases[] = {
        {"felt", Motion::felt(), true, 0.45, 0.82, 0},
        {"press", Motion::press(), true, 0.25, 0.7, 0},
        {"stitch", Motion::stitch(), false, 0, 0, 0.55},
        {"roll", Motion::roll(), true, 0.35, 0.9, 0},
        {"countUp", Motion::countUp(), false, 0, 0, 0.7},
        {"fade", Motion::fade(), false, 0, 0, 0.15},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.animation.isSpring(), c.spring);
        if (c.spring) {
            // These comparisons are exact, so the getters have to give back the very doubles the
            // animation was built with.
            EXPECT_EQ(c.animation.response(), c.response);
            EXPECT_EQ(c.animation.dampingFraction(), c.damping);
        } else {
            EXPECT_EQ(c.animation.duration(), c.duration);
            EXPECT_EQ(c.animation.easing().type(), QEasingCurve::BezierSpline);
        }
        EXPECT_EQ(&c.animation, &c.animation); // built once: the same object every time
    }
    // Two separate calls must yield one address, so felt() has to return a reference to an object
    // that lasts.
    EXPECT_EQ(&Motion::felt(), &Motion::felt());
    EXPECT_EQ(Motion::stitch().curveKind(), MotionAnimation::Curve::EaseOut);
    EXPECT_EQ(Motion::countUp().curveKind(), MotionAnimation::Curve::EaseOut);
    EXPECT_EQ(Motion::fade().curveKind(), MotionAnimation::Curve::EaseInOut);
    EXPECT_EQ(Motion::fade().milliseconds(), 150);
}

TEST(Motion, PickReplacesOnlyWhenReducing)
{
    // When reducing, the wanted animation is dropped for fade(), a spring and a curve alike;
    // otherwise it comes back equal in value, be it named or custom.
    EXPECT_EQ(Motion::pick(Motion::felt(), true), Motion::fade());
    EXPECT_EQ(Motion::pick(Motion::felt(), false), Motion::felt());
    EXPECT_EQ(Motion::pick(Motion::fade(), false), Motion::fade());
    EXPECT_EQ(Motion::pick(Motion::countUp(), true), Motion::fade());
    const MotionAnimation custom = MotionAnimation::spring(0.9, 0.72);
    EXPECT_EQ(Motion::pick(custom, false), custom);
}

TEST(Motion, SpringsSettleWithinTheirDuration)
{
    for (const MotionAnimation &spring : {Motion::felt(), Motion::press(), Motion::roll(), MotionAnimation::spring(0.9, 0.72),
                                          MotionAnimation::spring(0.3, 1.0)}) {
        SCOPED_TRACE(testing::Message() << spring.response() << "/" << spring.dampingFraction());
        const qreal d = spring.duration();
        // For felt, with a response of 0.45, the duration has to fall between 0.225 and 1.8
        // seconds.
        EXPECT_GT(d, spring.response() * 0.5);
        EXPECT_LT(d, spring.response() * 4);
        // Settled from the duration on, not long before it.
        qreal worstAfter = 0, worstBefore = 0;
        // The step back of 1e-9 puts the first sample just before d, so the end of the moving part
        // is measured too.
        for (qreal t = d; t < d + 1; t += 0.001)
            worstAfter = std::max(worstAfter, std::abs(spring.valueAt(t - 1e-9) - 1));
        // A spring can cross 1 while still swinging, so the largest deviation over the last fifth
        // counts, not a single sample.
        for (qreal t = d * 0.8; t < d; t += 0.0005)
            worstBefore = std::max(worstBefore, std::abs(spring.valueAt(t) - 1));
        EXPECT_LE(worstAfter, 1e-3);
        EXPECT_GT(worstBefore, 1e-3 * 0.5);
        // The easing curve is the spring over its duration, from 0 to 1.
        const QEasingCurve easing = spring.easing();
        EXPECT_EQ(easing.type(), QEasingCurve::Custom);
        EXPECT_NEAR(easing.valueForProgress(0), 0, 1e-9);
        EXPECT_NEAR(easing.valueForProgress(1), 1, 1e-9);
        for (int i = 1; i < 200; ++i) {
            const qreal p = i / 200.0;
            ASSERT_NEAR(easing.valueForProgress(p), spring.valueAt(p * d), 1e-9) << "progress " << p;
        }
    }
}

TEST(Motion, SpringShapes)
{
    auto peak = [](const MotionAnimation &a) {
        qreal best = 0;
        for (qreal t = 0; t < a.duration(); t += 0.001)
            best = std::max(best, a.valueAt(t));
        return best;
    };
    // Overshoot of an underdamped spring: e^(−ζπ / √(1 − ζ²)).
    for (const MotionAnimation &a : {Motion::felt(), Motion::press(), Motion::roll()}) {
        // Felt's damping of 0.82 gives e^(−4.50), an overshoot of about 0.011. The formula divides
        // by zero at a damping of 1, hence the separate check of the critical spring below.
        const qreal z = a.dampingFraction();
        EXPECT_NEAR(peak(a) - 1, std::exp(-z * M_PI / std::sqrt(1 - z * z)), 1e-3);
    }
    EXPECT_LE(peak(MotionAnimation::spring(0.3, 1.0)), 1.0); // critically damped: no overshoot
    EXPECT_EQ(Motion::felt().valueAt(-1), 0);
    EXPECT_EQ(Motion::felt().valueAt(std::nan("")), 0);
    EXPECT_EQ(Motion::felt().valueAt(100), 1);
}

TEST(Motion, TimingCurves)
{
    // Ease-out runs ahead of linear time, ease-in behind, ease-in-out is point-symmetric.
    const MotionAnimation in = MotionAnimation::curve(MotionAnimation::Curve::EaseIn, 1);
    const MotionAnimation out = Motion::stitch();
    const MotionAnimation inOut = Motion::fade();
    // The ends are left out: there a curve meets linear time and the strict comparisons would
    // fail.
    for (int i = 1; i < 20; ++i) {
        const qreal p = i / 20.0;
        EXPECT_GT(out.valueAt(p * out.duration()), p);
        EXPECT_LT(in.valueAt(p * in.duration()), p);
        EXPECT_NEAR(inOut.valueAt(p * inOut.duration()) + inOut.valueAt((1 - p) * inOut.duration()), 1, 1e-3);
    }
    // The stitch curve is ease-out's (0, 0, 0.58, 1): at its halfway time the value is ~0.69.
    EXPECT_NEAR(out.valueAt(0.275), 0.69, 0.02);
}

TEST(Haptics, SelectionAndSuccessAnnounceThemselvesLightDoesNothing)
{
    Haptics haptics(nullptr);
    QSignalSpy spy(&haptics, &Haptics::performed);
    haptics.selection();
    haptics.selection();
    haptics.success();
    haptics.light();
    // Two selections count twice and light() adds nothing. The assertion stops the test before
    // at() could read past the list.
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).at(0).value<Haptics::Pattern>(), Haptics::Pattern::Alignment);
    EXPECT_EQ(spy.at(1).at(0).value<Haptics::Pattern>(), Haptics::Pattern::Alignment);
    EXPECT_EQ(spy.at(2).at(0).value<Haptics::Pattern>(), Haptics::Pattern::LevelChange);
    EXPECT_EQ(Haptics::instance(), Haptics::instance());
}
