/*
 * Keeps a parsed shape built from two properties and paints it at the item's current size. The
 * string and box setters each rebuild the shape from their new value and the other one's stored
 * value, so they may be set in either order. The colour, width and pen setters leave the shape
 * alone and just request a repaint.
 */
#include "SVGPath/SVGShapeItem.h"

#include <QPainter>
#include <QPen>

namespace kbl {

SVGShapeItem::SVGShapeItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void SVGShapeItem::setPathData(const QString &data)
{
    if (data == m_data)
        return;
    m_data = data;
    // The box is kept nowhere but in the shape, so it is read from the old shape before the new
    // one replaces it.
    m_shape = SVGShape(m_data, m_shape.box()); // parsed once per string
    emit pathDataChanged();
    update();
}

void SVGShapeItem::setViewBox(const QRectF &box)
{
    if (box == m_shape.box())
        return;
    // SVGShape takes its box at construction, so a new box means building it again from the kept
    // string.
    m_shape = SVGShape(m_data, box);
    emit viewBoxChanged();
    update();
}

// The return leaves the calling setter, so an equal value neither emits nor repaints.
#define KBL_SET(field, value, signal)                                                                              \
    do {                                                                                                           \
        if (field == value)                                                                                        \
            return;                                                                                                \
        field = value;                                                                                             \
        emit signal();                                                                                             \
        update();                                                                                                  \
    } while (false)

void SVGShapeItem::setFillColor(const QColor &color) { KBL_SET(m_fill, color, fillColorChanged); }
void SVGShapeItem::setStrokeColor(const QColor &color) { KBL_SET(m_stroke, color, strokeColorChanged); }
void SVGShapeItem::setStrokeWidth(qreal width) { KBL_SET(m_strokeWidth, width, strokeWidthChanged); }
void SVGShapeItem::setCapStyle(Qt::PenCapStyle style) { KBL_SET(m_cap, style, capStyleChanged); }
void SVGShapeItem::setJoinStyle(Qt::PenJoinStyle style) { KBL_SET(m_join, style, joinStyleChanged); }

#undef KBL_SET

void SVGShapeItem::paint(QPainter *painter)
{
    // Mapped on each paint, so a resize needs no new parsing.
    const QPainterPath path = m_shape.path(QRectF(0, 0, width(), height()));
    if (path.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_fill.alpha() > 0)
        painter->fillPath(path, m_fill);
    // Stroked after the fill so the line lies on top. A QPen of width 0 would still draw a
    // one-pixel line, hence the width test.
    if (m_stroke.alpha() > 0 && m_strokeWidth > 0)
        painter->strokePath(path, QPen(m_stroke, m_strokeWidth, Qt::SolidLine, m_cap, m_join));
}

} // namespace kbl
