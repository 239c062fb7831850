#include "FeltViews/FeltSurface.h"
#include "FeltViews/FeltTexture.h"
#include "ItemImage.h"
#include "Paint/Paths.h"
#include "Paint/Strokes.h"
#include "PainterReference.h"

#include <gtest/gtest.h>

#include <QLinearGradient>
#include <QPainter>
#include <limits>
#include <memory>

using namespace kbl;

namespace {

const QColor grey(128, 128, 128);

// A 100 × 40 piece with 8-point corners and no texture, so every pixel comes from the layers.
std::unique_ptr<FeltSurfaceItem> piece(bool flat, bool pressed, bool dark, QColor color = grey)
{
    auto item = std::make_unique<FeltSurfaceItem>();
    item->setSize({100, 40});
    item->setRadius(8);
    item->setColor(color);
    item->setFlat(flat);
    item->setPressed(pressed);
    item->setTheme(AppTheme(ThemeKind::Funky, dark ? Appearance::Dark : Appearance::Light));
    item->setTextures({});
    return item;
}

} // namespace

TEST(FeltSurface, FlatCastsOnlyItsLip)
{
    const ItemImage raised(*piece(false, false, false));
    const ItemImage flat(*piece(true, false, false));
    // Just under the bottom edge the lip (a hard copy one point down) is there in both.
    EXPECT_NEAR(flat.alpha(50, 40.5), 255 * (0.24 + 0.75 * 0.09), 12);
    EXPECT_GE(raised.alpha(50, 40.5), flat.alpha(50, 40.5));
    // Below the lip only the soft and ambient shadows reach.
    for (const qreal y : {42.5, 45.5, 50.5}) {
        SCOPED_TRACE(y);
        EXPECT_LE(flat.alpha(50, y), 1);
        EXPECT_GE(raised.alpha(50, y), 4);
    }
    EXPECT_LE(flat.alpha(-3, 20), 1);   // nothing spreads sideways either
    EXPECT_GE(raised.alpha(-3, 20), 2);
    EXPECT_LE(flat.alpha(50, -3), 1);
    // The ambient shadow reaches farthest: 8 down and 12 of blur.
    EXPECT_GE(raised.alpha(50, 56), 2);
    // The item's drawing reaches out only as far as the edge and the lip; the raised one's
    // ambient shadow reaches 8 below and as far again as its 12-point blur stays visible.
    const auto flatItem = piece(true, false, false);
    EXPECT_LE(flatItem->overflow().bottom(), 3);
    EXPECT_LE(flatItem->overflow().left(), 2);
    EXPECT_GE(piece(false, false, false)->overflow().bottom(), 28);
}

TEST(FeltSurface, PressedKeepsAHalfPointLipAndATightSoftShadow)
{
    const ItemImage flat(*piece(true, false, false));
    const ItemImage flatPressed(*piece(true, true, false));
    const ItemImage raised(*piece(false, false, false));
    const ItemImage pressed(*piece(false, true, false));
    // The lip moves half a point down instead of one: half the cover on the pixel below the edge.
    EXPECT_NEAR(flatPressed.alpha(50, 40.5), 255 * (0.12 + 0.5 * 0.09), 12);
    EXPECT_LE(flatPressed.alpha(50, 41.5), 3);
    EXPECT_LT(flatPressed.alpha(50, 40.5), flat.alpha(50, 40.5) - 20);
    // The soft shadow (radius 2, 2 down) ends close under the piece; no ambient shadow.
    EXPECT_GE(pressed.alpha(50, 42.5), 8);
    EXPECT_LE(pressed.alpha(50, 47.5), 1);
    EXPECT_GE(raised.alpha(50, 47.5), 8);
    EXPECT_LE(pressed.alpha(50, 56), 0);
    // Flat and pressed together: only the lip.
    EXPECT_LE(flatPressed.alpha(50, 43.5), 0);
}

TEST(FeltSurface, DarkUsesTheDarkOpacities)
{
    const ItemImage light(*piece(true, false, false));
    const ItemImage dark(*piece(true, false, true));
    // The bevel's light along the top: white at 0.42 in light, 0.10 in dark.
    const int lightGain = light.at(50, 1.5).red() - grey.red();
    const int darkGain = dark.at(50, 1.5).red() - grey.red();
    EXPECT_GT(lightGain, 15);
    EXPECT_GT(darkGain, 1);
    EXPECT_NEAR(double(lightGain) / darkGain, 0.42 / 0.10, 1.5);
    // The lip: 0.24 against 0.5.
    EXPECT_NEAR(dark.alpha(50, 40.5), 255 * (0.5 + 0.75 * 0.35 * 0.5), 16);
    // The edge outside the shape: 0.09 against 0.35.
    EXPECT_GT(dark.alpha(-0.5, 20), 3 * light.alpha(-0.5, 20));
    // The middle is the felt's own colour in both.
    EXPECT_EQ(light.at(50, 20), grey);
    EXPECT_EQ(dark.at(50, 20), grey);
}

