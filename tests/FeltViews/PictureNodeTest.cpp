// Pictures shown by the scene graph in windows of the software renderer, as drawn items show
// them: by the renderer's painter, or as textures shared per window.

#include "FeltViews/FeltSurface.h"
#include "Paint/PictureNode.h"
#include "Paint/Pictures.h"
#include "WindowImage.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QQuickItem>

#include <functional>
#include <memory>
#include <vector>

using namespace kbl;
using Paint::PictureNodeKind;

namespace {

// An item showing a picture through the given kind of node.
class PictureItem : public QQuickItem {
public:
    // Without ItemHasContents the scene graph never calls updatePaintNode, and the item would show
    // nothing.
    explicit PictureItem(PictureNodeKind kind) : m_kind(kind) { setFlag(ItemHasContents); }
    void setPicture(const Paint::Picture &picture)
    {
        m_picture = picture;
        // Schedules the next updatePaintNode; until that has run, the window goes on showing the
        // previous picture.
        update();
    }

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override
    {
        // The node returned here comes back as old the next time, so a changed picture goes
        // through the existing node. The item's smooth flag is read afresh on each update.
        return Paint::updatePictureNode(old, window(), m_picture, smooth(), m_kind);
    }

private:
    PictureNodeKind m_kind;
    Paint::Picture m_picture;
};

// A disc with a soft shadow: a picture whose origin lies left of and above the item's corner.
Paint::Picture disc(const QColor &color)
{
    const Paint::Shadow shadow{QColor(0, 0, 0, 90), 3, {1, 2}};
    return Paint::renderWithShadows(QRectF(0, 0, 40, 30), 1, [&](QPainter &p) {
        p.setBrush(color);
        // A pen would draw an outline reaching beyond the 40 × 30 rectangle.
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(0, 0, 40, 30));
    }, {&shadow, 1});
}

// The window's white with the picture drawn at the point as a painter draws it, at the opacity,
// inside the clip (window coordinates) when it is not null.
QImage painted(const ShownWindow &window, QPointF at, const Paint::Picture &picture, bool smooth, qreal opacity,
               const QRect &clip)
{
    // The expectation is made with a plain QPainter on an image, without any scene graph node, so
    // the two ways of drawing can be compared.
    QImage image = window.blank();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter.setOpacity(opacity);
    if (!clip.isNull())
        painter.setClipRect(clip);
    // Comes after the clip, because setClipRect takes the coordinates in force when it is called;
    // translating first would shift the clip by the item's position.
    painter.translate(at);
    Paint::drawPicture(painter, picture);
    return image;
}

} // namespace

TEST(PictureNode, WindowShowsThePictureAsAPainterDrawsIt)
{
    struct Case {
        const char *name;
        PictureNodeKind kind;
        QPointF at;
        bool smooth;
        qreal opacity = 1;
        QRect clip; // a clipping parent's, in window coordinates
    };
    // Cuts into the disc at (30, 20), which spans 30 to 70 by 20 to 50: ten columns go on the
    // left, five rows at the top and five at the bottom.
    const QRect clip(40, 25, 30, 20);
    // Positions between pixels are tried with the painter kind only; the texture cases all stand
    // on whole pixels. Cases that leave out the opacity and the clip are opaque and unclipped.
    const Case cases[] = {
        {"painter", PictureNodeKind::Painter, {30, 20}, true},
        {"painter between pixels", PictureNodeKind::Painter, {30.5, 20.25}, true},
        {"painter between pixels, not smooth", PictureNodeKind::Painter, {30.5, 20.25}, false},
        {"painter, half opaque", PictureNodeKind::Painter, {30, 20}, true, 0.5},
        {"painter, clipped", PictureNodeKind::Painter, {30, 20}, true, 1, clip},
        {"texture", PictureNodeKind::Texture, {30, 20}, true},
        {"texture, not smooth", PictureNodeKind::Texture, {30, 20}, false},
        {"texture, half opaque", PictureNodeKind::Texture, {30, 20}, true, 0.5},
        {"texture, clipped", PictureNodeKind::Texture, {30, 20}, true, 1, clip},
    };
    const Paint::Picture rose = disc(QColor(0xEEC0B8)), sage = disc(QColor(0x9DB59A));
    // The comparison depends on this: with an origin of zero, a node that ignored the origin would
    // pass as well.
    ASSERT_LT(rose.origin.x(), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the items so that it is destroyed after them.
        ShownWindow window(120, 90);
        QQuickItem holder(window.window.contentItem());
        if (!c.clip.isNull()) {
            holder.setPosition(c.clip.topLeft());
            holder.setSize(c.clip.size());
            holder.setClip(true);
        }
        PictureItem item(c.kind);
        item.setParentItem(&holder);
        // Positions are relative to the parent, so the holder's is taken off: with the clip, (30,
        // 20) − (40, 25) = (−10, −5), which leaves the picture at the same place in the window.
        item.setPosition(c.at - holder.position());
        item.setSize({40, 30});
        item.setSmooth(c.smooth);
        item.setOpacity(c.opacity);
        // The second picture replaces the first in the same item, which tests the update of an
        // existing node as well as the making of one.
        for (const Paint::Picture &picture : {rose, sage}) {
            item.setPicture(picture);
            // One step per channel is left for rounding, as blending may round differently in the
            // two ways of drawing.
            EXPECT_LE(largestDifference(window.grab(), painted(window, c.at, picture, c.smooth, c.opacity, c.clip)), 1);
        }
        item.setPicture({});
        EXPECT_EQ(largestDifference(window.grab(), window.blank()), 0) << "a null picture shows nothing";
    }
}

