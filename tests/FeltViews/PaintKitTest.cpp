// Strokes, the blur, pictures with shadows and their cache.

#include "Paint/Blur.h"
#include "Paint/Paths.h"
#include "Paint/Pictures.h"
#include "Paint/RoundedFill.h"
#include "Paint/Strokes.h"
#include "PainterReference.h"
#include "WindowImage.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

using namespace kbl::Paint;

namespace {

// A new QImage holds uninitialised memory, so it is cleared before anything is drawn or blurred on
// it.
QImage canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Works for Alpha8 as well as ARGB images, because pixel() converts either format to a QRgb; the
// blur test relies on that.
int alphaAt(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

} // namespace

// QPen counts its dash pattern in pen widths, so lengths in points have to be divided by the
// width: 6 and 4 at width 2 become 3 and 2. The cases use different widths, as a missing division
// would go unnoticed at width 1.
TEST(StrokeStyle, DashesAreInPoints)
{
    struct Case {
        qreal width, dash, gap;
    };
    for (const Case &c : {Case{2, 6, 4}, Case{1, 6, 4}, Case{4, 8, 4}}) {
        SCOPED_TRACE(testing::Message() << "width " << c.width);
        QImage image = canvas(60, 10);
        QPainter painter(&image);
        QPainterPath line;
        line.moveTo(0, 5);
        line.lineTo(60, 5);
        StrokeStyle style = StrokeStyle::plain(c.width);
        style.dash = c.dash;
        style.gap = c.gap;
        painter.strokePath(line, style.pen(Qt::black));
        painter.end();
        const qreal period = c.dash + c.gap;
        for (int x = 0; x < 60; ++x) {
            // Pixels are judged at their centres. With 6 on and 4 off, x = 5 lies at 5.5 and is
            // inked, x = 6 at 6.5 is in the gap, and x = 10 wraps to 0.5 and starts the next dash.
            const qreal at = std::fmod(x + 0.5, period);
            EXPECT_EQ(alphaAt(image, x, 5) > 128, at < c.dash) << "x " << x;
        }
    }
}

TEST(StrokeStyle, SolidWithoutAPositiveDashAndGap)
{
    // One missing length is enough to make the line solid, and NaN counts as missing, so no such
    // value may reach the pen's pattern.
    for (auto [dash, gap] : {std::pair<qreal, qreal>{0, 0}, {6, 0}, {0, 4}, {std::nan(""), 4}}) {
        StrokeStyle style = StrokeStyle::roundDashed(2, dash, gap);
        EXPECT_FALSE(style.isDashed());
        EXPECT_EQ(style.pen(Qt::black).style(), Qt::SolidLine);
    }
}

TEST(StrokeStyle, HardShadowLiesUnderTheStroke)
{
    QImage image = canvas(40, 20);
    QPainter painter(&image);
    QPainterPath line;
    line.moveTo(0, 5);
    line.lineTo(40, 5);
    // The stroke covers y 4 to 6 and its shadow, moved down by 4, covers 8 to 10. Row 5 therefore
    // shows pure white, row 9 the shadow's own alpha of 100, and row 13 nothing.
    strokeWithHardShadow(painter, line, StrokeStyle::plain(2), QColor(255, 255, 255), QColor(0, 0, 0, 100), {0, 4});
    painter.end();
    EXPECT_EQ(image.pixelColor(20, 5), QColor(255, 255, 255));
    EXPECT_EQ(alphaAt(image, 20, 9), 100);
    EXPECT_EQ(alphaAt(image, 20, 13), 0);
}

TEST(Blur, SpreadsLikeAGaussianOfTheGivenDeviation)
{
    for (const qreal sigma : {1.0, 2.0, 4.0, 12.0}) {
        SCOPED_TRACE(sigma);
        for (const QImage::Format format : {QImage::Format_Alpha8, QImage::Format_ARGB32_Premultiplied}) {
            // A single opaque pixel would not do as a source: at sigma 12 its peak would be about
            // 255 / (2π · 144) = 0.28 and round away to nothing. The block grows with sigma to
            // keep the levels high enough to measure.
            const int half = int(std::ceil(sigma)); // a solid block of side n = 2 half + 1
            const int n = 2 * half + 1;
            // The variance of n equally weighted neighbouring pixels. Variances add when a shape
            // is blurred, so the deviation expected below is the root of sigma² plus this. For
            // sigma 4, n is 9, the block's variance 6.67 and the expected deviation about 4.76.
            const double blockVariance = (double(n) * n - 1) / 12;
            // Leaves at least 8 sigma on each side, so no visible part of the blur is cut off at
            // the border. The sum is odd, which makes c the exact middle: 89 pixels at sigma 4,
            // with 44 on either side of c.
            const int size = int(8 * sigma) * 2 + n + 16;
            QImage image(size, size, format);
            image.fill(Qt::transparent);
            const int c = size / 2;
            for (int y = c - half; y <= c + half; ++y)
                for (int x = c - half; x <= c + half; ++x)
                    image.setPixelColor(x, y, QColor(0, 0, 0, 255));
            blurImage(image, sigma);
            double total = 0, variance = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const int a = alphaAt(image, x, y);
                    total += a;
                    // Only the distance in x enters, so this measures the horizontal spread,
                    // summed over all rows.
                    variance += a * double(x - c) * (x - c);
                }
            EXPECT_NEAR(total, n * n * 255, n * n * 255 * 0.02); // nothing lost, nothing made
            EXPECT_NEAR(std::sqrt(variance / total), std::sqrt(sigma * sigma + blockVariance), 0.05 * sigma + 0.1);
            // Symmetric about the block.
            EXPECT_EQ(alphaAt(image, c - 3, c), alphaAt(image, c + 3, c));
            EXPECT_EQ(alphaAt(image, c, c - 3), alphaAt(image, c, c + 3));
        }
    }
}

