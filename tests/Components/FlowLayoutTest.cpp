#include "Components/FlowLayout.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest/quicktest.h>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

#include <limits>
#include <memory>

Q_IMPORT_QML_PLUGIN(Kobalin_UIPlugin)

namespace {

using kbl::arrange;

constexpr qreal unlimited = std::numeric_limits<qreal>::infinity();

struct FlowCase {
    const char *name;
    QList<QSizeF> sizes;
    qreal spacing;
    qreal rowSpacing;
    qreal available;
    QList<QPointF> positions;
    QSizeF size;
};

class FlowArrange : public testing::TestWithParam<FlowCase> {};

TEST_P(FlowArrange, PlacesAndSizes)
{
    const FlowCase &c = GetParam();
    const kbl::FlowArrangement got = arrange(c.sizes, c.spacing, c.rowSpacing, c.available);
    EXPECT_EQ(got.positions, c.positions);
    EXPECT_EQ(got.size, c.size);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlowArrange,
    testing::Values(
        // The third child would end at 316 > 300: it wraps; the rows are 30 and 20 high.
        FlowCase{"threeOfHundredIn300", {{100, 30}, {100, 20}, {100, 20}}, 8, 4, 300,
                 {{0, 0}, {108, 0}, {0, 34}}, {208, 54}},
        // Ending exactly on the edge stays on the row.
        FlowCase{"exactFitStays", {{100, 10}, {92, 10}}, 8, 4, 200, {{0, 0}, {108, 0}}, {200, 10}},
        // One point more wraps.
        FlowCase{"onePastTheEdgeWraps", {{100, 10}, {93, 10}}, 8, 4, 200, {{0, 0}, {0, 14}}, {100, 24}},
        // A child wider than the width starts its row and overflows; the width reported is the one given.
        FlowCase{"tooWideSitsAlone", {{50, 10}, {400, 12}, {50, 10}}, 8, 0, 300,
                 {{0, 0}, {0, 10}, {0, 22}}, {300, 32}},
        FlowCase{"tooWideFirst", {{400, 12}}, 8, 0, 300, {{0, 0}}, {300, 12}},
        // Without a width every child shares one row.
        FlowCase{"noWidthOneRow", {{100, 10}, {120, 16}, {90, 12}}, 4, 0, unlimited,
                 {{0, 0}, {104, 0}, {228, 0}}, {318, 16}},
        FlowCase{"noChildren", {}, 8, 4, 300, {}, {0, 0}}),
    [](const testing::TestParamInfo<FlowCase> &info) { return std::string(info.param.name); });

// Filling a row: children that fit on one row gain the same whole share of the spare width and
// what is left over is split between the ends; children that do not fit wrap as ever.
TEST(FlowArrangeFill, SharesTheSpareWidthOfOneRow)
{
    const QList<QSizeF> three{{50, 20}, {70, 30}, {60, 20}};
    // 300 - 180 = 120 spare: 40 each, nothing left.
    kbl::FlowArrangement got = arrange(three, 0, 4, 300, true);
    EXPECT_EQ(got.widths, (QList<qreal>{90, 110, 100}));
    EXPECT_EQ(got.positions, (QList<QPointF>{{0, 0}, {90, 0}, {200, 0}}));
    EXPECT_EQ(got.size, QSizeF(300, 30));
    // With 8 between them, 302 - 196 = 106 spare: 35 each, and the point left over is split
    // between the ends.
    got = arrange(three, 8, 4, 302, true);
    EXPECT_EQ(got.widths, (QList<qreal>{85, 105, 95}));
    EXPECT_EQ(got.positions, (QList<QPointF>{{0.5, 0}, {93.5, 0}, {206.5, 0}}));
    // Too wide for one row, or no width to fill: each child keeps its own width.
    for (const qreal available : {170.0, unlimited}) {
        got = arrange(three, 0, 4, available, true);
        EXPECT_EQ(got.widths, (QList<qreal>{50, 70, 60}));
        EXPECT_EQ(got.positions, arrange(three, 0, 4, available).positions);
    }
    EXPECT_TRUE(arrange({}, 0, 0, 300, true).widths.isEmpty());
}

// The item: children at their implicit sizes, wrapped in the width given, its implicit size what
// they need; a child that grows moves the ones after it.
TEST(FlowLayoutItem, ArrangesItsChildrenAndFollowsTheirSizes)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Kobalin.UI
        Item {
            property alias flow: flow
            property alias grower: grower
            FlowLayout {
                id: flow
                width: 300
                spacing: 8
                rowSpacing: 4
                Item { implicitWidth: 100; implicitHeight: 30 }
                Item { id: grower; implicitWidth: 100; implicitHeight: 20 }
                Item { implicitWidth: 100; implicitHeight: 20 }
                Item { implicitWidth: 100; implicitHeight: 20; visible: false }
            }
        })",
                      QUrl());
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(component.create()));
    ASSERT_TRUE(root) << qPrintable(component.errorString());
    QQuickWindow window;
    window.resize(400, 200);
    root->setParentItem(window.contentItem());
    window.show();
    auto *flow = root->property("flow").value<QQuickItem *>();
    auto *grower = root->property("grower").value<QQuickItem *>();
    const auto settle = [&] { ASSERT_TRUE(QQuickTest::qWaitForPolish(flow)); };
    settle();

    const QList<QQuickItem *> kids = flow->childItems();
    EXPECT_EQ(kids[1]->position(), QPointF(108, 0));
    EXPECT_EQ(kids[2]->position(), QPointF(0, 34));
    EXPECT_EQ(kids[2]->size(), QSizeF(100, 20));
    EXPECT_EQ(flow->implicitWidth(), 208);
    EXPECT_EQ(flow->implicitHeight(), 54);

    grower->setImplicitWidth(200);
    settle();
    EXPECT_EQ(grower->width(), 200);
    EXPECT_EQ(grower->position(), QPointF(0, 34));
    EXPECT_EQ(kids[2]->position(), QPointF(0, 58));
    EXPECT_EQ(flow->implicitWidth(), 200);
    EXPECT_EQ(flow->implicitHeight(), 78);
}

} // namespace
