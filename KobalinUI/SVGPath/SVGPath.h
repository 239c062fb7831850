#pragma once

// Our own reader of SVG path data (M L H V C S Q T A Z and their relative forms, implicit
// repetition, arcs by the endpoint-to-centre method). It reports no error: whatever cannot be read
// ends the parsing and the path read so far is kept. Missing numbers read as 0.
//
// Separators are the space, comma, line feed and tab only. Characters are user-perceived
// characters, so a carriage return followed by a line feed is one character (and not a separator).
// A number that overflows, or a point that leaves the finite range, ends the parsing; an arc whose
// arithmetic does so becomes a straight line to its end point.

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QStringView>
#include <QTransform>

namespace kbl {

namespace SVGPath {

struct Op {
    enum class Kind { Move, Line, Quad, Cubic, Close };
    Kind kind = Kind::Move;
    QPointF to;  // end point (Close: the subpath start)
    QPointF c1;  // first control point (Quad, Cubic)
    QPointF c2;  // second control point (Cubic)

    friend bool operator==(const Op &, const Op &) = default;
};

// The operations in order. Unlike QPainterPath, this keeps zero-length lines and repeated moves.
QList<Op> operations(QStringView data);
QPainterPath toPainterPath(const QList<Op> &ops);
// The path the data describes, with the non-zero fill rule.
QPainterPath path(QStringView data);

} // namespace SVGPath

// A path parsed once, drawn stretched from its view box onto any rectangle (the axes scale
// independently).
class SVGShape {
public:
    SVGShape() = default;
    SVGShape(QStringView data, const QRectF &box);

    const QPainterPath &path() const { return m_path; }
    const QRectF &box() const { return m_box; }
    // An empty path when the box has no area.
    QPainterPath path(const QRectF &rect) const;

    // Translate by -box origin, scale by rect/box, translate by the rect's origin.
    static QTransform mapping(const QRectF &box, const QRectF &rect);

private:
    QPainterPath m_path;
    QRectF m_box;
};

} // namespace kbl