// In a premultiplied pixel no colour channel may exceed the alpha. A blur that rounds the channels
// independently could break that by a level, and later compositing would then overflow or show
// wrong colours.
TEST(Blur, KeepsPremultipliedColoursValid)
{
    QImage image = canvas(30, 30);
    // The temporary painter is destroyed at the end of this statement, so painting is over before
    // the blur touches the pixels.
    QPainter(&image).fillRect(QRect(10, 10, 10, 10), QColor(200, 120, 40, 180));
    blurImage(image, 3);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            const QRgb p = image.pixel(x, y);
            EXPECT_LE(qRed(p), 255);
            // The stored word is read directly, because pixel() undoes the premultiplication and
            // would hide a channel that is larger than its alpha.
            const QRgb raw = reinterpret_cast<const QRgb *>(image.constScanLine(y))[x];
            EXPECT_LE(qRed(raw), qAlpha(raw));
            EXPECT_LE(qGreen(raw), qAlpha(raw));
            EXPECT_LE(qBlue(raw), qAlpha(raw));
        }
    const QImage before = image;
    // A sigma that is zero, negative, NaN or too small to matter has to leave each pixel exactly
    // as it was.
    for (const qreal tiny : {0.0, 0.05, -3.0, std::numeric_limits<qreal>::quiet_NaN()}) {
        blurImage(image, tiny);
        EXPECT_EQ(image, before);
    }
}

