/*
 * Checks how a block fades, grows and slides into place, without waiting in real time. Each stage
 * loads a small QML block into a shown window, and the tests push a shared animation clock forward
 * by hand and read the block's values between steps. The cases cover the staggered start, reduced
 * motion, and a block that is hidden first and shown later.
 */
#include "FeltViews/Motion.h"
#include "Paint/SteppedAnimationDriver.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(Kobalin_UIPlugin)

namespace {

// One settling block in a shown window, on a clock that moves only when stepped.
struct Stage {
    // The order of these members matters: they are destroyed in reverse, so the block goes first,
    // while its window and engine still exist.
    QQmlEngine engine;
    QQuickWindow window;
    // Points to the shared instance; the stage does not own it.
    kbl::Paint::SteppedAnimationDriver *clock = nullptr;
    std::unique_ptr<QQuickItem> block;

    explicit Stage(int order, bool reduceMotion, bool visible = true)
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        window.resize(200, 200);
        window.show();
        clock = &kbl::Paint::SteppedAnimationDriver::instance();
        QQmlComponent component(&engine);
        component.setData(QByteArrayLiteral("import QtQuick\nimport Kobalin.UI\n"
                                            "SettleIn { Rectangle { implicitWidth: 100; implicitHeight: 40 } }"),
                          QUrl(QStringLiteral("qrc:/SettleInTest.qml")));
        // Initial properties are set before the component completes, so the block never runs with
        // a default order or visibility.
        block.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{QStringLiteral("order"), order}, {QStringLiteral("reduceMotion"), reduceMotion},
             {QStringLiteral("visible"), visible}})));
        if (!block)
            ADD_FAILURE() << component.errorString().toStdString();
        // The block gets its window only here. This sets the visual parent and leaves ownership
        // with `block`.
        block->setParentItem(window.contentItem());
    }

    QQuickItem *content() const { return block->property("contentItem").value<QQuickItem *>(); }
    double opacity() const { return content()->opacity(); }
    double scale() const { return content()->scale(); }
    double offset() const { return block->property("offset").toDouble(); }
};

} // namespace

// Hidden, a block is transparent, 3 % small and 10 low; it starts to move `order` × 40 ms after
// it comes on screen.
TEST(SettleIn, StartsAfterItsOrderTimesFortyMilliseconds)
{
    struct Row {
        int order;
        qint64 delayMs;
    };
    for (const Row row : {Row{0, 0}, Row{1, 40}, Row{5, 200}}) {
        SCOPED_TRACE(row.order);
        Stage stage(row.order, false);
        EXPECT_EQ(stage.opacity(), 0);
        EXPECT_DOUBLE_EQ(stage.scale(), 0.97);
        EXPECT_DOUBLE_EQ(stage.offset(), 10);
        // Order 0 has no wait to look into: stepping 10 ms short of its delay would turn the clock
        // back.
        if (row.delayMs > 16) {
            stage.clock->step(row.delayMs - 10);
            EXPECT_EQ(stage.opacity(), 0);
            EXPECT_DOUBLE_EQ(stage.offset(), 10);
        } else {
            stage.clock->step(row.delayMs);
        }
        stage.clock->step(32);
        EXPECT_GT(stage.opacity(), 0);
        EXPECT_LT(stage.offset(), 10);
        EXPECT_GT(stage.scale(), 0.97);
        // It follows the felt spring from its start.
        stage.clock->step(row.delayMs + 160 - stage.clock->elapsed());
        const double progress = stage.block->property("progress").toDouble();
        // The spring takes seconds, hence 0.16 for 160 ms.
        EXPECT_NEAR(progress, kbl::Motion::felt().valueAt(0.16), 0.02);
        EXPECT_NEAR(stage.offset(), 10 * (1 - progress), 1e-9);
        stage.clock->step(2000);
        EXPECT_EQ(stage.opacity(), 1);
        EXPECT_NEAR(stage.offset(), 0, 1e-9);
        EXPECT_NEAR(stage.scale(), 1, 1e-9);
    }
}

// With reduce motion a block only fades, at once whatever its order, over 0.15 s.
TEST(SettleIn, ReduceMotionOnlyFadesInAtOnce)
{
    for (int order : {0, 5}) {
        SCOPED_TRACE(order);
        Stage stage(order, true);
        EXPECT_EQ(stage.opacity(), 0);
        // Ten steps make 160 ms, already past the fade's 150, yet only half opacity is required
        // then; full opacity is due one step later, at 176.
        for (int ms = 0; ms < 150; ms += 16) {
            EXPECT_EQ(stage.scale(), 1);
            EXPECT_EQ(stage.offset(), 0);
            stage.clock->step(16);
        }
        EXPECT_GT(stage.opacity(), 0.5);
        stage.clock->step(16);
        EXPECT_EQ(stage.opacity(), 1);
    }
}

TEST(SettleIn, WaitsUntilShownAndSettlesOnlyOnce)
{
    Stage stage(0, false, false);
    // Time that passes while the block is hidden must not use up its entrance.
    stage.clock->step(1000);
    EXPECT_EQ(stage.opacity(), 0);
    stage.block->setVisible(true);
    stage.clock->step(1000);
    EXPECT_EQ(stage.opacity(), 1);
    // Hiding and showing again must not replay it: one 16 ms step later the block is still fully
    // in place.
    stage.block->setVisible(false);
    stage.block->setVisible(true);
    stage.clock->step(16);
    EXPECT_EQ(stage.opacity(), 1);
    EXPECT_NEAR(stage.offset(), 0, 1e-9);
}
