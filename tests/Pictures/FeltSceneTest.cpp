#include "FeltViews/FeltScene.h"
#include "ItemImage.h"
#include "Paint/Pictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace kbl;

namespace {

std::unique_ptr<FeltSceneView> view(FeltScene scene, QSizeF size, bool flat = false, bool dark = false)
{
    auto item = std::make_unique<FeltSceneView>();
    item->setScene(scene);
    item->setFlat(flat);
    item->setTheme(AppTheme(ThemeKind::Funky, dark ? Appearance::Dark : Appearance::Light));
    item->setSize(size);
    return item;
}

// A fixed colour under the dark veil: black at 0.18 over it.
QColor veiled(quint32 rgb)
{
    const QColor c = QColor::fromRgb(rgb);
    auto dim = [](int v) { return int(std::lround(v * 0.82)); };
    return QColor(dim(c.red()), dim(c.green()), dim(c.blue()));
}

int distance(const QColor &a, const QColor &b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()),
                     std::abs(a.alpha() - b.alpha())});
}

} // namespace

TEST(FeltScene, ChosenByOriginAndRow)
{
    struct Case {
        VideoOrigin origin;
        qint64 index;
        FeltScene scene;
    };
    for (const Case &c : {Case{VideoOrigin::camera, 0, FeltScene::beach}, Case{VideoOrigin::camera, 1, FeltScene::kids},
                          Case{VideoOrigin::camera, 2, FeltScene::beach}, Case{VideoOrigin::other, 3, FeltScene::kids},
                          Case{VideoOrigin::other, 4, FeltScene::beach}, Case{VideoOrigin::camera, -1, FeltScene::kids},
                          Case{VideoOrigin::whatsapp, 0, FeltScene::wedding}, Case{VideoOrigin::whatsapp, 7, FeltScene::wedding},
                          Case{VideoOrigin::screenRecording, 1, FeltScene::recording},
                          Case{VideoOrigin::downloads, 2, FeltScene::download}}) {
        SCOPED_TRACE(c.origin.rawValue().toStdString() + " " + std::to_string(c.index));
        EXPECT_EQ(FeltScene::forOrigin(c.origin, c.index), c.scene);
    }
    // The same rule from QML, by raw values.
    EXPECT_EQ(FeltSceneView::forOrigin(QStringLiteral("camera"), 1), QStringLiteral("kids"));
    EXPECT_EQ(FeltSceneView::forOrigin(QStringLiteral("whatsapp"), 2), QStringLiteral("wedding"));
    EXPECT_EQ(FeltSceneView::forOrigin(QStringLiteral("Camera"), 1), QString());
}

TEST(FeltScene, RawValuesMatchExactly)
{
    for (const FeltScene scene : FeltScene::allCases)
        EXPECT_EQ(FeltScene::fromRawValue(FeltScene(scene).rawValue()), scene);
    EXPECT_EQ(FeltScene(FeltScene::recording).rawValue(), QStringLiteral("recording"));
    for (const char *other : {"Beach", "BEACH", "beach ", "", "downloads"})
        EXPECT_FALSE(FeltScene::fromRawValue(QString::fromLatin1(other))) << other;
    // A view given such a name draws nothing.
    auto item = view(FeltScene::beach, {64, 64});
    item->setSceneName(QStringLiteral("Beach"));
    EXPECT_EQ(ItemImage(*item).alpha(32, 32), 0);
}

TEST(FeltScene, WeddingBeadsFollowTheirTable)
{
    const auto beads = weddingBeads();
    ASSERT_EQ(beads.size(), 19u);
    const ItemImage image(*view(FeltScene::wedding, {64, 64}, true));
    for (const Bead &b : beads) {
        SCOPED_TRACE(b.x * 100 + b.y);
        EXPECT_EQ(image.at(b.x, b.y), QColor::fromRgb(b.rgb));
    }
}