// A wide blur worked out on blocks and read back reads as blurImage() gives it on the whole
// field, within a few levels: the same spread, moved by any offset, from any column on.
TEST(ShadowField, ReadsTheFieldBlurredAndMoved)
{
    // An antialiased rounded block amid room for every blur and offset.
    QImage field(360, 300, QImage::Format_Alpha8);
    field.fill(0);
    {
        // The block scope ends the painter before the field is read. Painting opaque black makes
        // each Alpha8 value the shape's coverage of that pixel.
        QPainter painter(&field);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(smoothRoundedRect({120, 120, 120, 60}, 14), Qt::black);
    }
    struct Case {
        qreal sigma;
        QPointF offset;
        int tolerance; // levels of 255
    };
    // Without a blur a whole offset must match exactly, while a fractional one may round by a
    // level. Sigmas up to 2 are still held to 0 or 1 level; from 4 on, four levels are allowed for
    // the coarser working of a wide blur.
    const Case cases[] = {
        {0, {0, 1}, 0},  {0, {0.5, 0.5}, 1}, {1.2, {0.6, 1.4}, 1}, {2, {1, 2}, 0},        {4, {1, 4}, 4},
        {8, {2, 8}, 4},  {12, {2, 8}, 4},    {24, {4, 16}, 4},     {12, {-3.5, 2.25}, 4}, {6, {0, 0}, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "sigma " << c.sigma << " offset " << c.offset.x() << ", " << c.offset.y());
        // The reference moves first and blurs afterwards. For an offset of −3.5, moved() floors to
        // −4 with a fraction of 0.5, so column x takes half of column x + 4 and half of column x +
        // 3.
        QImage expected = reference::moved(field, c.offset);
        blurImage(expected, c.sigma);
        const ShadowField shadow(field, c.sigma, c.offset);
        std::vector<uchar> row(size_t(field.width())), part(size_t(field.width()));
        int largest = 0;
        for (int y = 0; y < field.height(); ++y) {
            shadow.row(y, 0, field.width(), row.data());
            // Reads columns 90 to 249 only. The output is indexed by the field's own column and
            // not from the start of the range, so the buffer needs the full width even for a part.
            shadow.row(y, 90, 250, part.data());
            for (int x = 0; x < field.width(); ++x) {
                largest = std::max(largest, std::abs(int(row[x]) - int(expected.constScanLine(y)[x])));
                if (x >= 90 && x < 250) {
                    // A partial read has to equal the full one exactly, whatever the tolerance:
                    // the tolerance is for the blur, not for where reading starts.
                    ASSERT_EQ(part[x], row[x]) << "x " << x << " y " << y;
                }
            }
        }
        EXPECT_LE(largest, c.tolerance);
    }
    // Nothing to read, and a sigma that blurs nothing.
    const ShadowField none(QImage(), 4, {1, 1});
    // The sevens are a marker: with a null field row() must return without writing, so the first
    // one is still there afterwards.
    uchar out[4] = {7, 7, 7, 7};
    none.row(0, 0, 4, out);
    EXPECT_EQ(out[0], 7);
    // A NaN sigma counts as no blur, and with no offset the row is the field's own. Row 150 runs
    // through the block, which spans y 120 to 180, so the comparison is not one of empty rows.
    const ShadowField still(field, std::numeric_limits<qreal>::quiet_NaN(), {});
    std::vector<uchar> row(size_t(field.width()));
    still.row(150, 0, field.width(), row.data());
    EXPECT_TRUE(std::equal(row.begin(), row.end(), field.constScanLine(150)));
}

