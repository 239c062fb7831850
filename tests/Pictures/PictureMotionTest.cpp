/*
 * Loads animated pictures from QML and checks their properties at chosen moments of a simulated
 * clock, so no test waits in real time. A Scene installs the clock, builds one picture and then
 * lets the test alternate between moving time forward, reading values and setting inputs. Expected
 * values come either from fixed delays or from the same MotionAnimation curves evaluated directly.
 * Times are absolute, counted from the picture's creation, and must be visited in increasing
 * order.
 */
#include "FeltViews/Motion.h"
#include "Theme/ThemeEnvironment.h"
#include "support/SteppedDriver.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <cmath>
#include <memory>

// Registers the statically linked QML module; without it the import of Kobalin.UI in each Scene
// could not be resolved in a static build.
Q_IMPORT_QML_PLUGIN(Kobalin_UIPlugin)

using namespace kbl;

namespace {

// One picture made from QML while a stepped clock drives every animation.
class Scene {
public:
    // The driver is installed before the picture is created, so animations that start on creation
    // already run on the stepped clock. A QML error is recorded with ADD_FAILURE because a fatal
    // assertion cannot return from a constructor; callers therefore assert ok() before reading
    // anything.
    explicit Scene(const QByteArray &qml)
    {
        m_driver.install();
        m_driver.tickThroughPauses();
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport Kobalin.UI\n" + qml, QUrl());
        m_object.reset(component.create());
        if (!m_object)
            ADD_FAILURE() << component.errorString().toStdString();
    }
    ~Scene()
    {
        // The picture has to go while the driver is still installed. Left to member destruction,
        // it would outlive the uninstall call, since members are destroyed after this body.
        m_object.reset();
        m_driver.uninstall();
    }

    bool ok() const { return bool(m_object); }
    qreal real(const char *name) const { return m_object->property(name).toReal(); }
    bool flag(const char *name) const { return m_object->property(name).toBool(); }
    void set(const char *name, const QVariant &value) { m_object->setProperty(name, value); }
    // Moves the clock to ms after the picture was made.
    void at(qint64 ms) { m_driver.run(ms - m_driver.now()); }

private:
    // Declaration order matters: members are destroyed in reverse, so the engine outlives the
    // object it created and the driver outlives both.
    SteppedDriver m_driver;
    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_object;
};

// Checkpoints built from an animation's own length follow along when its timing is changed.
int ms(const MotionAnimation &animation)
{
    return animation.milliseconds();
}

} // namespace

TEST(BagPictureMotion, PouchLiftsAfterTheDelayThenTheSackBreathesSevenStrokes)
{
    Scene bag("BagPicture { totalBytes: 500e9; freeBytes: 150e9; canFreeBytes: 10e9; otherVideoBytes: 40e9; reduce: false }");
    ASSERT_TRUE(bag.ok());
    EXPECT_TRUE(bag.flag("lifted"));
    EXPECT_TRUE(bag.flag("breathe"));
    EXPECT_NEAR(bag.real("freeLevel"), 90.8, 1e-9);
    EXPECT_NEAR(bag.real("canFreeLevel"), 93.8, 1e-9);
    EXPECT_NEAR(bag.real("otherLevel"), 104.68, 1e-9);
    EXPECT_NEAR(bag.real("pouchScale"), 0.84, 1e-9);

    // The lift waits 550 ms, so 540 is still before it starts. The extra 20 ms after its end leave
    // room for the clock's last step.
    bag.at(540);
    EXPECT_EQ(bag.real("lift"), 0);
    EXPECT_EQ(bag.real("breath"), 0);
    bag.at(550 + ms(Motion::felt()) / 2);
    EXPECT_GT(bag.real("lift"), 0.5);
    bag.at(550 + ms(Motion::felt()) + 20);
    EXPECT_EQ(bag.real("lift"), 1);

    // From 1 s on: out over 2 s, back over 2 s, … the seventh stroke ends out at 15 s.
    struct Mark {
        qint64 ms;
        qreal breath;
    };
    // At 12 s, 11 s of breathing make 5.5 strokes: the sixth is halfway back, so 0.5. At 13 s six
    // strokes are done and the value is 0. The mark at 20 s shows that it rests at 1 after the
    // seventh.
    for (const Mark m : {Mark{2000, 0.5}, Mark{3000, 1}, Mark{5000, 0}, Mark{7000, 1},
                         Mark{12000, 0.5}, Mark{13000, 0}, Mark{14000, 0.5}, Mark{15020, 1}, Mark{20000, 1}}) {
        bag.at(m.ms);
        EXPECT_NEAR(bag.real("breath"), m.breath, 0.02) << m.ms;
    }
}