// Pixels away from every edge, so antialiasing and shadows do not touch them.
TEST(FeltScene, GroundsInBothAppearancesFlatOrNot)
{
    struct Case {
        FeltScene scene;
        QPointF point;
        quint32 rgb;
    };
    for (const Case &c : {Case{FeltScene::beach, {32, 58}, 0xF2DC9E},      // sand
                          Case{FeltScene::beach, {45, 9}, 0xE9967C},       // sun
                          Case{FeltScene::beach, {8, 20}, 0xD3E6E0},       // sky
                          Case{FeltScene::wedding, {32, 40}, 0xDCD2EB},    // arch opening
                          Case{FeltScene::recording, {23, 34}, 0xFDF9F0},  // screen
                          Case{FeltScene::recording, {32, 42}, 0xFFF8EA},  // the button's dot
                          Case{FeltScene::kids, {10, 60}, 0xAEC39B},       // grass
                          Case{FeltScene::download, {32, 20}, 0xFDF9F0},   // arrow
                          Case{FeltScene::download, {32, 55}, 0xEEC0B8}}) { // tray
        for (const bool flat : {false, true}) {
            for (const bool dark : {false, true}) {
                SCOPED_TRACE(FeltScene(c.scene).rawValue().toStdString() + (flat ? " flat" : "") + (dark ? " dark" : ""));
                const ItemImage image(*view(c.scene, {64, 64}, flat, dark));
                const QColor expected = dark ? veiled(c.rgb) : QColor::fromRgb(c.rgb);
                EXPECT_LE(distance(image.at(c.point.x(), c.point.y()), expected), 1);
            }
        }
    }
}

TEST(FeltScene, FlatDropsTheShadowsAndTheStitchedFrame)
{
    const ItemImage felt(*view(FeltScene::beach, {128, 128}), 1);
    const ItemImage flat(*view(FeltScene::beach, {128, 128}, true), 1);
    const QColor sky = QColor::fromRgb(0xD3E6E0);
    // Below the sun (its bottom at y 22.5 of 64) the felt sun's shadow darkens the sky.
    EXPECT_EQ(flat.at(2 * 46.6, 2 * 23.2), sky);
    EXPECT_GE(distance(felt.at(2 * 46.6, 2 * 23.2), sky), 12);
    // The stitched frame runs 2 units in from the edge, in dashes: along its left side some
    // pixels are thread and some sky; flat, all are sky.
    const QColor thread = QColor::fromRgb(0xFFF8EA);
    int threads = 0, gaps = 0;
    for (int y = 2 * 18; y < 2 * 28; ++y) {
        EXPECT_EQ(flat.at(2 * 2, y), sky);
        if (distance(felt.at(2 * 2, y), thread) <= 24)
            ++threads;
        else if (distance(felt.at(2 * 2, y), sky) <= 24)
            ++gaps;
    }
    EXPECT_GE(threads, 6);
    EXPECT_GE(gaps, 3);
    // Outside the rounded corner (radius 11) nothing is drawn, flat or not.
    EXPECT_EQ(felt.alpha(1, 1), 0);
    EXPECT_EQ(flat.alpha(1, 1), 0);
}

TEST(FeltScene, ScaleFollowsTheWidthAlone)
{
    // Taller than wide: the scene fills the top square and leaves the rest empty.
    const ItemImage tall(*view(FeltScene::beach, {64, 128}));
    EXPECT_EQ(tall.at(32, 58), QColor::fromRgb(0xF2DC9E));
    EXPECT_EQ(tall.alpha(32, 70), 0);
    // Wider than high: only the top of the 128 × 128 square shows.
    const ItemImage wide(*view(FeltScene::beach, {128, 32}));
    EXPECT_EQ(wide.image.height(), 32);
    EXPECT_EQ(wide.at(2 * 45, 2 * 9), QColor::fromRgb(0xE9967C));
}

TEST(FeltScene, DrawnOncePerSizeAndAppearance)
{
    Paint::PictureCache::shared().clear();
    auto first = view(FeltScene::kids, {96, 96});
    auto second = view(FeltScene::kids, {96, 96});
    (void)ItemImage(*first);
    (void)ItemImage(*second);
    EXPECT_EQ(Paint::PictureCache::shared().misses(), 1);
    EXPECT_EQ(Paint::PictureCache::shared().hits(), 1);
    second->setTheme(AppTheme(ThemeKind::Funky, Appearance::Dark));
    (void)ItemImage(*second);
    second->setSize({120, 120});
    (void)ItemImage(*second);
    EXPECT_EQ(Paint::PictureCache::shared().misses(), 3);
}