// Shadows laid under a piece by the kit's pixel work, as the painter lays them one by one: of
// one colour or of several, at whole and fractional offsets and device scales.
TEST(RenderWithShadows, LaysShadowsAsThePainterLaysThem)
{
    const QColor brown(40, 30, 20);
    auto withAlpha = [](QColor c, qreal a) {
        c.setAlphaF(a);
        return c;
    };
    // Three shadows of one colour, differing in alpha, radius and offset. The mixed set below
    // gives each shadow a different colour and moves one to the left, so a result that depends on
    // a shared colour would show there.
    const Shadow felt[] = {{withAlpha(brown, 0.5), 0, {0, 1}}, {withAlpha(brown, 0.45), 4, {1, 4}},
                           {withAlpha(brown, 0.25), 12, {2, 8}}};
    const Shadow mixed[] = {{QColor(200, 0, 0, 150), 0, {0, 0.5}}, {QColor(0, 0, 120, 120), 2, {0.5, 2}},
                            {QColor(0, 90, 0, 90), 6, {-2, 3}}};
    const Shadow thumb[] = {{withAlpha(brown, 0.3), 1.2, {0.6, 1.4}}};
    const QPainterPath pill = capsule({0, 0, 60, 24});
    struct Case {
        const char *name;
        // A span only refers to its array, so the shadow lists have to outlive the table. It also
        // lets lists of three and of one share the column.
        std::span<const Shadow> shadows;
        qreal scale;
        int tolerance;
    };
    const Case cases[] = {
        {"felt", felt, 1, 2},   {"felt at 2x", felt, 2, 2},   {"felt at 1.5x", felt, 1.5, 2},
        {"mixed", mixed, 1, 2}, {"mixed at 2x", mixed, 2, 2}, {"thumbnail", thumb, 1, 1},
        {"thumbnail at 2x", thumb, 2, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A pill with a translucent edge, so the shadows show through the piece's own pixels too.
        const auto drawPill = [&](QPainter &p) {
            p.fillPath(pill, QColor(240, 230, 210));
            p.strokePath(pill, QPen(withAlpha(brown, 0.35), 1.5));
        };
        // The 1.5 wide stroke reaches 0.75 beyond the pill's outline, so the bounds passed in are
        // grown by a point to hold it.
        const Picture picture =
            renderWithShadows(pill.boundingRect().adjusted(-1, -1, 1, 1), c.scale, drawPill, c.shadows);
        ASSERT_FALSE(picture.isNull());
        QImage piece(picture.image.size(), QImage::Format_ARGB32_Premultiplied);
        piece.fill(Qt::transparent);
        {
            // Redraws the piece alone on the picture's pixel grid. Scaling comes before the
            // translation, so the origin, which is in points, is scaled along with the drawing; in
            // the other order the two images would be out of line at any scale but 1.
            QPainter painter(&piece);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            painter.scale(c.scale, c.scale);
            painter.translate(-picture.origin);
            drawPill(painter);
        }
        const reference::Difference d =
            reference::difference(picture.image, reference::underShadows(piece, c.scale, c.shadows), 1);
        // Both limits count: no channel may be off by more than the tolerance, and fewer than one
        // pixel in a hundred may be off by more than a single level.
        EXPECT_LE(d.largest, c.tolerance);
        EXPECT_LT(d.above, 0.01);
    }
}

namespace {

// A 20 × 10 block at (0, 0) in ink.
const auto drawBlock = [](QPainter &p) { p.fillRect(QRectF(0, 0, 20, 10), QColor(255, 0, 0)); };

// Turns a point in the piece's coordinates into an image pixel: take off the origin, then multiply
// by the device ratio. With an origin of (−10, −8) at ratio 2, the point (10, 5) reads pixel (40,
// 26). The point has to lie within the picture, as pixelColor() has no valid colour to give
// outside it.
QColor at(const Picture &picture, QPointF logical)
{
    const QPointF px = (logical - picture.origin) * picture.image.devicePixelRatio();
    return picture.image.pixelColor(px.toPoint());
}

} // namespace

TEST(RenderWithShadows, ShadowsLieUnderThePieceAtTheirOffsets)
{
    const Shadow hard{QColor(0, 0, 0, 128), 0, {0, 3}};
    const Shadow soft{QColor(0, 0, 0, 60), 4, {1, 4}};
    // Fully transparent, yet with the largest radius and offset of the three: if it were counted,
    // the picture would grow well past the bounds checked below.
    const Shadow off{QColor(0, 0, 0, 0), 12, {2, 8}};
    const Shadow shadows[] = {hard, soft, off};
    for (const qreal scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const Picture picture = renderWithShadows({0, 0, 20, 10}, scale, drawBlock, shadows);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.image.devicePixelRatio(), scale);
        // The soft shadow's reach (as far as its blur stays visible at its opacity, at most 3 × 4,
        // and a point), moved by its offset; the hidden one adds nothing.
        EXPECT_LE(picture.rect().left(), -9);
        // The soft shadow's own edge lies at 10 + 4 = 14. A reach of at most 13 takes it to 27,
        // just under the upper limit of 28, and the lower limit of 23 asks for a reach of at least
        // 9.
        EXPECT_GE(picture.rect().bottom(), 10 + 13);
        EXPECT_LT(picture.rect().bottom(), 10 + 18);
        EXPECT_EQ(at(picture, {10, 5}), QColor(255, 0, 0));       // the piece on top
        // At y 11.5 the piece has ended at 10, while the hard shadow still covers 3 to 13. Its 128
        // lies over a soft shadow of roughly 0.2 opacity, which fills that share of the remaining
        // 127: about 153, give or take 25.
        EXPECT_NEAR(at(picture, {10, 11.5}).alpha(), 128 + (255 - 128) * 0.2, 25); // hard over soft
        // This point is 2 below the soft shadow's edge at 14, so the blur must have carried some
        // alpha here, though less than its full 60.
        EXPECT_GT(at(picture, {10, 16}).alpha(), 5);                // only the soft one reaches here
        EXPECT_LT(at(picture, {10, 16}).alpha(), 60);
        EXPECT_LE(at(picture, {10, -5}).alpha(), 1);                // above: the soft one's faint edge at most
    }
}

