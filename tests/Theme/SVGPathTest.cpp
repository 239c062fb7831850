#include "SVGPath/SVGPath.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <cmath>

using namespace kbl;
using SVGPath::Op;
using Kind = SVGPath::Op::Kind;

namespace {

Op move(double x, double y) { return {Kind::Move, {x, y}, {}, {}}; }
Op line(double x, double y) { return {Kind::Line, {x, y}, {}, {}}; }
Op close(double x, double y) { return {Kind::Close, {x, y}, {}, {}}; }
Op cubic(QPointF c1, QPointF c2, QPointF to) { return {Kind::Cubic, to, c1, c2}; }
Op quad(QPointF c, QPointF to) { return {Kind::Quad, to, c, {}}; }

bool near(const QPointF &a, const QPointF &b) { return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9; }

std::string show(const QList<Op> &ops)
{
    std::string out;
    for (const Op &op : ops) {
        out += "MLQCZ"[int(op.kind)];
        out += "(" + std::to_string(op.to.x()) + "," + std::to_string(op.to.y()) + ") ";
    }
    return out;
}

void expectOps(const char16_t *data, const QList<Op> &expected)
{
    const QList<Op> ops = SVGPath::operations(QString::fromUtf16(data));
    const std::string context = QString::fromUtf16(data).toStdString() + " -> " + show(ops);
    ASSERT_EQ(ops.size(), expected.size()) << context;
    for (qsizetype i = 0; i < ops.size(); ++i) {
        EXPECT_EQ(ops[i].kind, expected[i].kind) << context << " at " << i;
        EXPECT_TRUE(near(ops[i].to, expected[i].to)) << context << " at " << i;
        if (ops[i].kind == Kind::Cubic || ops[i].kind == Kind::Quad) {
            EXPECT_TRUE(near(ops[i].c1, expected[i].c1)) << context << " c1 at " << i;
        }
        if (ops[i].kind == Kind::Cubic) {
            EXPECT_TRUE(near(ops[i].c2, expected[i].c2)) << context << " c2 at " << i;
        }
    }
}

} // namespace

TEST(SVGPath, CommandsAndImplicitRepetition)
{
    expectOps(u"M2 7 H14 M5 4 L2 7 L5 10", {move(2, 7), line(14, 7), move(5, 4), line(2, 7), line(5, 10)});
    expectOps(u"M10 10 20 20 30 10", {move(10, 10), line(20, 20), line(30, 10)});
    expectOps(u"m10 10 5 5", {move(10, 10), line(15, 15)});
    expectOps(u"10 20 30 40", {move(10, 20), line(30, 40)});
    expectOps(u"M0 0 L10", {move(0, 0), line(10, 0)});
    expectOps(u"M5 5 L", {move(5, 5), line(0, 0)});
    expectOps(u"M1 2 h3 v4 H0 V0", {move(1, 2), line(4, 2), line(4, 6), line(0, 6), line(0, 0)});
    expectOps(u"M1,1\tl2,2\n3,3", {move(1, 1), line(3, 3), line(6, 6)});
    expectOps(u"M1 1 c1 1 2 2 3 3 1 1 2 2 3 3",
              {move(1, 1), cubic({2, 2}, {3, 3}, {4, 4}), cubic({5, 5}, {6, 6}, {7, 7})});
}

TEST(SVGPath, CloseReturnsToTheSubpathStartAndTakesNoNumbers)
{
    expectOps(u"M0 0 L10 0 Z L0 10", {move(0, 0), line(10, 0), close(0, 0), line(0, 10)});
    expectOps(u"M0 0 L10 0 Z 5 5", {move(0, 0), line(10, 0), close(0, 0)});
    expectOps(u"M3 3 l1 0 z l0 1", {move(3, 3), line(4, 3), close(3, 3), line(3, 4)});
}

