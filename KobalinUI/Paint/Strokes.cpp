#include "Paint/Strokes.h"

#include <QPainter>

#include <cmath>

namespace kbl::Paint {

namespace {

bool positive(qreal v)
{
    return std::isfinite(v) && v > 0;
}

} // namespace

bool StrokeStyle::isDashed() const
{
    return positive(dash) && positive(gap);
}

QPen StrokeStyle::pen(const QColor &color) const
{
    const qreal w = positive(width) ? width : 0;
    // Qt's own miter join clips long miters at the limit; its SVG join bevels them, as drawings
    // expect, and takes the limit as the SVG ratio.
    QPen pen(color, w, Qt::SolidLine, cap, join == Qt::MiterJoin ? Qt::SvgMiterJoin : join);
    pen.setMiterLimit(positive(miterLimit) ? miterLimit : 0);
    if (isDashed() && w > 0) {
        pen.setDashPattern({dash / w, gap / w});
        pen.setDashOffset(std::isfinite(phase) ? phase / w : 0);
    }
    return pen;
}

void strokeWithHardShadow(QPainter &painter, const QPainterPath &path, const StrokeStyle &style, const QColor &color,
                          const QColor &shadowColor, QPointF offset)
{
    if (path.isEmpty() || !positive(style.width))
        return;
    QColor shadow = shadowColor;
    shadow.setAlphaF(shadowColor.alphaF() * color.alphaF());
    if (shadow.alpha() > 0)
        painter.strokePath(path.translated(offset), style.pen(shadow));
    painter.strokePath(path, style.pen(color));
}

} // namespace kbl::Paint