TEST(RenderWithShadows, BadInputGivesNothingOrABoundedImage)
{
    const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
    // Empty, negative and NaN rectangles give a null picture, and so does a side of 100000. The
    // 90000 square further down is still accepted, so the limit on a side lies between the two.
    for (const QRectF &bad : {QRectF(0, 0, 0, 10), QRectF(0, 0, -1, 10), QRectF(0, 0, nan, 10), QRectF(nan, 0, 5, 5),
                              QRectF(0, 0, 100000, 10)})
        EXPECT_TRUE(renderWithShadows(bad, 1, drawBlock, {}).isNull());
    for (const qreal badScale : {0.0, -1.0, nan, 1000.0})
        EXPECT_TRUE(renderWithShadows({0, 0, 20, 10}, badScale, drawBlock, {}).isNull());
    // At scale 2 this would take 180000 × 180000 pixels. The picture must keep its full size in
    // points and give up resolution instead.
    const Picture big = renderWithShadows({0, 0, 90000, 90000}, 2, drawBlock, {});
    ASSERT_FALSE(big.isNull());
    // The width is widened to 64 bits before multiplying, so the product cannot overflow an int.
    // The extra hundredth allows for rounding the sides to whole pixels.
    EXPECT_LE(qint64(big.image.width()) * big.image.height(), maxPicturePixels * 101 / 100);
    EXPECT_NEAR(big.rect().width(), 90000, 1);
}