TEST(FeltSurface, TexturesShowWhenPresentAndAreLeftOutWhenMissing)
{
    auto textured = piece(false, false, false, QColor(0xEEC0B8));
    textured->setTextures(FeltTextures::standard());
    ASSERT_FALSE(FeltTextures::standard().grain.isNull()) << "the bundle's textures are in the source tree";
    const ItemImage withTexture(*textured);
    const ItemImage without(*piece(false, false, false, QColor(0xEEC0B8)));
    int differing = 0;
    for (int x = 20; x < 80; ++x)
        differing += withTexture.at(x, 20) != QColor(0xEEC0B8);
    EXPECT_GT(differing, 20);
    for (int x = 20; x < 80; ++x)
        EXPECT_EQ(without.at(x, 20), QColor(0xEEC0B8));
    // The background without textures is plain oat; with them, textured oat.
    for (const bool dark : {false, true}) {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        paintFeltBackground(painter, QRectF(0, 0, 64, 64), dark, FeltTextures{});
        painter.end();
        const QColor oat = Felt::oat.resolve(dark ? Appearance::Dark : Appearance::Light);
        EXPECT_EQ(image.pixelColor(0, 0), oat);
        EXPECT_EQ(image.pixelColor(63, 63), oat);
    }
}

TEST(FeltSurface, ShapesFillTheirFrame)
{
    struct Case {
        FeltShape shape;
        qreal radius;
        QString path;
        QPointF inside, outside;
    };
    const Case cases[] = {
        {FeltShape::RoundedRect, 16, {}, {2, 20}, {0.5, 0.5}},
        {FeltShape::Capsule, 0, {}, {20, 2}, {4, 4}},
        {FeltShape::Circle, 0, {}, {50, 2}, {32, 6}}, // a 40-point circle centred at (50, 20)
        {FeltShape::Path, 0, QStringLiteral("M0 0 H50 V20 Z"), {45, 2}, {10, 15}}, // half-size box
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.shape));
        auto item = piece(true, false, false);
        item->setShape(c.shape);
        item->setRadius(c.radius);
        item->setPathData(c.path);
        item->setViewBox(QRectF(0, 0, 50, 20));
        const ItemImage image(*item);
        EXPECT_EQ(image.at(c.inside.x(), c.inside.y()).alpha(), 255);
        EXPECT_LE(image.alpha(c.outside.x(), c.outside.y()), 30); // at most the edge and the lip
    }
}

TEST(FeltSurface, BadSizesDrawNothing)
{
    const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
    for (const QSizeF &size : {QSizeF(0, 40), QSizeF(-5, 40), QSizeF(nan, 40), QSizeF(100000, 40), QSizeF(40, 1e9)}) {
        auto item = piece(false, false, false);
        item->setSize(size);
        EXPECT_TRUE(item->renderImage().isNull());
        EXPECT_EQ(item->overflow(), QMarginsF());
        QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        item->paint(painter); // a caller painting it anyway gets nothing, not a crash
    }
    // A huge shape painted directly makes no unbounded image.
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    Paint::PictureCache cache;
    paintFeltSurface(painter, QRectF(0, 0, 90000, 90000), Paint::capsule(QRectF(0, 0, 90000, 90000)), grey, {},
                     FeltTextures{}, &cache);
    EXPECT_EQ(cache.count(), 0) << "a picture of that size is larger than the whole cache";
}

TEST(FeltSurface, EqualPiecesAreDrawnOnce)
{
    Paint::PictureCache cache;
    QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    const QPainterPath shape = Paint::smoothRoundedRect(QRectF(0, 0, 300, 64), 14);
    for (int row = 0; row < 5; ++row) {
        painter.save();
        painter.translate(0, row * 70);
        paintFeltSurface(painter, QRectF(0, 0, 300, 64), shape, grey, {}, FeltTextures{}, &cache);
        painter.restore();
    }
    paintFeltSurface(painter, QRectF(0, 0, 300, 64), shape, grey, {false, true, false}, FeltTextures{}, &cache);
    EXPECT_EQ(cache.misses(), 2); // the raised piece once, the pressed one once
    EXPECT_EQ(cache.hits(), 4);
}

