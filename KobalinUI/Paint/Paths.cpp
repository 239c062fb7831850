/*
 * Builds closed clockwise outlines from lines and cubics, and measures or cuts painter paths by
 * arc length. The outline builders check their rectangle first and return an empty path for an
 * unusable one; smoothRoundedRect() works out one set of corner distances and lays it at the four
 * corners in turn, and capsule() is a special case of it. Measuring goes through segmentsOf(),
 * which turns path elements into lines and cubics with known lengths. trimPath() then walks those
 * segments, keeping a running length, and takes from each the piece inside the wanted range.
 * Nothing here keeps state between calls.
 */
#include "Paint/Paths.h"

#include <QLineF>
#include <QList>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace kbl::Paint {

namespace {

// The position needs a check of its own: isDrawableSize() sees only the width and height, so a
// rectangle at x = NaN would pass it.
bool isUsable(const QRectF &rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && isDrawableSize(rect.width(), rect.height());
}

QPointF rotatedClockwise(QPointF v) // a quarter turn clockwise on screen (y down)
{
    return {-v.y(), v.x()};
}

qreal norm(QPointF v)
{
    return std::hypot(v.x(), v.y());
}

// One smooth corner at k, entered along the unit direction u and left along v.
struct CornerParams {
    // p is how far before the corner the edge is left; a, b and c are successive steps along the
    // edge and d is the step away from it. Together with the arc's own extent they add up to p.
    qreal p, a, b, c, d, r, arc; // arc: the circular part's angle in radians
};

// Example: radius 10, smoothing 0.6 and budget 50 give p = 16, s = 0.6 and an arc of 36°. The arc
// then spans about 4.37 along each edge, c is 2.14, d is 1.09, and b = (16 − 4.37 − 2.14 − 1.09) /
// 3 = 2.8 with a twice that.
CornerParams cornerParams(qreal radius, qreal smoothing, qreal budget)
{
    const qreal r = std::clamp(radius, qreal(0), budget);
    const qreal p = std::min((1 + smoothing) * r, budget);
    // Where the budget cuts p short, only the smoothing that still fits is kept: radius 20 at 0.6
    // with budget 24 gives p = 24 and s = 24 / 20 − 1 = 0.2. The test on r avoids dividing by
    // zero.
    const qreal s = r > 0 ? std::clamp(std::min(smoothing, p / r - 1), qreal(0), qreal(1)) : 0;
    const qreal deg = std::numbers::pi / 180;
    const qreal arcDegrees = 90 * (1 - s);
    const qreal arcSection = std::sin(arcDegrees / 2 * deg) * r * std::numbers::sqrt2;
    const qreal alpha = (90 - arcDegrees) / 2;
    const qreal p3ToP4 = r * std::tan(alpha / 2 * deg);
    const qreal beta = 45 * s;
    const qreal c = p3ToP4 * std::cos(beta * deg);
    const qreal d = c * std::tan(beta * deg);
    const qreal b = (p - arcSection - c - d) / 3;
    return {p, 2 * b, b, c, d, r, arcDegrees * deg};
}

void addCorner(QPainterPath &path, QPointF k, QPointF u, QPointF v, const CornerParams &q)
{
    const QPointF start = k - q.p * u;
    if (path.elementCount() == 0)
        path.moveTo(start);
    else
        path.lineTo(start);
    // A corner without radius is just the point reached; going on would divide by q.r below.
    if (q.r <= 0)
        return;
    // p − a − b − c is the arc's extent plus d, so e1 and e2 mirror each other across the corner's
    // diagonal.
    const QPointF e1 = k - (q.p - q.a - q.b - q.c) * u + q.d * v;
    const QPointF e2 = k - q.d * u + (q.p - q.a - q.b - q.c) * v;
    path.cubicTo(start + q.a * u, start + (q.a + q.b) * u, e1);
    // The circular arc from e1 to e2 about the corner's centre, as one cubic (≤ 90°).
    const QPointF centre = k - q.r * u + q.r * v;
    const qreal handle = 4.0 / 3.0 * std::tan(q.arc / 4) * q.r;
    // The radius turned a quarter clockwise is the direction of travel, so the arc's handles
    // continue the easing curves without a kink.
    const QPointF t1 = rotatedClockwise(e1 - centre) / q.r;
    const QPointF t2 = rotatedClockwise(e2 - centre) / q.r;
    path.cubicTo(e1 + handle * t1, e2 - handle * t2, e2);
    path.cubicTo(k + (q.p - q.a - q.b) * v, k + (q.p - q.a) * v, k + q.p * v);
}

// --- measuring -------------------------------------------------------------------------------

struct Segment {
    bool move = false;  // starts a subpath at p[3]
    bool curve = false; // cubic p0..p3, else the line p0..p3
    // p[3] is the end point for every kind of segment, moves included; segmentsOf() relies on that
    // to know where the next one starts.
    std::array<QPointF, 4> p;
    qreal length = 0;
};

using Cubic = std::array<QPointF, 4>;

// De Casteljau's construction: both halves trace the original curve exactly and share the point m
// at parameter t.
std::pair<Cubic, Cubic> split(const Cubic &c, qreal t)
{
    const QPointF ab = c[0] + (c[1] - c[0]) * t, bc = c[1] + (c[2] - c[1]) * t, cd = c[2] + (c[3] - c[2]) * t;
    const QPointF abc = ab + (bc - ab) * t, bcd = bc + (cd - bc) * t;
    const QPointF m = abc + (bcd - abc) * t;
    return {Cubic{c[0], ab, abc, m}, Cubic{m, bcd, cd, c[3]}};
}

qreal cubicLength(const Cubic &c, int depth = 0)
{
    const qreal chord = norm(c[3] - c[0]);
    const qreal polygon = norm(c[1] - c[0]) + norm(c[2] - c[1]) + norm(c[3] - c[2]);
    // The true length lies between the chord and the control polygon, so their mean is off by at
    // most half the gap. The depth limit ends the recursion where the gap never gets that small.
    if (polygon - chord <= 1e-4 || depth >= 16)
        return (chord + polygon) / 2;
    const auto [left, right] = split(c, 0.5);
    return cubicLength(left, depth + 1) + cubicLength(right, depth + 1);
}

// The parameter at which the cubic's arc length from its start reaches target.
qreal cubicParameterAt(const Cubic &c, qreal target, qreal total)
{
    qreal lo = 0, hi = 1;
    // The share of the length is only a first guess, since a cubic's parameter does not advance
    // evenly along it; bisection then narrows it down. A total of zero gives 0.
    qreal t = total > 0 ? target / total : 0;
    for (int i = 0; i < 40 && hi - lo > 1e-7; ++i) {
        const qreal length = cubicLength(split(c, t).first);
        if (length < target)
            lo = t;
        else
            hi = t;
        t = (lo + hi) / 2;
    }
    return t;
}

QList<Segment> segmentsOf(const QPainterPath &path)
{
    QList<Segment> segments;
    QPointF current;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF point(e.x, e.y);
        if (e.isMoveTo()) {
            Segment s;
            s.move = true;
            s.p[3] = point;
            segments.append(s);
        } else if (e.isLineTo()) {
            Segment s;
            s.p = {current, current, point, point};
            s.length = norm(point - current);
            segments.append(s);
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            // A curve takes three elements, its first control point here and two data elements
            // after it, which is why i skips two more below.
            const QPainterPath::Element c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
            Segment s;
            s.curve = true;
            s.p = {current, point, QPointF(c2.x, c2.y), QPointF(end.x, end.y)};
            s.length = cubicLength(s.p);
            segments.append(s);
            i += 2;
        }
        // Taken from the segment and not from point, which for a curve is its first control point.
        current = segments.isEmpty() ? point : segments.last().p[3];
    }
    return segments;
}

