/*
 * Checks the Paint path builders by the geometry of what they return, and the functions that
 * measure and cut paths by lengths worked out by hand. Helpers in the unnamed namespace reduce a
 * path to something a test can compare: a polygon of points, a count of sharp joins, or its last
 * point. The tests of trimPath measure their results with pathLength, so they rely on the
 * PathLength test holding. Refused input shows as an empty path.
 */
#include "Paint/Paths.h"

#include <gtest/gtest.h>

#include <QLineF>
#include <cmath>
#include <limits>
#include <numbers>

using namespace kbl::Paint;

namespace {

constexpr qreal notANumber = std::numeric_limits<qreal>::quiet_NaN();

// The path's points, curves sampled finely.
QList<QPointF> outline(const QPainterPath &path)
{
    // The points lie on Bézier curves, which only come close to circles, so checks of their
    // distance from a centre need a tolerance.
    return path.toFillPolygon().toList();
}

// Joins where one piece of the path meets the next at an angle of more than `degrees`.
int kinks(const QPainterPath &path, qreal degrees)
{
    int count = 0;
    // Null after a move, so that the first piece of a subpath is compared with nothing.
    QPointF previousEnd; // the direction the previous piece ended in
    QPointF current;
    // A vector too short to have a direction becomes the null point, which also avoids dividing by
    // zero.
    auto unit = [](QPointF v) {
        const qreal length = std::hypot(v.x(), v.y());
        return length < 1e-9 ? QPointF() : v / length;
    };
    // Takes a piece as its control points after the current one. A cubic leaves along the first
    // leg of its control polygon that has length and arrives along the last, so those two legs
    // give its tangents; a line has a single leg for both.
    auto piece = [&](std::initializer_list<QPointF> points) {
        QList<QPointF> legs;
        QPointF from = current;
        for (const QPointF &p : points) {
            // A control point lying on its neighbour gives no direction; the next leg then gives
            // the tangent.
            if (const QPointF d = unit(p - from); !d.isNull())
                legs.append(d);
            from = p;
        }
        current = from;
        // A piece without length keeps previousEnd, so its neighbours are compared with each
        // other.
        if (legs.isEmpty())
            return;
        if (!previousEnd.isNull()) {
            const QPointF a = previousEnd, b = legs.first();
            // The signed angle from the cross and dot products: from (1, 0) to (0, 1) they are 1
            // and 0, which gives 90 degrees. Left and right turns count alike through the abs
            // below.
            const qreal angle = std::atan2(a.x() * b.y() - a.y() * b.x(), a.x() * b.x() + a.y() * b.y());
            if (std::abs(angle) * 180 / std::numbers::pi > degrees)
                ++count;
        }
        previousEnd = legs.last();
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const auto e = path.elementAt(i);
        const QPointF p(e.x, e.y);
        if (e.isMoveTo()) {
            current = p;
            previousEnd = QPointF();
        } else if (e.isLineTo()) {
            piece({p});
        } else if (e.isCurveTo()) {
            // Qt stores a cubic as three elements, the first control point being the CurveTo
            // itself. The other two are read ahead here and skipped by i += 2.
            const auto c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
            piece({p, QPointF(c2.x, c2.y), QPointF(end.x, end.y)});
            i += 2;
        }
    }
    return count;
}

QPointF endOf(const QPainterPath &path)
{
    return path.currentPosition();
}

void expectNear(QPointF actual, QPointF expected, qreal tolerance = 1e-3)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

} // namespace