namespace {

// The piece's layers as the painter lays them, one over the other, into a layer of the
// picture's pixels: the fill, the texture inside the shape, the bevel (the shape stroked with the
// vertical gradient, blurred, kept inside the shape) and the edge.
QImage paintedLayers(const Paint::Picture &picture, const QRectF &frame, const QPainterPath &shape,
                     const QColor &color, FeltFlags flags, const FeltTextures &textures)
{
    const qreal scale = picture.image.devicePixelRatio();
    const FeltLayers layers = FeltLayers::of(flags);
    const auto layer = [&](const std::function<void(QPainter &)> &draw) {
        QImage image(picture.image.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.scale(scale, scale);
        painter.translate(-picture.origin);
        draw(painter);
        return image;
    };
    QImage bevel = layer([&](QPainter &p) {
        const auto clear = [](QColor c) {
            c.setAlpha(0);
            return c;
        };
        QLinearGradient gradient(frame.topLeft(), frame.bottomLeft());
        gradient.setColorAt(0, layers.bevelLight);
        gradient.setColorAt(0.35, clear(layers.bevelLight));
        gradient.setColorAt(0.7, clear(layers.bevelShadow));
        gradient.setColorAt(1, layers.bevelShadow);
        QPen pen = Paint::StrokeStyle::plain(3).pen(Qt::black);
        pen.setBrush(gradient);
        p.strokePath(shape, pen);
    });
    Paint::blurImage(bevel, scale);
    {
        QPainter painter(&bevel);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, layer([&](QPainter &p) { p.fillPath(shape, Qt::black); }));
    }
    return layer([&](QPainter &p) {
        p.fillPath(shape, color);
        paintFeltTexture(p, frame, flags.dark, textures, &shape);
        p.save();
        p.resetTransform();
        p.drawImage(0, 0, bevel);
        p.restore();
        p.strokePath(shape, Paint::StrokeStyle::plain(1.5).pen(layers.edge));
    });
}

} // namespace

// The picture of a piece, mixed pixel by pixel, shows what the painter makes of its layers and
// shadows: every shape, look, texture and device scale, also where the frame or the texture's
// corner falls between pixels and where the texture does not repeat on whole device pixels.
TEST(FeltSurface, PictureIsThePaintersLayering)
{
    const QRectF row(0, 0, 200, 48), chip(0.5, 0.25, 83.3, 28.6), disc(3, 2, 30, 31);
    const QRectF box(0, 0, 60, 40);
    const SVGShape sack(u"M0 10 Q30 -4 60 10 L56 40 L4 40 Z", box);
    struct Shape {
        const char *name;
        QRectF frame;
        QPainterPath path;
    };
    QPainterPath sackPath = sack.path(QRectF(1.5, 0.5, 60, 40));
    sackPath.setFillRule(Qt::WindingFill);
    const Shape shapes[] = {
        {"row", row, Paint::smoothRoundedRect(row, 14)},
        {"chip", chip, Paint::capsule(chip)},
        {"disc", disc, Paint::ellipse(QRectF(3, 2.5, 30, 30))},
        {"sack", QRectF(1.5, 0.5, 60, 40), sackPath},
    };
    struct Look {
        const char *name;
        FeltFlags flags;
        QColor color;
    };
    const Look looks[] = {
        {"raised", {}, QColor(0xEEC0B8)},
        {"flat", {true, false, false}, QColor(0xC8, 0x5A, 0x4A)},
        {"pressed", {false, true, false}, QColor(0xF4, 0xEE, 0xE3)},
        {"dark", {false, false, true}, QColor(90, 120, 200, 200)},
    };
    for (const Shape &shape : shapes)
        for (const Look &look : looks)
            for (const qreal scale : {1.0, 2.0, 1.25, 1.1})
                for (const bool textured : {true, false}) {
                    SCOPED_TRACE(testing::Message() << shape.name << " " << look.name << " at " << scale
                                                    << (textured ? " textured" : ""));
                    const FeltTextures textures = textured ? FeltTextures::standard() : FeltTextures{};
                    const Paint::Picture picture =
                        feltPicture(shape.frame, shape.path, look.color, look.flags, scale, textures, nullptr);
                    ASSERT_FALSE(picture.isNull());
                    const QImage expected = reference::underShadows(
                        paintedLayers(picture, shape.frame, shape.path, look.color, look.flags, textures), scale,
                        FeltLayers::of(look.flags).shadows);
                    const reference::Difference d = reference::difference(picture.image, expected, 2);
                    EXPECT_LE(d.largest, 4);
                    EXPECT_LT(d.above, 0.01);
                }
}
