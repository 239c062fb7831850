#include "FeltViews/FeltIcon.h"
#include "ItemImage.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <cmath>
#include <memory>
#include <numbers>

Q_IMPORT_QML_PLUGIN(Kobalin_UIPlugin)

using namespace kbl;

namespace {

std::unique_ptr<FeltIconItem> icon(const QString &name, qreal side = 0, bool left = false,
                                   Appearance appearance = Appearance::Light)
{
    auto item = std::make_unique<FeltIconItem>();
    item->setName(name);
    item->setSide(side);
    item->setPointsLeft(left);
    item->setTheme(AppTheme(ThemeKind::Funky, appearance));
    item->setSize({item->implicitWidth(), item->implicitHeight()});
    return item;
}

bool inked(const ItemImage &image, qreal x, qreal y)
{
    return image.alpha(x, y) > 128;
}

// The inked stretch of the row through y, in item coordinates at the image's resolution.
std::pair<qreal, qreal> inkedSpan(const ItemImage &image, qreal y, qreal from, qreal to)
{
    qreal first = NAN, last = NAN;
    for (qreal x = from; x < to; x += 1 / image.ratio) {
        if (inked(image, x, y)) {
            if (std::isnan(first))
                first = x;
            last = x + 1 / image.ratio;
        }
    }
    return {first, last};
}

QColor ink2(Appearance appearance) { return Felt::ink2.resolve(appearance); }

} // namespace

TEST(FeltIcon, ChevronScalesItsBoxAndPointsEitherWay)
{
    // Scaled twice from 20 × 20: the tip of the left chevron at (10, 20), of the right one at (30, 20).
    const ItemImage left(*icon(QStringLiteral("chevron"), 40, true), 4);
    const ItemImage right(*icon(QStringLiteral("chevron"), 40, false), 4);
    const auto [leftFirst, leftLast] = inkedSpan(left, 20, -2, 42);
    const auto [rightFirst, rightLast] = inkedSpan(right, 20, -2, 42);
    EXPECT_NEAR(leftFirst, 10, 0.75);
    EXPECT_NEAR(rightLast, 30, 0.75);
    // Mirrored: the outer arms' ends sit at x 30.8 (left) and 9.2 (right) on the row through y 10.
    EXPECT_NEAR(inkedSpan(left, 10.4, -2, 42).second, 30.8, 0.75);
    EXPECT_NEAR(inkedSpan(right, 10.4, -2, 42).first, 9.2, 0.75);
    EXPECT_EQ(left.at(12, 20), ink2(Appearance::Light));
}

TEST(FeltIcon, GearAtFiftySixKeepsItsProportionsAndAPointSizedShadow)
{
    const auto gear = icon(QStringLiteral("simpleGear"), 56);
    const ItemImage image(*gear, 2);
    const QPointF c(28, 28);
    auto at = [&](qreal degrees, qreal radius) {
        const qreal a = degrees * std::numbers::pi / 180;
        return c + QPointF(std::sin(a) * radius, -std::cos(a) * radius);
    };
    // Teeth reach 25.2 from the centre, every 45°.
    for (const qreal degrees : {0.0, 45.0, 90.0, 180.0, 315.0}) {
        SCOPED_TRACE(degrees);
        EXPECT_TRUE(inked(image, at(degrees, 24.6).x(), at(degrees, 24.6).y()));
        EXPECT_FALSE(inked(image, at(degrees, 25.9).x(), at(degrees, 25.9).y()));
    }
    // Between two teeth only the wheel's circle, of diameter 34.4.
    EXPECT_TRUE(inked(image, at(22.5, 16.6).x(), at(22.5, 16.6).y()));
    EXPECT_FALSE(inked(image, at(22.5, 18).x(), at(22.5, 18).y()));
    // Where a tooth overlaps the circle the wheel is one filled shape, not a hole.
    EXPECT_EQ(image.at(at(0, 15).x(), at(0, 15).y()), ink2(Appearance::Light));
    EXPECT_EQ(image.at(at(90, 15).x(), at(90, 15).y()), ink2(Appearance::Light));
    // The hub, of diameter 15.2, in cream.
    EXPECT_EQ(image.at(28 + 7, 28), Felt::cream.resolve(Appearance::Light));
    EXPECT_EQ(image.at(28 + 8.4, 28), ink2(Appearance::Light));
    // The shadow, 1.4 down and blurred by 1.1 whatever the size, fades out within a few points
    // below the bottom tooth's edge at y 53.2 (scaled by 2 it would still show at 58.5).
    EXPECT_GE(image.alpha(28.6, 55.2), 12);
    EXPECT_LE(image.alpha(28.6, 58.5), 1);
}