TEST(PictureCache, KeepsPicturesByKey)
{
    PictureCache cache(1 << 20);
    int made = 0;
    // Counts how often a picture is really drawn. Both caches below use it, so the count runs on
    // from one to the other.
    auto make = [&] {
        ++made;
        return renderWithShadows({0, 0, 20, 10}, 1, drawBlock, {});
    };
    // The keys differ in one number only, 1.0 against 2.0, and that must be enough to keep them
    // apart. The cache goes by the key alone, so whatever a drawing depends on has to be added to
    // it.
    const PictureKey a = PictureKey("block").add(QSizeF(20, 10)).add(1.0).add(QColor(255, 0, 0));
    const PictureKey b = PictureKey("block").add(QSizeF(20, 10)).add(2.0).add(QColor(255, 0, 0));
    cache.picture(a, make);
    cache.picture(a, make);
    cache.picture(b, make);
    // The first call for a draws, the second finds it, and b draws again: two pictures made, one
    // hit, two misses.
    EXPECT_EQ(made, 2);
    EXPECT_EQ(cache.hits(), 1);
    EXPECT_EQ(cache.misses(), 2);
    EXPECT_EQ(cache.count(), 2);
    // −0 and +0 are one key; a path is keyed by its points.
    EXPECT_EQ(PictureKey("x").add(0.0).bytes(), PictureKey("x").add(-0.0).bytes());
    EXPECT_NE(PictureKey("x").add(capsule({0, 0, 10, 4})).bytes(), PictureKey("x").add(capsule({0, 0, 10, 5})).bytes());
    // Alpha is part of a colour's key, down to a single level.
    EXPECT_NE(PictureKey("x").add(QColor(0, 0, 0, 10)).bytes(), PictureKey("x").add(QColor(0, 0, 0, 11)).bytes());

    // A picture larger than the whole budget is drawn but not kept.
    PictureCache tiny(100);
    // The block has 200 pixels, 800 bytes at four bytes each, so it exceeds the budget of 100.
    // Each call draws afresh, which takes the count from 2 to 4.
    tiny.picture(a, make);
    tiny.picture(a, make);
    EXPECT_EQ(made, 4);
    EXPECT_EQ(tiny.count(), 0);
    cache.clear();
    EXPECT_EQ(cache.count(), 0);
    // Clearing resets the hit count along with the pictures.
    EXPECT_EQ(cache.hits(), 0);
}

TEST(StrokeStyle, MiterLimitIsTheSvgRatio)
{
    // A sharp corner whose miter is `ratio` line widths long (tip to inner corner) is mitred
    // below the limit of 10 and bevelled above it.
    for (const auto &[ratio, mitred] : {std::pair{8.0, true}, std::pair{12.0, false}}) {
        SCOPED_TRACE(ratio);
        // A miter is 1 / sin(half the angle) line widths long, so the angle follows from the
        // ratio: about 7.2° for 8 and 4.8° for 12.
        const qreal half = std::asin(1 / ratio); // half the corner's angle
        const qreal width = 4;
        QImage image = canvas(200, 100);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF corner(150, 50);
        QPainterPath v;
        v.moveTo(corner + QPointF(-120 * std::cos(half), -120 * std::sin(half)));
        v.lineTo(corner);
        v.lineTo(corner + QPointF(-120 * std::cos(half), 120 * std::sin(half)));
        painter.strokePath(v, StrokeStyle::plain(width).pen(Qt::black));
        painter.end();
        // The tip lies ratio × width / 2 beyond the corner point; look halfway out to it.
        const int x = int(corner.x() + ratio * width / 4);
        // At ratio 8 the tip is at 150 + 16 = 166 and the sample at 158 is inked. At ratio 12 the
        // sample is at 162, but a bevel ends right by the corner at 150, so the pixel stays clear.
        EXPECT_EQ(alphaAt(image, x, 50) > 128, mitred);
    }
}

