/*
 * Fills an item's bounds with a rounded outline that painting and hit testing both take from
 * shape().
 */
#include "Paint/RoundedFill.h"

#include "Paint/Paths.h"

#include <QPainter>

#include <cmath>

namespace kbl {

RoundedFill::RoundedFill(QQuickItem *parent) : PaintedItem(parent) {}

void RoundedFill::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    repaint();
}

void RoundedFill::setRadius(qreal radius)
{
    // Zero replaces NaN too, which would otherwise fail each comparison below and emit on every
    // assignment.
    if (!std::isfinite(radius))
        radius = 0;
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    repaint();
}

QPainterPath RoundedFill::shape() const
{
    if (!Paint::isDrawableSize(width(), height()))
        return {};
    // A negative m_radius stays readable through the property but is drawn as 0.
    QPainterPath path = Paint::smoothRoundedRect(QRectF(0, 0, width(), height()), std::max<qreal>(0, m_radius));
    path.setFillRule(Qt::WindingFill);
    return path;
}

bool RoundedFill::contains(const QPointF &point) const
{
    return shape().contains(point);
}

void RoundedFill::paint(QPainter &painter)
{
    painter.fillPath(shape(), m_color);
}

} // namespace kbl