// The segment's piece between the arc lengths a and b (0 ≤ a ≤ b ≤ length).
Cubic piece(const Segment &s, qreal a, qreal b)
{
    if (!s.curve) {
        const QPointF d = s.p[3] - s.p[0];
        // Keeps the division defined for a line of no length, whose d is zero as well.
        const qreal l = s.length > 0 ? s.length : 1;
        const QPointF from = s.p[0] + d * (a / l), to = s.p[0] + d * (b / l);
        return {from, from, to, to};
    }
    Cubic c = s.p;
    // The end is cut first. Cutting changes the parameters of what remains, so the start is then
    // searched on the shortened curve, with that curve's length as the total.
    const qreal tb = b >= s.length ? 1 : cubicParameterAt(c, b, s.length);
    if (tb < 1)
        c = split(c, tb).first;
    if (a > 0) {
        const qreal lengthB = b >= s.length ? s.length : b;
        const qreal ta = cubicParameterAt(c, a, lengthB);
        c = split(c, ta).second;
    }
    return c;
}

} // namespace

bool isDrawableSize(qreal width, qreal height)
{
    return std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0 && width < maxDrawableSide
           && height < maxDrawableSide;
}

QPainterPath smoothRoundedRect(const QRectF &rect, qreal radius, qreal smoothing)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    if (!isUsable(rect))
        return path;
    // An infinite or NaN radius gives sharp corners; it is not clamped to the largest radius.
    if (!std::isfinite(radius) || radius <= 0)
        return rectangle(rect);
    if (!std::isfinite(smoothing))
        smoothing = 0;
    // With p at most half the shorter side, two corners on one edge can meet but not overlap: in
    // 100 × 40 each gets 20.
    const qreal budget = std::min(rect.width(), rect.height()) / 2;
    const CornerParams q = cornerParams(radius, std::clamp(smoothing, qreal(0), qreal(1)), budget);
    const qreal l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    // Start where the top edge leaves the top-left corner.
    path.moveTo(l + q.p, t);
    addCorner(path, {r, t}, {1, 0}, {0, 1}, q);
    addCorner(path, {r, b}, {0, 1}, {-1, 0}, q);
    addCorner(path, {l, b}, {-1, 0}, {0, -1}, q);
    addCorner(path, {l, t}, {0, -1}, {1, 0}, q);
    path.closeSubpath();
    return path;
}

