/*
 * Draws the split line's handle as a cached picture: paint() resolves the theme's colours, builds
 * a key from them, and renders disc, arrows and shadow only when the cache has no picture for that
 * key.
 */
#include "Compare/SplitKnob.h"

#include "Paint/Paths.h"
#include "Paint/Pictures.h"
#include "SVGPath/SVGPath.h"
#include "Theme/Palette.h"

#include <QPainter>
#include <array>

namespace kbl {

namespace {

const std::array<Paint::Shadow, 1> knobShadows{Paint::Shadow{QColor(0, 0, 0, 64), 3, {0, 1}}};

const SVGShape &arrows()
{
    // Function-local static, so the path text is parsed once, on first use, and shared by every
    // knob.
    static const SVGShape shape(u"M2 7 H14 M5 4 L2 7 L5 10 M22 15 H10 M19 12 L22 15 L19 18", {0, 0, 24, 22});
    return shape;
}

} // namespace

SplitKnob::SplitKnob(QQuickItem *parent) : PaintedItem(parent)
{
    setImplicitSize(diameter, diameter);
    const QMarginsF reach = Paint::shadowReach(knobShadows);
    // The shadow falls outside the item's 40 points; the extra point on each side matches the
    // margin paint() adds around the disc.
    setOverflow(reach + QMarginsF(1, 1, 1, 1));
}

void SplitKnob::paint(QPainter &painter)
{
    const Appearance appearance = theme().appearance();
    const bool funky = theme().isFunky();
    const QColor fill = (funky ? Felt::cream : Mini::bg(Tint::Plain)).resolve(appearance);
    const QColor ink = (funky ? Felt::ink : Mini::ink).resolve(appearance);
    // The diameter is fixed, so a smaller item gets a disc beyond its bounds: at width 30 it
    // starts at x = -5.
    const QRectF disc(width() / 2 - diameter / 2, height() / 2 - diameter / 2, diameter, diameter);

    // Everything the drawing below depends on must be in the key, or a changed colour, position or
    // scale would bring back an outdated picture.
    const Paint::PictureKey key = Paint::PictureKey("splitKnob")
                                      .add(disc)
                                      .add(Paint::deviceScale(painter))
                                      .add(fill)
                                      .add(ink);
    const Paint::Picture picture = Paint::PictureCache::shared().picture(key, [&] {
        return Paint::renderWithShadows(disc.adjusted(-1, -1, 1, 1), Paint::deviceScale(painter), [&](QPainter &p) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawEllipse(disc);
            QPen pen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            pen.setMiterLimit(10);
            p.strokePath(arrows().path(QRectF(disc.center() - QPointF(10, 9), QSizeF(20, 18))), pen);
        }, knobShadows);
    });
    Paint::drawPicture(painter, picture);
}

} // namespace kbl