TEST(SmoothRoundedRect, FillsItsRectangleWithSmoothCorners)
{
    struct Case {
        QRectF rect;
        qreal radius;
    };
    // Between them the cases have room for the whole easing (200x54 needs 1.6 × 16 = 25.6 of 27),
    // too little room for it (94x26 would need 19.2 of 13), a radius of exactly half the short
    // side (60x24) and one beyond it (50x50).
    for (const Case &c : {Case{{0, 0, 200, 54}, 16}, Case{{5, 5, 94, 26}, 12}, Case{{0, 0, 30, 30}, 4},
                          Case{{-10, 3, 40, 20}, 9}, Case{{0, 0, 60, 24}, 12}, Case{{0, 0, 50, 50}, 40}}) {
        SCOPED_TRACE(testing::Message() << c.rect.width() << "x" << c.rect.height() << " r" << c.radius);
        const QPainterPath path = smoothRoundedRect(c.rect, c.radius);
        // QPainterPath starts out with the odd-even rule, so the builder has to set this one.
        EXPECT_EQ(path.fillRule(), Qt::WindingFill);
        const QRectF bounds = path.boundingRect();
        EXPECT_NEAR(bounds.left(), c.rect.left(), 1e-6);
        EXPECT_NEAR(bounds.top(), c.rect.top(), 1e-6);
        EXPECT_NEAR(bounds.right(), c.rect.right(), 1e-6);
        EXPECT_NEAR(bounds.bottom(), c.rect.bottom(), 1e-6);
        // Tangent-continuous all round: no piece meets the next at an angle.
        EXPECT_EQ(kinks(path, 0.5), 0);
        // The corners are cut off, the middle is inside.
        EXPECT_TRUE(path.contains(c.rect.center()));
        // Even the smallest radius, 4, cuts about 4 × 0.29 = 1.17 off each side at the diagonal,
        // so a point 0.2 in lies outside.
        EXPECT_FALSE(path.contains(c.rect.topLeft() + QPointF(0.2, 0.2)));
        EXPECT_FALSE(path.contains(c.rect.bottomRight() - QPointF(0.2, 0.2)));
        // Starts on the top edge, clockwise (rightwards).
        const QPointF start(path.elementAt(0).x, path.elementAt(0).y);
        EXPECT_NEAR(start.y(), c.rect.top(), 1e-9);
        EXPECT_GT(path.pointAtPercent(0.01).x(), start.x());
    }
}

TEST(SmoothRoundedRect, CornersEaseInFartherThanACircularCorner)
{
    // A smooth corner keeps the circular corner's apex but leaves its edges earlier, along an
    // easing; with no smoothing the corner is exactly circular.
    const QRectF rect(0, 0, 200, 100);
    const QPainterPath smooth = smoothRoundedRect(rect, 20);
    const QPainterPath circular = smoothRoundedRect(rect, 20, 0);
    EXPECT_NEAR(smooth.elementAt(0).x, 32, 1e-9); // (1 + 0.6) × 20
    EXPECT_NEAR(circular.elementAt(0).x, 20, 1e-9);
    for (const QPointF &p : outline(circular)) {
        if (p.x() < 20 && p.y() < 20) // the top-left quarter circle about (20, 20)
            EXPECT_NEAR(std::hypot(p.x() - 20, p.y() - 20), 20, 0.05);
    }
    // Where the diagonal meets the circle about (20, 20): 20 − 20 × cos 45° ≈ 5.86 from both
    // sides. The points 0.05 to either side of it pin both paths to the same apex.
    const qreal apex = 20 * (1 - std::numbers::sqrt2 / 2);
    for (const QPainterPath *path : {&smooth, &circular}) {
        EXPECT_TRUE(path->contains(QPointF(apex + 0.05, apex + 0.05)));
        EXPECT_FALSE(path->contains(QPointF(apex - 0.05, apex - 0.05)));
    }
    EXPECT_TRUE(circular.contains(QPointF(0.1, 20)));
    EXPECT_FALSE(smooth.contains(QPointF(0.1, 20))); // still easing in along the left edge
}

TEST(SmoothRoundedRect, DegenerateInput)
{
    // No radius: the plain rectangle, corner to corner.
    const QPainterPath square = smoothRoundedRect({0, 0, 10, 10}, 0);
    // A move and four sides, the last one leading back to the start.
    EXPECT_EQ(square.elementCount(), 5);
    EXPECT_EQ(square.elementAt(0).x, 0);
    EXPECT_EQ(square.elementAt(1).x, 10);
    EXPECT_EQ(smoothRoundedRect({0, 0, 10, 10}, notANumber).elementCount(), 5);
    // A radius beyond half the short side makes a capsule.
    EXPECT_EQ(smoothRoundedRect({0, 0, 100, 20}, 500).boundingRect(), QRectF(0, 0, 100, 20));
    // Every builder refuses the same rectangles: without width, negative, not finite, or far too
    // wide. NaN needs a case of its own because comparisons such as width <= 0 are false for it.
    for (const QRectF &bad : {QRectF(0, 0, 0, 10), QRectF(0, 0, -5, 10), QRectF(0, 0, notANumber, 10), QRectF(notANumber, 0, 10, 10),
                              QRectF(0, 0, 100000, 10), QRectF(0, 0, std::numeric_limits<qreal>::infinity(), 10)}) {
        EXPECT_TRUE(smoothRoundedRect(bad, 4).isEmpty());
        EXPECT_TRUE(capsule(bad).isEmpty());
        EXPECT_TRUE(ellipse(bad).isEmpty());
        EXPECT_TRUE(rectangle(bad).isEmpty());
    }
}