// Drawn pixel for pixel in device pixels, a picture lands as the painter's own image drawing
// (scaled and smoothed where the device has a ratio) puts it, within a level.
TEST(DrawPicture, LandsAsThePaintersImageDrawing)
{
    const QColor shadow(40, 30, 20);
    auto withAlpha = [](QColor c, qreal a) {
        c.setAlphaF(a);
        return c;
    };
    const QPainterPath row = smoothRoundedRect({0, 0, 150, 40}, 14);
    const QPainterPath pill = capsule({0, 0, 60, 24});
    struct Case {
        const char *name;
        const QPainterPath *shape;
        qreal scale;
        QPointF at;
        qreal opacity;
        bool clipped;
    };
    // The positions fall on whole device pixels at their scale: 30.5 at 2x is 61, and 40.5 is 81.
    const Case cases[] = {
        {"row", &row, 1, {30, 30}, 1, false},
        {"row at 2x", &row, 2, {30, 30.5}, 1, false},
        {"pill", &pill, 1, {41, 37}, 1, false},
        {"pill at 2x", &pill, 2, {40.5, 37}, 1, false},
        {"half opacity", &row, 2, {30, 30}, 0.5, false},
        {"clipped", &row, 1, {30, 30}, 1, true},
    };
    for (const bool dark : {false, true}) {
        const Shadow shadows[] = {{withAlpha(shadow, dark ? 0.5 : 0.24), 0, {0, 1}},
                                  {withAlpha(shadow, dark ? 0.45 : 0.16), 4, {1, 4}},
                                  {withAlpha(shadow, dark ? 0.25 : 0.06), 12, {2, 8}}};
        const QColor fill = dark ? QColor(90, 70, 60) : QColor(240, 230, 210);
        const QColor ground = dark ? QColor(30, 28, 26) : QColor(250, 246, 240);
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (dark ? " dark" : " light"));
            const QPainterPath &shape = *c.shape;
            const Picture picture = renderWithShadows(shape.boundingRect().adjusted(-1, -1, 1, 1), c.scale,
                                                      [&](QPainter &p) {
                                                          p.fillPath(shape, fill);
                                                          p.strokePath(shape, QPen(withAlpha(shadow, 0.35), 1.5));
                                                      },
                                                      shadows);
            ASSERT_FALSE(picture.isNull());
            // Paints one scene in either of two ways; everything but the call that draws the
            // picture is the same, so a difference in the results comes from that call.
            auto paint = [&](bool fast) {
                QImage target(QSize(240, 120) * c.scale, QImage::Format_ARGB32_Premultiplied);
                target.setDevicePixelRatio(c.scale);
                target.fill(ground);
                QPainter painter(&target);
                painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
                // Set before the translation, so the clip is in the target's own points. It spans
                // 50 to 140 by 40 to 90 and cuts through the row, which covers 30 to 180 by 30 to
                // 70.
                if (c.clipped)
                    painter.setClipRect(QRectF(50, 40, 90, 50));
                painter.setOpacity(c.opacity);
                painter.translate(c.at);
                // Taken after the translation, so this is the state in which the picture is drawn
                // and to which the painter must return.
                const QTransform before = painter.worldTransform();
                const QPainter::RenderHints hints = painter.renderHints();
                if (fast)
                    drawPicture(painter, picture);
                else
                    painter.drawImage(picture.origin, picture.image);
                // The painter is left as it was found, for what is drawn next.
                EXPECT_EQ(painter.worldTransform(), before);
                EXPECT_EQ(painter.renderHints(), hints);
                return target;
            };
            const QImage fast = paint(true), slow = paint(false);
            EXPECT_LE(largestDifference(fast, slow), 1);
            // Two blank targets would match as well, so one pixel is checked to differ from the
            // ground. The point (30, 12) lies inside both shapes and, for the clipped row, inside
            // the clip; it is scaled because pixel() counts device pixels.
            const QPointF inside = (c.at + QPointF(30, 12)) * c.scale;
            EXPECT_NE(fast.pixel(inside.toPoint()), ground.rgba()); // the piece is there
        }
    }
}

// A painted item narrower or lower than a device pixel shows no canvas: it would have no texture to
// paint into.
TEST(PaintedItem, ShowsItsCanvasFromOneDevicePixel)
{
    struct Case {
        QSizeF size;
        bool shown;
    };
    // One side below a pixel is enough to hide the canvas, as 0.9 shows, and exactly 1 is enough
    // to show it.
    const Case cases[] = {
        {{0.4, 26}, false}, {{26, 0.9}, false}, {{0, 26}, false}, {{1, 26}, true}, {{1, 1}, true}, {{120, 26}, true},
    };
    for (const Case &c : cases) {
        kbl::RoundedFill fill;
        fill.setSize(c.size);
        const QList<QQuickItem *> children = fill.childItems();
        // The canvas is the item's single child and stays in place when hidden; only its
        // visibility changes. The assertion also guards first(), which needs a list that is not
        // empty.
        ASSERT_EQ(children.size(), 1);
        EXPECT_EQ(children.first()->isVisible(), c.shown) << c.size.width() << "x" << c.size.height();
    }
}
