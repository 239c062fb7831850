#pragma once

// Stroke styles in points, as drawings describe them, turned into QPens.
//
// Dash and gap are lengths in points (a dash's caps come on top, as usual); QPen wants them in
// pen widths, so pen() divides. A dash or gap of 0 (or anything not finite and positive) draws
// a solid line. The miter limit is the ratio of a miter's length to the line width, as in SVG.

#include <QColor>
#include <QPainterPath>
#include <QPen>
#include <QPointF>

class QPainter;

namespace kbl::Paint {

struct StrokeStyle {
    qreal width = 1;
    qreal dash = 0;
    qreal gap = 0;
    Qt::PenCapStyle cap = Qt::FlatCap;
    Qt::PenJoinStyle join = Qt::MiterJoin;
    qreal miterLimit = 10;
    qreal phase = 0; // in points

    // Butt caps, miter joins, limit 10, no dash.
    static StrokeStyle plain(qreal width) { return {width}; }
    // Round caps and joins with a dash pattern.
    static StrokeStyle roundDashed(qreal width, qreal dash, qreal gap)
    {
        return {width, dash, gap, Qt::RoundCap, Qt::RoundJoin};
    }

    bool isDashed() const;
    QPen pen(const QColor &color) const;

    friend bool operator==(const StrokeStyle &, const StrokeStyle &) = default;
};

// Strokes the path, first in shadowColor moved by offset (a hard shadow, no blur), then in color.
// The shadow's opacity is shadowColor's alpha times color's alpha, as a shadow of the stroke.
void strokeWithHardShadow(QPainter &painter, const QPainterPath &path, const StrokeStyle &style, const QColor &color,
                          const QColor &shadowColor, QPointF offset);

} // namespace kbl::Paint
