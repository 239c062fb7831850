#include "Components/MiniIcon.h"
#include "ItemImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace kbl;

namespace {

std::unique_ptr<MiniIconItem> icon(const QString &name, QColor color = Qt::black, bool right = true)
{
    auto item = std::make_unique<MiniIconItem>();
    item->setName(name);
    item->setColor(color);
    item->setPointsRight(right);
    item->setSize({item->implicitWidth(), item->implicitHeight()});
    return item;
}

bool inked(const ItemImage &image, qreal x, qreal y)
{
    return image.alpha(x, y) > 128;
}

} // namespace

TEST(MiniIcon, ReportsItsBoxWhateverItIsGiven)
{
    struct Case {
        const char *name;
        QSizeF box;
    };
    for (const Case &c : {Case{"check", {16, 16}}, Case{"pause", {14, 16}}, Case{"play", {14, 15}},
                          Case{"arrow", {14, 10}}, Case{"chevron", {22, 22}}, Case{"gear", {24, 24}},
                          Case{"Gear", {0, 0}}}) {
        SCOPED_TRACE(c.name);
        const auto item = icon(QString::fromLatin1(c.name));
        item->setSize({60, 8});
        EXPECT_EQ(QSizeF(item->implicitWidth(), item->implicitHeight()), c.box);
    }
    // In a larger item the drawing keeps its size, centred: the play triangle's left edge at
    // x 2 of its box, which is 13 in from the left of a 40-point item.
    const auto play = icon(QStringLiteral("play"));
    play->setSize({40, 15});
    const ItemImage image(*play, 4);
    EXPECT_TRUE(inked(image, 13 + 2.3, 7.5));
    EXPECT_FALSE(inked(image, 13 + 1.6, 7.5));
    EXPECT_TRUE(inked(image, 13 + 11.4, 7.5));
    EXPECT_FALSE(inked(image, 13 + 12.4, 7.5));
}

TEST(MiniIcon, ChevronsAreMirrorImages)
{
    const ItemImage right(*icon(QStringLiteral("chevron"), Qt::black, true), 2);
    const ItemImage left(*icon(QStringLiteral("chevron"), Qt::black, false), 2);
    int differing = 0, ink = 0;
    for (int y = 0; y < 44; ++y) {
        for (int x = 0; x < 44; ++x) {
            const int a = right.image.pixelColor(x + 2, y + 2).alpha();
            const int b = left.image.pixelColor(43 - x + 2, y + 2).alpha(); // mirrored about x = 11
            differing += std::abs(a - b) > 8;
            ink += a > 128;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(ink, 40);
    EXPECT_TRUE(inked(right, 15, 11));  // the right one's tip
    EXPECT_TRUE(inked(left, 7, 11));
    EXPECT_FALSE(inked(right, 7, 11));
}

TEST(MiniIcon, GearHasFilledTeethAndOutlinedRimAndHub)
{
    const QColor accent(0x35, 0x56, 0x3D);
    const ItemImage image(*icon(QStringLiteral("gear"), accent), 4);
    // Teeth reach 10.2 from the centre: 1.8 from the box's edge, every 45°.
    EXPECT_EQ(image.at(12, 2.2), accent);
    EXPECT_FALSE(inked(image, 12, 1.5));
    EXPECT_TRUE(inked(image, 21.6, 12));
    EXPECT_TRUE(inked(image, 12 + 6.9, 12 + 6.9)); // 45°: at radius 9.8
    // The rim (radius 6.6, 2.4 wide) and the hub (radius 2.6, 2 wide) are rings with holes.
    EXPECT_EQ(image.at(12 + 6.6, 12), accent);
    EXPECT_EQ(image.at(12 + 2.6, 12), accent);
    EXPECT_EQ(image.alpha(12 + 4.4, 12), 0); // between hub and rim
    EXPECT_EQ(image.alpha(12, 12), 0);       // the hub's hole
}

TEST(MiniIcon, DrawsInTheColourGivenElseThePrimaryForeground)
{
    const QColor onAccent(0xF3, 0xF8, 0xF1);
    for (const char *name : {"check", "pause", "play", "arrow"}) {
        SCOPED_TRACE(name);
        const auto item = icon(QString::fromLatin1(name), onAccent);
        const ItemImage image(*item, 4);
        bool found = false;
        for (int y = 0; y < image.image.height() && !found; ++y)
            for (int x = 0; x < image.image.width() && !found; ++x)
                found = image.image.pixelColor(x, y) == onAccent;
        EXPECT_TRUE(found);
    }
    auto plain = icon(QStringLiteral("pause"), QColor());
    EXPECT_EQ(ItemImage(*plain).at(3.7, 8), QColor(Qt::black)); // a bar, from x 1.9 to 5.5
    plain->setTheme(AppTheme(ThemeKind::Minimal, Appearance::Dark));
    EXPECT_EQ(ItemImage(*plain).at(3.7, 8), QColor(Qt::white));
}