TEST(SVGPath, Reflections)
{
    expectOps(u"M0 0 S10 10 20 0", {move(0, 0), cubic({0, 0}, {10, 10}, {20, 0})});
    expectOps(u"M0 0 C0 10 10 10 10 0 S20 -10 20 0",
              {move(0, 0), cubic({0, 10}, {10, 10}, {10, 0}), cubic({10, -10}, {20, -10}, {20, 0})});
    expectOps(u"M0 0 Q5 5 10 0 T20 0", {move(0, 0), quad({5, 5}, {10, 0}), quad({15, -5}, {20, 0})});
    expectOps(u"M0 0 Q5 5 10 0 T20 0 T30 0",
              {move(0, 0), quad({5, 5}, {10, 0}), quad({15, -5}, {20, 0}), quad({25, 5}, {30, 0})});
    // A line in between, or a cubic before a T, leaves nothing to reflect.
    expectOps(u"M0 0 C0 10 10 10 10 0 L20 0 S30 10 40 0",
              {move(0, 0), cubic({0, 10}, {10, 10}, {10, 0}), line(20, 0), cubic({20, 0}, {30, 10}, {40, 0})});
    expectOps(u"M0 0 C0 10 10 10 10 0 T20 0", {move(0, 0), cubic({0, 10}, {10, 10}, {10, 0}), quad({10, 0}, {20, 0})});
    expectOps(u"M0 0 Q5 5 10 0 S20 10 30 0", {move(0, 0), quad({5, 5}, {10, 0}), cubic({10, 0}, {20, 10}, {30, 0})});
}

TEST(SVGPath, Arcs)
{
    const double k = 4.0 / 3.0 * std::tan(M_PI / 8) * 10;
    // A half circle in two quarter-turn cubics (sweep 1 runs through negative y here).
    const QList<Op> half{move(0, 0), cubic({0, -k}, {10 - k, -10}, {10, -10}), cubic({10 + k, -10}, {20, -k}, {20, 0})};
    expectOps(u"M0 0 A10 10 0 0 1 20 0", half);
    expectOps(u"M0 0 A1 1 0 0 1 20 0", half); // radii scaled up to 10
    expectOps(u"M0 0 a10 10 0 0 1 20 0", half);
    expectOps(u"M0 0 A0 10 0 0 1 20 0", {move(0, 0), line(20, 0)});
    expectOps(u"M0 0 A10 0 0 0 1 20 0", {move(0, 0), line(20, 0)});
    // "00" is one number: the sweep flag is 20, the end point (0, missing) equals the start.
    expectOps(u"M0 0 A10 10 0 00 20 0", {move(0, 0), line(0, 0)});

    // Sweep 0 goes the other way round; the end is the point as read.
    const QList<Op> other = SVGPath::operations(u"M0 0 A10 10 0 0 0 20 0 L30 0");
    ASSERT_EQ(other.size(), 4);
    EXPECT_TRUE(near(other[1].to, {10, 10}));
    EXPECT_TRUE(near(other[2].to, {20, 0}));
    EXPECT_TRUE(near(other[3].to, {30, 0}));

    // A large arc over three quarters of the circle round (10, 10): three segments, each ending on it.
    const QList<Op> large = SVGPath::operations(u"M10 0 A10 10 0 1 1 0 10");
    ASSERT_EQ(large.size(), 4);
    for (qsizetype i = 1; i < large.size(); ++i)
        EXPECT_NEAR(std::hypot(large[i].to.x() - 10, large[i].to.y() - 10), 10, 1e-9) << i;
}

TEST(SVGPath, NumberSyntax)
{
    expectOps(u"M10-5", {move(10, -5)});
    expectOps(u"M1.5.5", {move(1.5, 0.5)});
    expectOps(u"M1e-3 2E2", {move(0.001, 200)});
    expectOps(u"M2e5.5", {move(200000, 0.5)});
    expectOps(u"M+3 -.5", {move(3, -0.5)});
    expectOps(u"M1e 4", {move(0, 4)});       // an exponent without digits reads as 0
    expectOps(u"M- 4", {move(0, 4)});        // a lone sign reads as 0
    expectOps(u"M\u0663 4", {move(0, 4)});   // other numerals are taken but read as 0
    expectOps(u"M1e999 4 L1 1", {});          // overflow ends the parsing
    expectOps(u"M1e308 0 l1e308 0", {move(1e308, 0)}); // a point past the finite range too
}