TEST(Capsule, HasSemicircularEnds)
{
    // The radius is half the height, 16, so the ends are centred on (16, 16) and (40, 16). Points
    // between those columns belong to the straight edges and are not measured.
    const QPainterPath path = capsule({0, 0, 56, 32});
    EXPECT_EQ(path.boundingRect(), QRectF(0, 0, 56, 32));
    EXPECT_EQ(kinks(path, 0.5), 0);
    for (const QPointF &p : outline(path)) {
        if (p.x() < 16)
            EXPECT_NEAR(std::hypot(p.x() - 16, p.y() - 16), 16, 0.05);
        else if (p.x() > 40)
            EXPECT_NEAR(std::hypot(p.x() - 40, p.y() - 16), 16, 0.05);
    }
}

TEST(Ellipse, StartsAtThreeOClockAndRunsClockwise)
{
    // Centred on (15, 15) with radius 10.5. As y grows downwards, a quarter turn clockwise from
    // (25.5, 15) ends at (15, 25.5).
    const QPainterPath circle = ellipse({4.5, 4.5, 21, 21});
    expectNear(QPointF(circle.elementAt(0).x, circle.elementAt(0).y), {25.5, 15});
    expectNear(endOf(trimPath(circle, 0.25)), {15, 25.5}, 1e-2); // bottom, on screen
    expectNear(endOf(trimPath(circle, 0.5)), {4.5, 15}, 1e-2);
    EXPECT_NEAR(pathLength(circle), std::numbers::pi * 21, 0.01);
}

TEST(Around, SetsTheCopiesAtTheCentreTurnedEvenlyClockwiseFromTheFirst)
{
    // A tooth standing on the origin, pointing up; three copies about (50, 50).
    const QPainterPath teeth = around(rectangle({-1, -10, 2, 4}), {50, 50}, 3);
    EXPECT_EQ(teeth.fillRule(), Qt::WindingFill);
    EXPECT_EQ(teeth.elementCount(), 3 * rectangle({-1, -10, 2, 4}).elementCount());
    // The middle of the tooth is 8 above the origin. Turned by 120° about (50, 50) it comes to (50
    // + 6.93, 50 + 4), and by 240° to the mirror image of that. The gaps below are the centre and
    // two points halfway between teeth at the same distance.
    const qreal s = std::sin(std::numbers::pi / 3) * 8, c = std::cos(std::numbers::pi / 3) * 8;
    for (const QPointF tip : {QPointF(50, 42), QPointF(50 + s, 50 + c), QPointF(50 - s, 50 + c)})
        EXPECT_TRUE(teeth.contains(tip)) << tip.x() << ", " << tip.y();
    for (const QPointF gap : {QPointF(50, 50), QPointF(50, 58), QPointF(50 + s, 50 - c)})
        EXPECT_FALSE(teeth.contains(gap)) << gap.x() << ", " << gap.y();
    EXPECT_TRUE(around(rectangle({0, 0, 2, 2}), {5, 5}, 0).isEmpty());
}