TEST(PictureNode, TexturesAreSharedPerPictureAndLetGoWithTheirLastNode)
{
    ShownWindow window(300, 200);
    const Paint::Picture rose = disc(QColor(0xEEC0B8)), sage = disc(QColor(0x9DB59A));
    std::vector<std::unique_ptr<PictureItem>> items;
    // Two rows of three, with rose in items 0 to 3 and sage in items 4 and 5.
    for (int i = 0; i < 6; ++i) {
        items.push_back(std::make_unique<PictureItem>(PictureNodeKind::Texture));
        items.back()->setParentItem(window.window.contentItem());
        items.back()->setPosition(QPointF(10 + i % 3 * 90, 20 + i / 3 * 80));
        items.back()->setPicture(i < 4 ? rose : sage);
    }
    // Nodes are made and changed while a frame is prepared, so a frame has to be drawn before each
    // count.
    window.grab();
    EXPECT_EQ(Paint::pictureTextureCount(&window.window), 2) << "four rose pictures and two sage ones";
    // Item 5 still shows sage, so the sage texture has to stay.
    items[4]->setPicture(rose);
    window.grab();
    EXPECT_EQ(Paint::pictureTextureCount(&window.window), 2);
    items[5]->setPicture(rose);
    window.grab();
    EXPECT_EQ(Paint::pictureTextureCount(&window.window), 1) << "the sage texture is let go";
    ShownWindow other(100, 100);
    PictureItem elsewhere(PictureNodeKind::Texture);
    elsewhere.setParentItem(other.window.contentItem());
    elsewhere.setPicture(rose);
    other.grab();
    EXPECT_EQ(Paint::pictureTextureCount(&other.window), 1) << "each window has textures of its own";
    items.clear();
    // The nodes of destroyed items are released with the next frame, not in the destructor, hence
    // one more grab before the count.
    window.grab();
    EXPECT_EQ(Paint::pictureTextureCount(&window.window), 0);
}

