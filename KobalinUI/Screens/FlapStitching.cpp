/*
 * Draws the flap's stitching by stretching one shared shape onto a rectangle and stroking it with
 * a hard shadow. The item passes in its own size and the theme's current appearance.
 */
#include "Screens/FlapStitching.h"

#include "SVGPath/SVGPath.h"

#include <QPainter>

namespace kbl {

namespace Flap {

Paint::StrokeStyle stitchStroke()
{
    return {2, 6, 4.5, Qt::RoundCap, Qt::RoundJoin, 10, 0};
}

QColor stitchShadow(Appearance appearance)
{
    return Felt::shadow.withOpacity(0.35).resolve(appearance);
}

QPainterPath stitchingIn(const QRectF &rect)
{
    // Parsed on the first call and shared by all later ones; a paint repeats just the mapping.
    static const SVGShape shape(QStringView(stitching), box);
    return shape.path(rect);
}

void paintStitching(QPainter &painter, const QRectF &rect, Appearance appearance)
{
    painter.setRenderHint(QPainter::Antialiasing);
    Paint::strokeWithHardShadow(painter, stitchingIn(rect), stitchStroke(), Felt::threadCream.resolve(appearance),
                                stitchShadow(appearance), stitchShadowOffset);
}

} // namespace Flap

FlapStitching::FlapStitching(QQuickItem *parent) : PaintedItem(parent)
{
    // Sets no implicit width, so whoever places the item must give one.
    setImplicitHeight(Flap::box.height());
    // Half the line and the shadow's drop.
    setOverflow(QMarginsF(2, 2, 2, 2));
}

void FlapStitching::paint(QPainter &painter)
{
    Flap::paintStitching(painter, QRectF(0, 0, width(), height()), theme().appearance());
}

} // namespace kbl
