/*
 * Draws six small icons from coordinates fixed in each icon's own box. kindNamed() turns a name
 * into a Kind, box() gives that Kind's size and paint() draws it from the box's top-left corner.
 * MiniIconItem stores the resolved Kind and passes it to these functions from its overrides; while
 * it holds none, its box is 0 × 0 and nothing is painted.
 */
#include "Components/MiniIcon.h"

#include "Paint/Paths.h"
#include "Paint/Strokes.h"

#include <QPainter>

#include <array>

namespace kbl {

namespace MiniIcon {

namespace {

// In the order of Kind's enumerators: the position of a name is its only link to a Kind, so change
// both together.
constexpr std::array<const char16_t *, 6> names{u"check", u"pause", u"play", u"arrow", u"chevron", u"gear"};

QPen roundPen(qreal width, const QColor &color)
{
    return Paint::StrokeStyle{width, 0, 0, Qt::RoundCap, Qt::RoundJoin}.pen(color);
}

// The path is left open; a caller that wants a closed shape closes it.
QPainterPath polyline(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    for (const QPointF &p : points) {
        if (path.elementCount() == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    return path;
}

QPainterPath circle(QPointF centre, qreal radius)
{
    return Paint::ellipse(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius));
}

void paintGear(QPainter &painter, QSizeF canvas, const QColor &color)
{
    const QPointF c(canvas.width() / 2, canvas.height() / 2);
    // The tooth is laid out around (0, 0), pointing up from 5.6 to 10.2 from the centre. The
    // ring's stroke covers 5.4 to 7.8, so the foot of the tooth lies within it and no gap shows.
    const QPainterPath tooth = Paint::smoothRoundedRect(QRectF(-1.9, -10.2, 3.8, 4.6), 1.1);
    painter.fillPath(Paint::around(tooth, c, 8), color);
    painter.strokePath(circle(c, 6.6), roundPen(2.4, color));
    painter.strokePath(circle(c, 2.6), roundPen(2, color));
}

} // namespace

std::optional<Kind> kindNamed(QStringView name)
{
    return iconKindNamed<Kind>(names, name);
}

QSizeF box(Kind kind)
{
    switch (kind) {
    case Kind::Check: return {16, 16};
    case Kind::Pause: return {14, 16};
    case Kind::Play: return {14, 15};
    case Kind::Arrow: return {14, 10};
    case Kind::Chevron: return {22, 22};
    case Kind::Gear: return {24, 24};
    }
    // Reached only by a value outside the enumerators; the result is Qt's invalid size, -1 × -1.
    return {};
}

void paint(QPainter &painter, Kind kind, bool right, const QColor &color)
{
    switch (kind) {
    case Kind::Check:
        // Round caps reach half the pen's width past the end points: here 1.1, so the tick spans
        // 2.9 to 13.1 across its 16.
        painter.strokePath(polyline({{4, 8.4}, {6.7, 11}, {12, 5.4}}), roundPen(2.2, color));
        break;
    case Kind::Pause: { // a row of 3.6 + 3 + 3.6 centred in 14 × 16
        // This gives left 1.9 and top 1.5; the second bar runs from 8.5 to 12.1, leaving 1.9 on
        // the right as well. The 2.0 matters, as 3 / 2 in integers would be 1.
        const qreal left = (14 - 10.2) / 2, top = (16 - 13) / 2.0;
        painter.fillPath(Paint::smoothRoundedRect(QRectF(left, top, 3.6, 13), 1.2), color);
        painter.fillPath(Paint::smoothRoundedRect(QRectF(left + 6.6, top, 3.6, 13), 1.2), color);
        break;
    }
    case Kind::Play: {
        QPainterPath triangle = polyline({{2, 1}, {12, 7.5}, {2, 14}});
        triangle.closeSubpath();
        triangle.setFillRule(Qt::WindingFill);
        painter.fillPath(triangle, color);
        break;
    }
    case Kind::Arrow: {
        QPainterPath arrow = polyline({{1, 5}, {12, 5}});
        // Shaft and head form one path stroked once, so a translucent colour does not darken where
        // they meet.
        arrow.addPath(polyline({{9, 2}, {12.4, 5}, {9, 8}}));
        painter.strokePath(arrow, roundPen(1.6, color));
        break;
    }
    case Kind::Chevron:
        // The two shapes mirror each other about x = 11, the middle of the box: 8 becomes 14 and
        // 15 becomes 7. No other icon looks at right.
        painter.strokePath(right ? polyline({{8, 4}, {15, 11}, {8, 18}}) : polyline({{14, 4}, {7, 11}, {14, 18}}),
                           roundPen(2.2, color));
        break;
    case Kind::Gear:
        paintGear(painter, box(kind), color);
        break;
    }
}

} // namespace MiniIcon

MiniIconItem::MiniIconItem(QQuickItem *parent) : IconItem(parent)
{
    // A virtual call reaches this class's box() only once the base constructor is done; m_kind is
    // still empty here, so the box is 0 × 0.
    boxChanged();
}

void MiniIconItem::nameSet(const QString &name)
{
    m_kind = MiniIcon::kindNamed(name);
}

void MiniIconItem::setPointsRight(bool right)
{
    assign(m_right, right, &MiniIconItem::pointsRightChanged);
}

void MiniIconItem::setColor(const QColor &color)
{
    assign(m_color, color, &MiniIconItem::colorChanged);
}

QSizeF MiniIconItem::box() const
{
    return m_kind ? MiniIcon::box(*m_kind) : QSizeF(0, 0);
}

// The strokes stay inside the box; a point more for antialiasing.
QMarginsF MiniIconItem::reach() const
{
    return {1, 1, 1, 1};
}

void MiniIconItem::paintIcon(QPainter &painter)
{
    // The fallback is chosen at each paint and not stored, so color() still returns the invalid
    // colour.
    if (m_kind)
        MiniIcon::paint(painter, *m_kind, m_right, m_color.isValid() ? m_color : QColor(isDark() ? Qt::white : Qt::black));
}

} // namespace kbl