TEST(FeltSurface, WindowShowsThePaintedPicture)
{
    // One piece changed in turn, each change shown by the window as the piece paints itself.
    struct Case {
        const char *name;
        std::function<void(FeltSurfaceItem &)> change;
    };
    // The changes add up, because all cases act on the same item: the flat piece is still pressed,
    // and the resized one is a dark, textured circle. Moving a case changes what the later ones
    // test.
    const Case cases[] = {
        {"raised", [](FeltSurfaceItem &) {}},
        {"pressed", [](FeltSurfaceItem &i) { i.setPressed(true); }},
        {"flat", [](FeltSurfaceItem &i) { i.setFlat(true); }},
        {"dark", [](FeltSurfaceItem &i) { i.setTheme(AppTheme(ThemeKind::Funky, Appearance::Dark)); }},
        {"colour", [](FeltSurfaceItem &i) { i.setColor(QColor(0xEEC0B8)); }},
        {"textured", [](FeltSurfaceItem &i) { i.setTextures(FeltTextures::standard()); }},
        {"circle", [](FeltSurfaceItem &i) { i.setShape(FeltShape::Circle); }},
        {"resized", [](FeltSurfaceItem &i) { i.setSize({70, 64}); }},
        {"path", [](FeltSurfaceItem &i) {
             i.setShape(FeltShape::Path);
             i.setViewBox(QRectF(0, 0, 10, 10));
             // A triangle pointing down. At half height it spans 2.5 to 7.5 of the view box's 10,
             // so the middle of the piece is covered, as the check of the centre pixel needs.
             i.setPathData(QStringLiteral("M0 0 H10 L5 10 Z"));
         }},
    };
    ShownWindow window(180, 120);
    const auto item = std::make_unique<FeltSurfaceItem>();
    item->setSize({100, 40});
    item->setRadius(8);
    item->setColor(QColor(128, 128, 128));
    item->setTheme(AppTheme(ThemeKind::Funky, Appearance::Light));
    // Starts without textures, so that the "textured" case is a real change.
    item->setTextures({});
    item->setParentItem(window.window.contentItem());
    item->setPosition({40, 30});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.change(*item);
        QImage painted = window.blank();
        QPainter painter(&painted);
        painter.translate(item->position());
        // The item's own paint() gives the expected image, so this test compares the window with
        // the item, not the item with a fixed look.
        item->paint(painter);
        painter.end();
        const QImage shown = window.grab();
        EXPECT_LE(largestDifference(shown, painted), 1);
        // Worked out for each case because the size changes on the way: (90, 50) at 100 × 40 and
        // (75, 62) at 70 × 64.
        const QPointF centre = item->position() + QPointF(item->width(), item->height()) / 2;
        // Two blank images would also agree, so the comparison alone does not show that anything
        // was drawn.
        EXPECT_NE(shown.pixel(centre.toPoint()), qRgb(255, 255, 255)) << "the piece is there";
    }
    item->setSize({0, 40});
    const QImage empty = window.grab();
    // Every fifth pixel both ways is enough to find a piece. ASSERT stops at the first coloured
    // one instead of reporting hundreds.
    for (int y = 0; y < empty.height(); y += 5)
        for (int x = 0; x < empty.width(); x += 5)
            ASSERT_EQ(empty.pixel(x, y), qRgb(255, 255, 255)) << "a piece of no size shows nothing";
}

namespace {

// A drawn item that counts how often it is drawn: a disc, as a picture or painted on its canvas.
class CountedItem final : public PaintedItem {
public:
    explicit CountedItem(Drawing drawing) : PaintedItem(nullptr, drawing) {}
    void paint(QPainter &painter) override
    {
        // Counted here and in picture(), so that drawn tells of a drawing whichever of the two the
        // Drawing value leads to.
        ++drawn;
        Paint::drawPicture(painter, disc(QColor(0x9DB59A)));
    }
    int drawn = 0;

protected:
    // The argument is ignored: the disc is always rendered at the same scale.
    Paint::Picture picture(qreal) override
    {
        ++drawn;
        return disc(QColor(0x9DB59A));
    }
};

} // namespace

// A hidden item draws nothing, also when it changes; it draws once it shows, hidden itself or
// under a hidden parent.
TEST(PaintedItem, DrawsWhenItShows)
{
    for (const auto drawing : {PaintedItem::Drawing::Picture, PaintedItem::Drawing::Painted}) {
        for (const bool hideParent : {false, true}) {
            SCOPED_TRACE(testing::Message() << (drawing == PaintedItem::Drawing::Picture ? "picture" : "painted")
                                            << (hideParent ? ", parent hidden" : ", item hidden"));
            ShownWindow window(120, 90);
            // Has no size, but does not clip, so the item below it still shows in full.
            QQuickItem parent(window.window.contentItem());
            CountedItem item(drawing);
            item.setParentItem(&parent);
            item.setPosition({30, 20});
            item.setSize({40, 30});
            QQuickItem &hidden = hideParent ? parent : static_cast<QQuickItem &>(item);
            hidden.setVisible(false);
            // The middle of the item once it is 44 wide: 30 + 22 and 20 + 15. It also lies well
            // inside the 40 × 30 disc, whose own centre is (50, 35).
            const QPoint centre(52, 35);
            EXPECT_EQ(window.grab().pixel(centre), qRgb(255, 255, 255));
            item.setSize({44, 30}); // a change while hidden
            EXPECT_EQ(window.grab().pixel(centre), qRgb(255, 255, 255));
            // The white pixel only shows that nothing reached the window; the count shows that no
            // drawing was done for the hidden item either.
            EXPECT_EQ(item.drawn, 0);

            hidden.setVisible(true);
            EXPECT_EQ(window.grab().pixel(centre), QColor(0x9DB59A).rgb()) << "the disc is there";
            // At least once, because the number of drawings on showing is not fixed.
            EXPECT_GE(item.drawn, 1);
        }
    }
}
