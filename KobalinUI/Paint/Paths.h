#pragma once

// Path builders and measurements shared by every drawing.
//
// Shapes are traced clockwise on screen (y down) from a documented start point, closed with
// closeSubpath(), and filled with Qt::WindingFill. Rectangles that are empty, inverted or not
// finite give an empty path.

#include <QPainterPath>
#include <QRectF>

namespace kbl::Paint {

// How strongly a smooth corner eases into its edges (0 is a circular corner).
inline constexpr qreal cornerSmoothing = 0.6;

// A rounded rectangle with continuous ("smooth") corners: each corner leaves its edges along a
// cubic easing (up to (1 + smoothing) × radius from the corner) around a shorter circular arc.
// The radius is clamped to half the shorter side; where the easing does not fit the smoothing
// shrinks, down to plain circular corners. Starts where the top edge leaves the top-left corner
// and runs clockwise.
QPainterPath smoothRoundedRect(const QRectF &rect, qreal radius, qreal smoothing = cornerSmoothing);

// A capsule: semicircular ends on the shorter side (a circle for a square).
QPainterPath capsule(const QRectF &rect);

// The ellipse inscribed in rect, clockwise from its rightmost point (3 o'clock).
QPainterPath ellipse(const QRectF &rect);

// The plain rectangle, clockwise from its top-left corner.
QPainterPath rectangle(const QRectF &rect);

// `count` copies of piece, which is drawn about the origin, set at centre and turned by a
// count-th of a full turn each, the first unturned: the teeth of a wheel, say.
QPainterPath around(const QPainterPath &piece, QPointF centre, int count);

// Arc length of the whole path; curves are measured to about 1/1000 of a point.
qreal pathLength(const QPainterPath &path);

// The part of the path between the fractions from and to of its arc length, counted from its
// start point in drawing order (a closing segment counts like any other). Fractions are clamped
// to 0…1; from ≥ to, a non-finite fraction or an empty path give an empty path. to 1 from 0
// returns the path itself, closed as it was. Each subpath of the result starts with a move.
QPainterPath trimPath(const QPainterPath &path, qreal from, qreal to);
inline QPainterPath trimPath(const QPainterPath &path, qreal to) { return trimPath(path, 0, to); }

// True when a size can be drawn: both sides finite, positive and below maxDrawableSide.
inline constexpr qreal maxDrawableSide = 100000;
bool isDrawableSize(qreal width, qreal height);

} // namespace kbl::Paint
