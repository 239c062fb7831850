/*
 * Fills what is left of the item's rectangle after a smooth rounded rectangle is cut out of it,
 * and leaves the middle unpainted so the content beneath shows through.
 */
#include "Compare/CornerMask.h"

#include "Paint/Paths.h"

#include <QPainter>
#include <cmath>

namespace kbl {

CornerMask::CornerMask(QQuickItem *parent) : PaintedItem(parent) {}

void CornerMask::setColor(const QColor &color) { assign(m_color, color, &CornerMask::colorChanged); }

void CornerMask::setRadius(qreal radius)
{
    // NaN and infinities become 0 and negatives are raised to 0, so paint needs only its `<= 0`
    // test to skip drawing.
    assign(m_radius, std::isfinite(radius) ? std::max<qreal>(radius, 0) : 0, &CornerMask::radiusChanged);
}

void CornerMask::paint(QPainter &painter)
{
    if (!Paint::isDrawableSize(width(), height()) || m_radius <= 0)
        return;
    const QRectF bounds(0, 0, width(), height());
    QPainterPath outside;
    outside.addRect(bounds);
    outside = outside.subtracted(Paint::smoothRoundedRect(bounds, m_radius));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(outside, m_color);
}

} // namespace kbl
