#include "FeltViews/Needle.h"

#include "Paint/Paths.h"
#include "Paint/Strokes.h"
#include "SVGPath/SVGPath.h"

#include <QPainter>

namespace kbl {

namespace {

const SVGShape &shaft()
{
    static const SVGShape shape(u"M0 0 C1.6 0 2.4 1 2.4 3 L2.4 24 L1.2 32 L0 24 L0 3 C0 1 -.4 0 0 0 Z",
                                QRectF(-0.4, 0, 2.8, 32));
    return shape;
}

} // namespace

void paintNeedle(QPainter &painter, QPointF origin, Appearance appearance)
{
    painter.save();
    painter.translate(origin + QPointF(NeedleShape::width / 2, 0));
    painter.rotate(NeedleShape::tilt);
    painter.translate(-NeedleShape::width / 2, 0);
    // The 2.8-wide shaft centred in the 3-wide frame.
    QPainterPath path = shaft().path(QRectF(0.1, 0, 2.8, 32));
    path.setFillRule(Qt::WindingFill);
    painter.fillPath(path, NeedleShape::steel.resolve(appearance));
    painter.strokePath(path, Paint::StrokeStyle::plain(0.9).pen(Felt::ink2.resolve(appearance)));
    // The eye, 0.9 right of the shaft's frame.
    painter.fillPath(Paint::ellipse(QRectF(1.0, 2.6, 1.4, 4)), Felt::oat2.resolve(appearance));
    painter.restore();
}

NeedleItem::NeedleItem(QQuickItem *parent) : PaintedItem(parent)
{
    setImplicitSize(NeedleShape::width, NeedleShape::height);
    // The tilted point reaches about 15 to the right and stays within the height.
    setOverflow(QMarginsF(2, 1, 16, 1));
}

void NeedleItem::paint(QPainter &painter)
{
    paintNeedle(painter, {0, 0}, theme().appearance());
}

} // namespace kbl