TEST(PathLength, CountsLinesCurvesAndTheClosingSegment)
{
    QPainterPath triangle;
    triangle.moveTo(0, 0);
    triangle.lineTo(30, 0);
    triangle.lineTo(30, 40);
    triangle.closeSubpath(); // back 50 to the start
    QPainterPath open;
    open.moveTo(0, 0);
    open.lineTo(30, 0);
    open.moveTo(100, 100); // a move adds nothing
    open.lineTo(100, 110);
    struct Case {
        const char *name;
        QPainterPath path;
        qreal length;
    };
    // The expected lengths are sums of sides: 30 + 40 + 50 for the triangle, 30 + 10 for the two
    // pieces, and for the capsule two straight edges of 80 plus a full circle of diameter 20.
    for (const Case &c : {Case{"triangle", triangle, 120}, Case{"two pieces", open, 40},
                          Case{"rectangle", rectangle({0, 0, 100, 50}), 300},
                          Case{"capsule", capsule({0, 0, 100, 20}), 2 * 80 + std::numbers::pi * 20},
                          Case{"empty", QPainterPath(), 0}}) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(pathLength(c.path), c.length, 0.01);
    }
}

TEST(TrimPath, EndsAtTheFractionOfTheArcLength)
{
    const QPainterPath square = rectangle({0, 0, 10, 10}); // 40 long, clockwise from (0, 0)
    struct Case {
        qreal to;
        QPointF end;
    };
    // For 0.6 the cut is 24 along: 10 on the top, 10 down the right side and 4 back along the
    // bottom, which is (6, 10).
    for (const Case &c : {Case{0.125, {5, 0}}, Case{0.25, {10, 0}}, Case{0.6, {6, 10}},
                          Case{0.875, {0, 5}} /* on the closing segment */}) {
        SCOPED_TRACE(c.to);
        const QPainterPath trimmed = trimPath(square, c.to);
        expectNear(QPointF(trimmed.elementAt(0).x, trimmed.elementAt(0).y), {0, 0});
        expectNear(endOf(trimmed), c.end);
        EXPECT_NEAR(pathLength(trimmed), 40 * c.to, 1e-6);
    }
    // Curves are cut where their arc length says, not at the parameter's fraction.
    QPainterPath curve;
    // The curve runs along the x axis without turning back, so x equals the length covered. Half
    // the length is x = 50, whereas the parameter 0.5 would give (3 × 1 + 3 × 2 + 100) / 8 = 13.6.
    curve.moveTo(0, 0);
    curve.cubicTo(1, 0, 2, 0, 100, 0); // fast at the end
    expectNear(endOf(trimPath(curve, 0.5)), {50, 0}, 1e-3);
    const QPainterPath stitch = smoothRoundedRect({5, 5, 90, 44}, 12);
    for (qreal f : {0.1, 0.33, 0.5, 0.9}) {
        SCOPED_TRACE(f);
        EXPECT_NEAR(pathLength(trimPath(stitch, f)), f * pathLength(stitch), 1e-3);
    }
}

TEST(TrimPath, Ranges)
{
    const QPainterPath square = rectangle({0, 0, 10, 10});
    const QPainterPath middle = trimPath(square, 0.25, 0.5); // the right edge
    expectNear(QPointF(middle.elementAt(0).x, middle.elementAt(0).y), {10, 0});
    expectNear(endOf(middle), {10, 10});
    // The full range gives back an equal path, element for element.
    EXPECT_EQ(trimPath(square, 0, 1), square);
    EXPECT_EQ(trimPath(square, 1.5), square);           // clamped
    EXPECT_TRUE(trimPath(square, 0).isEmpty());
    EXPECT_TRUE(trimPath(square, -1).isEmpty());
    // A range that ends before it starts is empty; the bounds are not swapped.
    EXPECT_TRUE(trimPath(square, 0.6, 0.4).isEmpty());
    EXPECT_TRUE(trimPath(square, notANumber).isEmpty());
    EXPECT_TRUE(trimPath(QPainterPath(), 0.5).isEmpty());
    // Across a move, each piece keeps its own start.
    QPainterPath two;
    two.moveTo(0, 0);
    two.lineTo(10, 0);
    two.moveTo(0, 5);
    two.lineTo(10, 5);
    // 15 of 20: the whole first line and half of the second. Four elements mean that the second
    // move is kept, with no line drawn across the jump.
    const QPainterPath both = trimPath(two, 0.75);
    EXPECT_EQ(both.elementCount(), 4);
    expectNear(endOf(both), {5, 5});
}
