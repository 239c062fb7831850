#include "FeltViews/Motion.h"
#include "Paint/SteppedAnimationDriver.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <memory>

// The hero amount's count-up, underline and springs, and the storage bar's delayed springs, on
// a clock that moves only when stepped. CTest runs these under en_GB and again under de_DE.

namespace {

constexpr double GB = 1e9;

struct Stage {
    QQmlEngine engine;
    QQuickWindow window;
    kbl::Paint::SteppedAnimationDriver *clock = nullptr;
    std::unique_ptr<QQuickItem> item;

    Stage(const QByteArray &type, const QVariantMap &properties)
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        window.resize(400, 300);
        window.show();
        clock = &kbl::Paint::SteppedAnimationDriver::instance();
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Kobalin.UI\n" + type + " { width: 320 }",
                          QUrl(QStringLiteral("qrc:/AmountMotionTest.qml")));
        item.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties)));
        if (!item) {
            ADD_FAILURE() << component.errorString().toStdString();
            return;
        }
        item->setParentItem(window.contentItem());
    }

    double number(const char *name) const { return item->property(name).toDouble(); }
    QQuickItem *child(const char *property) const { return item->property(property).value<QQuickItem *>(); }
    QString shownText() const { return child("numberItem")->property("text").toString(); }
    QString unit() const { return child("unitItem")->property("text").toString(); }
    double segmentWidth(int i) const
    {
        const QVariantList segments = item->property("segments").value<QVariantList>();
        QQuickItem *segment = i < segments.size() ? segments[i].value<QQuickItem *>() : nullptr;
        return segment ? segment->width() : -1;
    }
};

QVariantMap hero(double bytes, bool reduceMotion, bool underline = true)
{
    return {{QStringLiteral("bytes"), bytes},
            {QStringLiteral("underline"), underline},
            {QStringLiteral("size"), 72},
            {QStringLiteral("reduceMotion"), reduceMotion}};
}

} // namespace

// Counts up from 0 over 0.7 s on the ease-out curve; the underline waits 0.6 s, then is sewn
// in over 0.55 s. The number always reads as the split writes it, whatever the locale.
TEST(HeroAmountMotion, CountsUpThenSewsTheUnderline)
{
    Stage stage("HeroAmount", hero(1.234 * GB, false));
    ASSERT_TRUE(stage.item);
    EXPECT_EQ(stage.unit(), QStringLiteral("GB"));
    stage.clock->step(16);
    EXPECT_LT(stage.number("shown"), 1.2);

    stage.clock->step(350 - stage.clock->elapsed());
    EXPECT_NEAR(stage.number("shown"), 1.2 * kbl::Motion::countUp().valueAt(0.35), 0.03);
    EXPECT_EQ(stage.number("sewn"), 0);

    stage.clock->step(600 - stage.clock->elapsed());
    EXPECT_EQ(stage.number("sewn"), 0);
    stage.clock->step(880 - stage.clock->elapsed());
    EXPECT_DOUBLE_EQ(stage.number("shown"), 1.2);
    EXPECT_EQ(stage.shownText(), QStringLiteral("1.2"));
    EXPECT_NEAR(stage.number("sewn"), kbl::Motion::stitch().valueAt(0.28), 0.05);
    EXPECT_GT(stage.number("sewn"), 0);

    stage.clock->step(1300 - stage.clock->elapsed());
    EXPECT_DOUBLE_EQ(stage.number("sewn"), 1);
}

// A later change springs from the old number to the new one; the unit and the decimals switch
// at once and the underline stays sewn.
TEST(HeroAmountMotion, LaterChangesSpring)
{
    Stage stage("HeroAmount", hero(950e6, false));
    ASSERT_TRUE(stage.item);
    stage.clock->step(1500);
    EXPECT_EQ(stage.shownText(), QStringLiteral("950"));
    EXPECT_DOUBLE_EQ(stage.number("sewn"), 1);

    stage.item->setProperty("bytes", 1.2 * GB);
    EXPECT_EQ(stage.unit(), QStringLiteral("GB"));
    EXPECT_EQ(stage.shownText(), QStringLiteral("950.0"));
    stage.clock->step(48);
    const double early = stage.number("shown");
    EXPECT_LT(early, 950);
    EXPECT_GT(early, 1.2);
    const kbl::MotionAnimation spring = kbl::MotionAnimation::spring(0.32, 0.6);
    stage.clock->step(2 * spring.milliseconds());
    EXPECT_DOUBLE_EQ(stage.number("shown"), 1.2);
    EXPECT_EQ(stage.shownText(), QStringLiteral("1.2"));
    EXPECT_DOUBLE_EQ(stage.number("sewn"), 1);
}

// With reduce motion the amount and the underline are there at once, and changes jump.
TEST(HeroAmountMotion, ReduceMotionJumps)
{
    Stage stage("HeroAmount", hero(1.234 * GB, true));
    ASSERT_TRUE(stage.item);
    EXPECT_DOUBLE_EQ(stage.number("shown"), 1.2);
    EXPECT_DOUBLE_EQ(stage.number("sewn"), 1);
    stage.item->setProperty("bytes", 350e6);
    EXPECT_DOUBLE_EQ(stage.number("shown"), 350);
    EXPECT_EQ(stage.shownText(), QStringLiteral("350"));
    EXPECT_EQ(stage.unit(), QStringLiteral("MB"));
}

// Growing canFree from 0 to 10 GB on the worked example: everything else (rank 0) shrinks at
// once, can free (rank 3) grows 0.15 s later, the other two keep their widths.
TEST(StorageBarMotion, LargestSegmentMovesFirst)
{
    const QVariantMap start{{QStringLiteral("total"), 500 * GB}, {QStringLiteral("free"), 150 * GB},
                            {QStringLiteral("canFree"), 0.0}, {QStringLiteral("otherVideos"), 40 * GB}};
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce);
        QVariantMap properties = start;
        properties.insert(QStringLiteral("reduceMotion"), reduce);
        Stage stage("StorageBar", properties);
        ASSERT_TRUE(stage.item);
        stage.clock->step(16);
        EXPECT_EQ(stage.segmentWidth(0), 0);
        EXPECT_NEAR(stage.segmentWidth(2), 311 * 0.62, 1e-6);
        const double other = stage.segmentWidth(1);
        const double free = stage.segmentWidth(3);

        stage.item->setProperty("canFree", 10 * GB);
        if (reduce) {
            EXPECT_NEAR(stage.segmentWidth(0), 311 * 0.02, 1e-6);
            EXPECT_NEAR(stage.segmentWidth(2), 311 * 0.6, 1e-6);
            continue;
        }
        stage.clock->step(64);
        EXPECT_LT(stage.segmentWidth(2), 311 * 0.62 - 0.5);
        EXPECT_EQ(stage.segmentWidth(0), 0);
        stage.clock->step(150 - 64 - 16);
        EXPECT_EQ(stage.segmentWidth(0), 0);
        stage.clock->step(64);
        EXPECT_GT(stage.segmentWidth(0), 0);
        EXPECT_EQ(stage.segmentWidth(1), other);
        EXPECT_EQ(stage.segmentWidth(3), free);
        stage.clock->step(2000);
        EXPECT_NEAR(stage.segmentWidth(0), 311 * 0.02, 1e-6);
        EXPECT_NEAR(stage.segmentWidth(2), 311 * 0.6, 1e-6);
    }
}