QPainterPath capsule(const QRectF &rect)
{
    // This radius uses up the whole budget, leaving no room for easing.
    return smoothRoundedRect(rect, std::min(rect.width(), rect.height()) / 2, 0);
}

QPainterPath ellipse(const QRectF &rect)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    if (!isUsable(rect))
        return path;
    constexpr qreal kappa = 0.5522847498307936; // 4/3 (√2 − 1): a quarter circle as one cubic
    const QPointF c = rect.center();
    const qreal rx = rect.width() / 2, ry = rect.height() / 2;
    const qreal kx = kappa * rx, ky = kappa * ry;
    path.moveTo(c.x() + rx, c.y());
    path.cubicTo(c.x() + rx, c.y() + ky, c.x() + kx, c.y() + ry, c.x(), c.y() + ry);
    path.cubicTo(c.x() - kx, c.y() + ry, c.x() - rx, c.y() + ky, c.x() - rx, c.y());
    path.cubicTo(c.x() - rx, c.y() - ky, c.x() - kx, c.y() - ry, c.x(), c.y() - ry);
    path.cubicTo(c.x() + kx, c.y() - ry, c.x() + rx, c.y() - ky, c.x() + rx, c.y());
    path.closeSubpath();
    return path;
}

QPainterPath rectangle(const QRectF &rect)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    if (!isUsable(rect))
        return path;
    path.moveTo(rect.topLeft());
    path.lineTo(rect.topRight());
    path.lineTo(rect.bottomRight());
    path.lineTo(rect.bottomLeft());
    path.closeSubpath();
    return path;
}

QPainterPath around(const QPainterPath &piece, QPointF centre, int count)
{
    QPainterPath copies;
    copies.setFillRule(Qt::WindingFill);
    for (int i = 0; i < count; ++i) {
        QTransform t;
        t.translate(centre.x(), centre.y());
        // Transformations apply in reverse order of these calls: the piece turns about the origin,
        // then moves to centre. A count of 4 gives 0°, 90°, 180° and 270°; zero or less gives an
        // empty path.
        t.rotate(360.0 * i / count);
        copies.addPath(t.map(piece));
    }
    return copies;
}

qreal pathLength(const QPainterPath &path)
{
    qreal total = 0;
    for (const Segment &s : segmentsOf(path))
        total += s.length;
    return total;
}

QPainterPath trimPath(const QPainterPath &path, qreal from, qreal to)
{
    QPainterPath result;
    result.setFillRule(path.fillRule());
    if (!std::isfinite(from) || !std::isfinite(to))
        return result;
    from = std::clamp(from, qreal(0), qreal(1));
    to = std::clamp(to, qreal(0), qreal(1));
    if (from >= to || path.isEmpty())
        return result;
    if (from == 0 && to == 1)
        return path;

    const QList<Segment> segments = segmentsOf(path);
    qreal total = 0;
    for (const Segment &s : segments)
        total += s.length;
    // A path of moves and zero-length segments alone has nothing to cut.
    if (total <= 0)
        return result;
    const qreal start = from * total, end = to * total;

    qreal at = 0;         // arc length before the current segment
    bool drawing = false; // whether the result has an open subpath at the current point
    for (const Segment &s : segments) {
        if (s.move) {
            // The move itself is not copied; the next piece drawn makes its own, so subpaths
            // outside the range leave no trace.
            drawing = false;
            continue;
        }
        // The range relative to this segment. For two lines of 10 trimmed from 0.25 to 0.75, start
        // is 5 and end 15: the first gives 5 to 10, the second 0 to 5.
        const qreal a = std::max(start - at, qreal(0));
        const qreal b = std::min(end - at, s.length);
        // The strict tests drop segments that merely touch the range at one end, which would add a
        // zero-length piece.
        if (b >= a && s.length > 0 && a < s.length && b > 0) {
            const Cubic c = piece(s, a, b);
            if (!drawing)
                result.moveTo(c[0]);
            if (s.curve)
                result.cubicTo(c[1], c[2], c[3]);
            else
                result.lineTo(c[3]);
            drawing = true;
        }
        at += s.length;
        if (at >= end)
            break;
    }
    return result;
}

} // namespace kbl::Paint