TEST(BagPictureMotion, ReduceMotionFadesThePouchInAtOnceAndNeverBreathes)
{
    Scene bag("BagPicture { totalBytes: 500e9; freeBytes: 150e9; canFreeBytes: 10e9; reduce: true }");
    ASSERT_TRUE(bag.ok());
    EXPECT_FALSE(bag.flag("breathe"));
    // There is no 550 ms delay here: the fade is already under way at 70 ms and over by 160.
    bag.at(70);
    EXPECT_GT(bag.real("lift"), 0);
    EXPECT_LT(bag.real("lift"), 1);
    bag.at(160);
    EXPECT_EQ(bag.real("lift"), 1);
    // Later than 15 s, when the seven strokes would have ended, so breathing had every chance to
    // show.
    bag.at(16000);
    EXPECT_EQ(bag.real("breath"), 0);
    EXPECT_FALSE(bag.flag("breathe"));
}

TEST(BagPictureMotion, NewCanFreeAmountGlidesTheBandsOtherFiguresJump)
{
    Scene bag("BagPicture { totalBytes: 500e9; freeBytes: 150e9; canFreeBytes: 10e9; otherVideoBytes: 40e9; reduce: false }");
    ASSERT_TRUE(bag.ok());
    bag.at(2000);
    // 50 GB more to free: the pocket deepens from 93.8 to 104.4 and the pouch grows to 0.92.
    bag.set("canFreeBytes", 50e9);
    // A third of the way through, both values must lie strictly between their old and new figures,
    // which rules out a jump as well as an animation that has not begun.
    bag.at(2000 + ms(Motion::felt()) / 3);
    EXPECT_GT(bag.real("canFreeLevel"), 94);
    EXPECT_LT(bag.real("canFreeLevel"), 104);
    EXPECT_GT(bag.real("pouchScale"), 0.85);
    EXPECT_LT(bag.real("pouchScale"), 0.919);
    bag.at(2000 + ms(Motion::felt()) + 30);
    EXPECT_NEAR(bag.real("canFreeLevel"), 104.4, 1e-9);
    EXPECT_NEAR(bag.real("pouchScale"), 0.92, 1e-9);

    // Only the free space changes: the bands are placed at once.
    bag.set("freeBytes", 100e9);
    bag.at(4000 + 10);
    // 100 of 500 GB is 27.2 units, so the free level is 77.2; the pocket keeps its 13.6 units and
    // ends at 90.8.
    EXPECT_NEAR(bag.real("freeLevel"), 77.2, 1e-9);
    EXPECT_NEAR(bag.real("canFreeLevel"), 90.8, 1e-9);
}

TEST(PouchMotion, TiedPouchTiesWithItsSpringAfterAQuarterSecond)
{
    const MotionAnimation spring = MotionAnimation::spring(0.9, 0.72);
    {
        // The inner block ends this Scene, and so uninstalls its driver, before the reduced one
        // below installs its own.
        Scene pouch("TiedPouch { label: \"2.4\"; reduce: false }");
        ASSERT_TRUE(pouch.ok());
        EXPECT_TRUE(pouch.flag("tied"));
        pouch.at(240);
        EXPECT_EQ(pouch.real("tie"), 0);
        pouch.at(250 + 300);
        // The clock counts milliseconds but valueAt takes seconds: 300 ms after the 250 ms delay
        // is valueAt(0.3). The tolerance absorbs the stepping of the clock.
        EXPECT_NEAR(pouch.real("tie"), spring.valueAt(0.3), 0.05);
        pouch.at(250 + ms(spring) + 20);
        EXPECT_EQ(pouch.real("tie"), 1);
    }

    Scene reduced("TiedPouch { label: \"2.4\"; reduce: true }");
    ASSERT_TRUE(reduced.ok());
    reduced.at(70);
    EXPECT_GT(reduced.real("tie"), 0);
    reduced.at(160);
    EXPECT_EQ(reduced.real("tie"), 1);
}

