/*
 * Fills a capsule over the item's bounds and strokes its edge when the outline has both alpha and
 * width. The outline's width also sets the overflow, since half the stroke falls outside the
 * bounds.
 */
#include "Components/StorageSegment.h"

#include "Paint/Paths.h"
#include "Paint/Strokes.h"

#include <QPainter>

#include <cmath>

namespace kbl {

StorageSegment::StorageSegment(QQuickItem *parent) : PaintedItem(parent)
{
    setOverflow(QMarginsF(1, 1, 1, 1));
}

void StorageSegment::setColor(const QColor &color)
{
    assign(m_color, color, &StorageSegment::colorChanged);
}

void StorageSegment::setOutlineColor(const QColor &color)
{
    assign(m_outline, color, &StorageSegment::outlineColorChanged);
}

void StorageSegment::setOutlineWidth(qreal width)
{
    if (!std::isfinite(width) || width < 0)
        width = 0;
    if (assign(m_outlineWidth, width, &StorageSegment::outlineWidthChanged)) {
        // Half the stroke and 0.5 more: a width of 3 reaches 2 beyond the bounds.
        const qreal reach = width / 2 + 0.5;
        setOverflow(QMarginsF(reach, reach, reach, reach));
    }
}

void StorageSegment::paint(QPainter &painter)
{
    if (!Paint::isDrawableSize(width(), height()))
        return;
    // Half the shorter side rounds the ends fully: 100 × 12 gets a radius of 6.
    QPainterPath path = Paint::smoothRoundedRect(QRectF(0, 0, width(), height()), std::min(width(), height()) / 2);
    path.setFillRule(Qt::WindingFill);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, m_color);
    // After the fill, which would otherwise cover the stroke's inner half.
    if (m_outline.alpha() > 0 && m_outlineWidth > 0) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(Paint::StrokeStyle::plain(m_outlineWidth).pen(m_outline));
        painter.drawPath(path);
    }
}

} // namespace kbl
