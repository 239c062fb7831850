/*
 * Paints the button from back to front, so the order of the calls decides what covers what.
 * Positions and line widths are multiplied by k, which keeps the proportions at every size. The
 * item stores size and thread progress, but hands the painter its actual width, so size counts
 * only through the implicit size.
 */
#include "FeltViews/SewnButton.h"

#include "Paint/Paths.h"
#include "Paint/Strokes.h"

#include <QPainter>

#include <cmath>

namespace kbl {

namespace {

// The circle inscribed in the square at (x, y) of the given side, all in units of k.
QPainterPath circle(qreal k, qreal x, qreal y, qreal side)
{
    return Paint::ellipse(QRectF(x * k, y * k, side * k, side * k));
}

} // namespace

void paintSewnButton(QPainter &painter, qreal side, qreal threadProgress, Appearance appearance)
{
    if (!Paint::isDrawableSize(side, side))
        return;
    const qreal k = side / 30;
    const QPainterPath disc = circle(k, 2.8, 2.8, 24.4);
    // The shadow is the disc's own circle moved 0.9 right and 1.9 down, and has to go under the
    // disc.
    painter.fillPath(circle(k, 3.7, 4.7, 24.4), Felt::shadow.withOpacity(0.28).resolve(appearance));
    painter.fillPath(disc, Felt::button.resolve(appearance));
    painter.strokePath(disc, Paint::StrokeStyle::plain(1.3 * k).pen(Felt::buttonRim.resolve(appearance)));
    painter.strokePath(circle(k, 6.3, 6.3, 17.4), Paint::StrokeStyle::plain(1.4 * k).pen(Felt::buttonRing.resolve(appearance)));

    // The shine: 201° to 246° measured clockwise on screen from 3 o'clock; Qt's angles run the
    // other way, so both the start and the sweep are negated.
    QPainterPath shine;
    const QRectF shineBox(5 * k, 5 * k, 20 * k, 20 * k);
    // Without this move, arcTo would first draw a straight line from the path's start to the arc.
    shine.arcMoveTo(shineBox, -201);
    shine.arcTo(shineBox, -201, -45);
    Paint::StrokeStyle shineStroke = Paint::StrokeStyle::plain(1.6 * k);
    shineStroke.cap = Qt::RoundCap;
    painter.strokePath(shine, shineStroke.pen(Felt::buttonShine.withOpacity(0.9).resolve(appearance)));

    // A progress that is zero, negative or not finite leaves out the thread alone; the holes are
    // still drawn.
    if (std::isfinite(threadProgress) && threadProgress > 0) {
        // The corners are the centres of the holes: 9.4 + 3.8 / 2 = 11.3 and 16.8 + 3.8 / 2 =
        // 18.7. Closing the path supplies the fourth side, back up to the first hole.
        QPainterPath square;
        square.moveTo(11.3 * k, 11.3 * k);
        square.lineTo(18.7 * k, 11.3 * k);
        square.lineTo(18.7 * k, 18.7 * k);
        square.lineTo(11.3 * k, 18.7 * k);
        square.closeSubpath();
        Paint::StrokeStyle thread = Paint::StrokeStyle::plain(2 * k);
        thread.join = Qt::RoundJoin;
        painter.strokePath(Paint::trimPath(square, threadProgress), thread.pen(Felt::buttonThread.resolve(appearance)));
    }

    // Painted after the thread, so the holes lie over its corners.
    const QColor hole = Felt::buttonHole.resolve(appearance);
    for (const QPointF corner : {QPointF(9.4, 9.4), QPointF(16.8, 9.4), QPointF(9.4, 16.8), QPointF(16.8, 16.8)})
        painter.fillPath(circle(k, corner.x(), corner.y(), 3.8), hole);
}

SewnButtonItem::SewnButtonItem(QQuickItem *parent) : PaintedItem(parent)
{
    setImplicitSize(m_size, m_size);
}

void SewnButtonItem::setSide(qreal side)
{
    if (assign(m_size, side, &SewnButtonItem::sizeChanged))
        setImplicitSize(side, side);
}

void SewnButtonItem::setThreadProgress(qreal progress)
{
    assign(m_threadProgress, progress, &SewnButtonItem::threadProgressChanged);
}

void SewnButtonItem::paint(QPainter &painter)
{
    paintSewnButton(painter, width(), m_threadProgress, theme().appearance());
}

} // namespace kbl