TEST(PouchMotion, PermissionPouchDropsInAndItsMouthFollowsOpen)
{
    const MotionAnimation drop = MotionAnimation::spring(0.55, 0.6);
    const MotionAnimation mouth = MotionAnimation::spring(0.6, 0.62);
    {
        Scene pouch("PermissionPouch { open: true; reduce: false }");
        ASSERT_TRUE(pouch.ok());
        EXPECT_TRUE(pouch.flag("dropped"));
        EXPECT_EQ(pouch.real("openness"), 1); // drops in already open
        pouch.at(90);
        EXPECT_EQ(pouch.real("drop"), 0);
        pouch.at(100 + ms(drop) + 20);
        EXPECT_EQ(pouch.real("drop"), 1);

        // Must lie beyond the drop's last checkpoint, because the clock is only moved forward.
        const qint64 closed = 2000;
        pouch.at(closed);
        pouch.set("open", false);
        pouch.at(closed + 150);
        // Closing runs the spring from 1 down to 0, hence one minus its value, and starts without
        // the delay that the drop has.
        EXPECT_NEAR(pouch.real("openness"), 1 - mouth.valueAt(0.15), 0.05);
        pouch.at(closed + ms(mouth) + 20);
        EXPECT_EQ(pouch.real("openness"), 0);
    }

    Scene reduced("PermissionPouch { reduce: true }");
    ASSERT_TRUE(reduced.ok());
    reduced.at(160);
    EXPECT_EQ(reduced.real("drop"), 1);
    reduced.set("open", true);
    reduced.at(160 + 160);
    EXPECT_EQ(reduced.real("openness"), 1);
}

TEST(PouchMotion, FillingPouchAlwaysGlidesWithTheFeltSpringAndDrawsClamped)
{
    // The watcher is shared by the whole process, so the override starts from the environment's
    // settings, changes reduced motion alone, and is replaced by the environment's settings at the
    // end. It is set before the picture exists.
    AppearanceWatcher *watcher = ThemeEnvironment::instance()->appearanceWatcher();
    AppearanceOverrides reduce = AppearanceOverrides::fromEnvironment();
    reduce.reduceMotion = true;
    watcher->setOverrides(reduce);

    Scene pouch("FillingPouch { fill: 0 }");
    ASSERT_TRUE(pouch.ok());
    EXPECT_EQ(pouch.real("neckScale"), 0.85);
    struct Step {
        double fill;
        qreal from, level, neck;
    };
    qint64 now = 0;
    // Each step starts from the previous target, unclamped: shownFill really travels to 1.7 or
    // -0.3, while level is held to 0..1. The neck follows level as 0.85 + 0.25 × level, so 0.5
    // gives 0.975. NaN counts as 0.
    for (const Step s : {Step{1.7, 0, 1, 1.1}, Step{1.9, 1.7, 1, 1.1}, Step{-0.3, 1.9, 0, 0.85},
                         Step{std::nan(""), -0.3, 0, 0.85}, Step{0.5, 0, 0.5, 0.975}}) {
        SCOPED_TRACE(s.fill);
        pouch.set("fill", s.fill);
        const qreal to = std::isnan(s.fill) ? 0 : s.fill;
        pouch.at(now + 150); // the fade would be over; the spring is not
        // Progress as a fraction of the step, whatever its size or direction: going from 1.9 to
        // -0.3, a shown 0.8 is -1.1 / -2.2 = 0.5. It needs a target that differs from the start,
        // which holds for every row.
        const qreal done = (pouch.real("shownFill") - s.from) / (to - s.from);
        // The lower bound allows the animation to lag the clock by up to 30 ms.
        EXPECT_GT(done, Motion::felt().valueAt(0.12));
        EXPECT_LT(done, Motion::felt().valueAt(0.15) + 0.01);
        // Waits past the spring's end, so the next step starts from rest at the exact target.
        now += ms(Motion::felt()) + 30;
        pouch.at(now);
        EXPECT_NEAR(pouch.real("shownFill"), to, 1e-9);
        EXPECT_NEAR(pouch.real("level"), s.level, 1e-9);
        EXPECT_NEAR(pouch.real("neckScale"), s.neck, 1e-9);
    }
    watcher->setOverrides(AppearanceOverrides::fromEnvironment());
}