TEST(SVGPath, WhatEndsTheParsing)
{
    expectOps(u"M0 0 L10 10 X L20 20", {move(0, 0), line(10, 10)});
    expectOps(u"M0 0 e5", {move(0, 0)});
    expectOps(u"M0 0 E5", {move(0, 0)});
    expectOps(u"M0 0\rL10 10", {move(0, 0)});       // a carriage return is no separator
    expectOps(u"M0 0\r\nL10 10", {move(0, 0)});     // nor is CR LF, one character
    expectOps(u"M0 0\fL10 10", {move(0, 0)});
    expectOps(u"M0 0 L1 1 ; L2 2", {move(0, 0), line(1, 1)});
    expectOps(u"", {});
    expectOps(u"   ,", {});
    expectOps(u"M0 0 \u00E9 L1 1", {move(0, 0)});   // a letter that is no command
}

TEST(SVGPath, PainterPathUsesTheNonZeroRule)
{
    const QPainterPath path = SVGPath::path(u"M0 0 H10 V10 H0 Z M2 2 H8 V8 H2 Z");
    EXPECT_EQ(path.fillRule(), Qt::WindingFill);
    EXPECT_TRUE(path.contains(QPointF(5, 5))); // the inner square does not cut a hole
    EXPECT_EQ(path.boundingRect(), QRectF(0, 0, 10, 10));
}

// Any input ends, and every operation it gives is finite.
TEST(SVGPath, RandomInputAlwaysEnds)
{
    const QString alphabet = QString::fromUtf16(u"MmLlHhVvCcSsQqTtAaZzeEX0123456789.+-, \n\t\r\u0663\u0301\u00E9\u2212") +
                             QString::fromUtf16(u"\U0001F600");
    QRandomGenerator random(20240607);
    for (int round = 0; round < 20000; ++round) {
        QString data;
        const int length = random.bounded(1, 120);
        for (int i = 0; i < length; ++i) {
            if (random.bounded(20) == 0)
                data += QString::number(random.generateDouble() * 1e300, 'g', 17);
            else
                data += alphabet.at(random.bounded(int(alphabet.size())));
        }
        const QList<Op> ops = SVGPath::operations(data);
        // Each character starts at most one command, and an arc makes at most four segments.
        ASSERT_LE(ops.size(), 4 * (data.size() + 1)) << data.toStdString();
        for (const Op &op : ops) {
            for (const QPointF &p : {op.to, op.c1, op.c2})
                ASSERT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y())) << data.toStdString();
        }
        SVGPath::toPainterPath(ops);
    }
}

TEST(SVGShape, MapsTheViewBoxOntoTheRectangle)
{
    const SVGShape shape(u"M0 0 L24 24", QRectF(0, 0, 24, 24));
    const QPainterPath mapped = shape.path(QRectF(100, 100, 48, 12));
    ASSERT_EQ(mapped.elementCount(), 2);
    EXPECT_EQ(QPointF(mapped.elementAt(0)), QPointF(100, 100));
    EXPECT_EQ(QPointF(mapped.elementAt(1)), QPointF(148, 112));

    const SVGShape offset(u"M10 10 L20 30", QRectF(10, 10, 10, 20));
    const QPainterPath moved = offset.path(QRectF(0, 0, 100, 100));
    EXPECT_EQ(QPointF(moved.elementAt(1)), QPointF(100, 100));

    EXPECT_TRUE(SVGShape(u"M0 0 L1 1", QRectF(0, 0, 0, 10)).path(QRectF(0, 0, 10, 10)).isEmpty());
}