TEST(FeltIcon, FramesAreFixedAndTheCrossIsNotScaled)
{
    struct Case {
        const char *name;
        qreal side;
        QSizeF frame;
    };
    for (const Case &c : {Case{"cross", 0, {12, 12}}, Case{"stack", 0, {26, 22}}, Case{"sort", 0, {14, 14}},
                          Case{"arrow", 0, {16, 10}}, Case{"simpleGear", 26, {26, 26}}, Case{"chevron", 20, {20, 20}},
                          Case{"pause", 0, {16, 18}}, Case{"play", 0, {16, 18}}, Case{"close", 0, {14, 14}},
                          Case{"cloud", 0, {20, 18}}, Case{"plus", 0, {14, 14}}, Case{"Cloud", 0, {0, 0}}}) {
        SCOPED_TRACE(c.name);
        const auto item = icon(QString::fromLatin1(c.name), c.side);
        item->setSize({50, 50});
        EXPECT_EQ(QSizeF(item->implicitWidth(), item->implicitHeight()), c.frame);
    }
    // Framed at 40 × 40 the 12-point cross sits in the middle at its own size.
    const auto cross = icon(QStringLiteral("cross"));
    cross->setSize({40, 40});
    const ItemImage image(*cross, 2);
    EXPECT_EQ(image.at(20, 20), Felt::threadCoral.resolve(Appearance::Light));
    EXPECT_TRUE(inked(image, 17.5, 17.5));   // (3.5, 3.5) of the centred frame
    EXPECT_FALSE(inked(image, 15.5, 15.5));  // before its line starts at (3, 3)
    EXPECT_FALSE(inked(image, 12.5, 27.5));
}

TEST(FeltIcon, ColoursFollowTheAppearance)
{
    struct Case {
        const char *name;
        QPointF point;
        LightDark colour;
    };
    for (const Case &c : {Case{"pause", {4.2, 9}, Felt::ink2}, Case{"play", {6, 9}, Felt::ink2},
                          Case{"close", {7, 7}, Felt::ink2}, Case{"plus", {7, 2}, Felt::ink2},
                          Case{"cloud", {10, 12}, Felt::sky}, Case{"cloud", {10, 15}, Felt::ink2},
                          Case{"stack", {13, 17}, Felt::sage}, Case{"stack", {13, 4}, Felt::butter}}) {
        for (const Appearance appearance : {Appearance::Light, Appearance::Dark}) {
            SCOPED_TRACE(std::string(c.name) + (appearance == Appearance::Dark ? " dark" : " light"));
            const ItemImage image(*icon(QString::fromLatin1(c.name), 0, false, appearance), 2);
            EXPECT_EQ(image.at(c.point.x(), c.point.y()), c.colour.resolve(appearance));
        }
    }
}

// What a screen reader finds in a window: every announced element's role and name.
TEST(FeltIcon, OnlyTheCloudIsAnnounced)
{
    QAccessible::setActive(true);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
import Kobalin.UI
Window {
    width: 300; height: 80
    Row {
        FeltIcon { name: "cross" }
        FeltIcon { name: "stack" }
        FeltIcon { name: "sort" }
        FeltIcon { name: "arrow" }
        FeltIcon { name: "simpleGear"; size: 26 }
        FeltIcon { name: "chevron"; size: 20 }
        FeltIcon { name: "pause" }
        FeltIcon { name: "play" }
        FeltIcon { name: "close" }
        FeltIcon { name: "cloud" }
        FeltIcon { name: "plus" }
    }
}
)",
                      QUrl(QStringLiteral("qrc:/test/Icons.qml")));
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    auto *window = qobject_cast<QQuickWindow *>(object.get());
    ASSERT_TRUE(window);
    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(window);
    ASSERT_TRUE(root);
    QStringList announced;
    std::function<void(QAccessibleInterface *)> collect = [&](QAccessibleInterface *iface) {
        for (int i = 0; i < iface->childCount(); ++i) {
            QAccessibleInterface *child = iface->child(i);
            if (!child)
                continue;
            announced.append(QString::number(int(child->role())) + QLatin1Char(':') + child->text(QAccessible::Name));
            collect(child);
        }
    };
    collect(root);
    EXPECT_EQ(announced, QStringList{QString::number(int(QAccessible::Graphic)) + QStringLiteral(":In the cloud")});
}
