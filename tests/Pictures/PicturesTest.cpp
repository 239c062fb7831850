#include "FeltViews/BagPicture.h"
#include "FeltViews/Pouches.h"
#include "FeltViews/Thread.h"
#include "FeltViews/ItemImage.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kbl;

namespace {

bool inked(const ItemImage &image, qreal x, qreal y)
{
    return image.alpha(x, y) > 128;
}

// Whether any pixel within r of (x, y) carries ink.
bool inkedNear(const ItemImage &image, qreal x, qreal y, int r)
{
    for (int dy = -r; dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx) {
            if (inked(image, x + dx, y + dy))
                return true;
        }
    }
    return false;
}

// Whether the colour is within a few steps of the expected one on every channel.
bool near(const QColor &actual, const QColor &expected, int tolerance = 12)
{
    return std::abs(actual.red() - expected.red()) <= tolerance && std::abs(actual.green() - expected.green()) <= tolerance
           && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

// A black thread along y 10 of a 100 × 20 box, dashes of 6 with gaps of 4.
void sew(ThreadItem &thread, QSizeF size)
{
    thread.setSize(size);
    thread.setPathData(QStringLiteral("M0 10 H100"));
    thread.setViewBox({0, 0, 100, 20});
    thread.setColor(Qt::black);
    thread.setLineWidth(2);
    thread.setDash(6);
    thread.setGap(4);
}

} // namespace

TEST(Thread, DashedStrokeTrimmedToTheProgressOverItsShadow)
{
    struct Case {
        qreal progress;
        bool start, end; // a dash at x 2 and at x 82 (dashes of 6, gaps of 4)
    };
    for (const Case &c : {Case{1, true, true}, Case{0.5, true, false}, Case{0, false, false},
                          Case{std::nan(""), false, false}, Case{1.5, true, true}}) {
        SCOPED_TRACE(c.progress);
        ThreadItem thread;
        sew(thread, {100, 20});
        thread.setProgress(c.progress);
        const ItemImage image(thread);
        EXPECT_EQ(inked(image, 3.5, 10), c.start);
        EXPECT_EQ(inked(image, 83.5, 10), c.end);
        EXPECT_FALSE(inked(image, 8.5, 10)); // a gap
        if (c.start) {
            // The shadow lies 0.8 below the stroke (9 to 11), faint.
            const int shadow = image.alpha(3.5, 11.5);
            EXPECT_GT(shadow, 10);
            EXPECT_LT(shadow, 128);
        }
    }
}

TEST(Thread, PathStretchesFromItsViewBox)
{
    ThreadItem thread;
    sew(thread, {200, 40});
    const ItemImage image(thread);
    EXPECT_TRUE(inked(image, 2.5, 20));
    EXPECT_FALSE(inked(image, 2.5, 10));
    EXPECT_TRUE(inked(image, 181, 20)); // the box's dash at 90…96 lands at 180…192
}

// The band threads and the coral thread are placed at computed levels; drawn from numbers they
// sit there in every locale (written with a decimal comma, "M0 104,68 H210" would read otherwise).
TEST(BagSack, BandThreadsAndTheCoralThreadSitAtFractionalLevels)
{
    const Appearance light = Appearance::Light;
    BagSackItem sack;
    sack.setSize({320, 196});
    sack.setTheme(AppTheme(ThemeKind::Funky));
    sack.setFreeLevel(90.8);
    sack.setCanFreeLevel(93.8);
    sack.setOtherLevel(124.68);
    sack.setOtherVideoBytes(40'000'000'000);
    const ItemImage image(sack);
    const QColor cream = Felt::threadCream.resolve(light);
    // Dashes of 6 with gaps of 4.5 from x 0 along y 124.68 (the top of everything else) and along
    // y 96 (2.2 below the pocket, the top of the other videos).
    for (const qreal y : {124.68, 96.0}) {
        SCOPED_TRACE(y);
        EXPECT_TRUE(near(image.at(24, y), cream));
        EXPECT_TRUE(near(image.at(45, y), cream));
        EXPECT_FALSE(near(image.at(24, y + 2.5), cream));
    }
    EXPECT_TRUE(near(image.at(60, 110), Felt::lavender.resolve(light)));
    EXPECT_TRUE(near(image.at(60, 140), Felt::sage.resolve(light), 30)); // under the felt's texture

    // Without other videos there is no lavender band, only the bag between the threads.
    sack.setOtherVideoBytes(0);
    EXPECT_FALSE(near(ItemImage(sack).at(60, 110), Felt::lavender.resolve(light), 6));

    BagThreadItem thread;
    thread.setSize({320, 196});
    thread.setColor(Qt::black);
    thread.setPocketMiddle(92.3);
    const ItemImage sewn(thread);
    EXPECT_TRUE(inkedNear(sewn, 178, 92.3, 1)); // its start at the pocket's right edge
    EXPECT_FALSE(inkedNear(sewn, 178, 96.3, 1));
    thread.setProgress(0);
    EXPECT_FALSE(inkedNear(ItemImage(thread), 178, 92.3, 1));
}

TEST(PouchPiece, DrawstringSpreadsAndTailsAreSewnOut)
{
    const auto piece = [](PouchPart part, PouchPieceState state) {
        PouchPieceItem item;
        item.setSize({96, 110});
        item.setPart(part);
        item.setSpread(state.spread);
        item.setTails(state.tails);
        return ItemImage(item);
    };
    // The loose drawstring reaches out to x 16, the open one to 14, the cinched one only to 26.
    EXPECT_TRUE(inked(piece(PouchPart::LooseDrawstring, {1}), 17, 44));
    EXPECT_FALSE(inked(piece(PouchPart::LooseDrawstring, {1}), 14.5, 44));
    EXPECT_TRUE(inked(piece(PouchPart::OpenDrawstring, {1}), 14.5, 44));
    EXPECT_FALSE(inked(piece(PouchPart::LooseDrawstring, {0}), 17, 44));
    EXPECT_TRUE(inked(piece(PouchPart::LooseDrawstring, {0}), 27, 44.3));

    // The tails' middles, below the loops and the knot.
    for (const qreal tails : {0.0, 1.0}) {
        SCOPED_TRACE(tails);
        const ItemImage bow = piece(PouchPart::Bow, {0, tails});
        EXPECT_EQ(inked(bow, 40, 57.6), tails == 1);
        EXPECT_EQ(inked(bow, 56, 57.4), tails == 1);
        EXPECT_TRUE(inked(bow, 48, 46.5)); // the knot
    }

    // Drawn at 1.5 times, as the permission pouch is, the box is stretched with it.
    PouchPieceItem large;
    large.setSize({144, 165});
    large.setPart(PouchPart::PlayPatch);
    const ItemImage patch(large);
    EXPECT_TRUE(inked(patch, 47 * 1.5, 77 * 1.5));
    EXPECT_FALSE(inked(patch, 47, 77 * 1.5));
}

TEST(TiedPouch, LabelSizeCountsUserPerceivedCharacters)
{
    struct Case {
        const char16_t *label;
        int size;
    };
    const Case cases[] = {
        {u"", 15},
        {u"12.5", 15},
        {u"124.8", 13},
        {u"\U0001F1E9\U0001F1EA1.2", 15}, // a flag is one character of four UTF-16 units
        {u"e\u0301\u00E9\u00E9e\u0301", 15},  // combining accents belong to their letters
        {u"e\u0301\u00E9\u00E9e\u0301a", 13},
    };
    for (const Case &c : cases) {
        const QString label = QString::fromUtf16(c.label);
        SCOPED_TRACE(label.toStdString());
        EXPECT_EQ(tiedLabelSize(label), c.size);
    }
}
