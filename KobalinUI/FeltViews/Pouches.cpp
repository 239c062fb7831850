/*
 * Draws the pouch pictures piece by piece from fixed outlines written in the units of two boxes. A
 * PouchPieceItem holds one part and a small state; its paint hands both to paintPouchPart through
 * paintInBox, using the box that boxOf gives for the part. The outlines are parsed on first use
 * and then shared between items, while the loose and open drawstrings are built anew from the
 * spread when painted. Part and item size also decide the overflow, so a change of either ends in
 * placeOverflow.
 */
#include "FeltViews/Pouches.h"

#include "FeltViews/BagPicture.h"
#include "FeltViews/FeltSurface.h"
#include "FeltViews/Thread.h"
#include "Paint/Paths.h"
#include "Paint/Strokes.h"
#include "SVGPath/SVGPath.h"
#include "Theme/Fonts.h"

#include <QPainter>
#include <QTextBoundaryFinder>

#include <array>
#include <cmath>

namespace kbl {

namespace {

// Coordinates are in the units of fillingPouchBox, so the two must change together. Body and top
// are closed with Z because they are filled; the stitch and the drawstring stay open because they
// are stroked.
struct FillingPaths {
    QPainterPath body = SVGPath::path(u"M20 40 C10 56 10 80 14 90 C18 98 30 100 52 100 C74 100 86 98 90 90 C94 80 94 56 84 40 Z");
    QPainterPath top = SVGPath::path(u"M24 42 C22 32 30 26 38 30 C40 22 52 20 56 28 C62 22 74 26 72 34 C80 32 86 38 80 44 Z");
    QPainterPath stitch = SVGPath::path(u"M24 50 C16 64 17 82 20 88 C24 93 34 94 52 94 C70 94 80 93 84 88 C87 82 88 64 80 50");
    QPainterPath drawstring = SVGPath::path(u"M20 42 C40 46 64 46 84 42");
};

// Coordinates are in the units of pouchBox. The tails are two subpaths in one path, the left tail
// first.
struct PouchPaths {
    QPainterPath body = SVGPath::path(u"M24 42 C8 58 8 84 12 94 C16 104 28 106 48 106 C68 106 80 104 84 94 C88 84 88 58 72 42 Z");
    QPainterPath top = SVGPath::path(u"M30 44 C28 34 30 24 36 18 C42 24 46 16 50 14 C54 20 60 18 64 22 C68 30 68 38 66 44 Z");
    QPainterPath stitch = SVGPath::path(u"M26 54 C16 68 16 86 19 92 C22 98 32 100 48 100 C64 100 74 98 77 92 C80 86 80 68 70 54");
    QPainterPath bowLoops = SVGPath::path(u"M48 46 C38 36 28 38 30 46 C32 52 42 50 48 46 C54 50 64 52 66 46 C68 38 58 36 48 46 Z");
    QPainterPath bowTails = SVGPath::path(u"M46 47 C42 56 38 60 34 66 M50 47 C54 56 58 60 62 64");
    QPainterPath playPatch = SVGPath::path(u"M41 66 L59 77 L41 88 Z");
};

// Parsed once; SVGPath gives the non-zero fill rule.
struct Paths {
    FillingPaths filling;
    PouchPaths pouch;
};

const Paths &paths()
{
    // A function-local static is built on the first call, and C++ guarantees that this happens
    // once even if several threads paint first. The reference handed out stays valid until the
    // program ends.
    static const Paths parsed;
    return parsed;
}

// The drawstrings are one cubic each, "M x0 y0 C x1 y1 x2 y2 x3 y3": cinched, loose and open.
using Cubic = std::array<qreal, 8>;
// The three list their points in the same order, so they can be mixed number by number.
constexpr Cubic cinched{26, 44, 40, 48, 56, 48, 70, 44};
constexpr Cubic loose{16, 44, 36, 50, 60, 50, 80, 44};
constexpr Cubic opened{14, 44, 36, 52, 60, 52, 82, 44};

// The drawstring spread from cinched (0) to wide (1); a spring's overshoot goes a little past.
QPainterPath drawstring(const Cubic &wide, qreal spread)
{
    // A NaN or infinite spread falls back to cinched and never reaches the path. Finite values are
    // not clamped: with loose, 0.5 puts the left end at 26 + (16 − 26) · 0.5 = 21, and 1.1 puts it
    // at 15, just past loose.
    const qreal t = std::isfinite(spread) ? spread : 0;
    Cubic c;
    for (size_t i = 0; i < c.size(); ++i)
        c[i] = cinched[i] + (wide[i] - cinched[i]) * t;
    QPainterPath path;
    path.moveTo(c[0], c[1]);
    path.cubicTo(c[2], c[3], c[4], c[5], c[6], c[7]);
    return path;
}

ThreadStyle innerStitch(Appearance appearance)
{
    return {Felt::threadCream.resolve(appearance), 2, 5, 4};
}

} // namespace

QRectF boxOf(PouchPart part)
{
    // A new part of the filling pouch needs its own case here; without one it would fall to the
    // default and be fitted to the 96 × 110 box.
    switch (part) {
    case PouchPart::FillingBody:
    case PouchPart::FillingFill:
    case PouchPart::FillingTop:
    case PouchPart::FillingSewing:
        return fillingPouchBox;
    default:
        return pouchBox;
    }
}

int tiedLabelSize(const QString &label)
{
    // Counts grapheme clusters, not UTF-16 units, so an emoji built from several code points
    // counts once. The finder starts at 0 and returns −1 past the end, which stops the loop. An
    // empty label counts 0 and gets 15; "12:30" counts 5 and gets 13.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, label);
    int characters = 0;
    while (finder.toNextBoundary() > 0)
        ++characters;
    return characters <= 4 ? 15 : 13;
}

void paintPouchPart(QPainter &painter, PouchPart part, const PouchPieceState &state, Appearance appearance)
{
    const FeltFlags felt{false, false, appearance == Appearance::Dark};
    const auto color = [appearance](const LightDark &c) { return c.resolve(appearance); };
    const FillingPaths &filling = paths().filling;
    const PouchPaths &pouch = paths().pouch;
    // There is no default case, so a compiler can warn when a Part is added without a drawing.
    switch (part) {
    case PouchPart::FillingBody:
        paintFeltSurface(painter, fillingPouchBox, filling.body, color(Felt::rose), felt);
        break;
    case PouchPart::FillingFill:
        painter.fillPath(filling.body, color(Felt::roseD.withOpacity(0.75)));
        break;
    case PouchPart::FillingTop:
        paintFeltSurface(painter, fillingPouchBox, filling.top, color(Felt::cream), felt);
        break;
    case PouchPart::FillingSewing:
        ThreadPainter::paint(painter, filling.stitch, innerStitch(appearance), 1, appearance);
        strokeOpen(painter, filling.drawstring, color(Felt::string), 3);
        break;
    case PouchPart::Body:
        paintFeltSurface(painter, pouchBox, pouch.body, color(Felt::rose), felt);
        break;
    case PouchPart::Top:
        paintFeltSurface(painter, pouchBox, pouch.top, color(Felt::rose), felt);
        break;
    case PouchPart::Stitch:
        ThreadPainter::paint(painter, pouch.stitch, innerStitch(appearance), 1, appearance);
        break;
    case PouchPart::LooseDrawstring:
        strokeOpen(painter, drawstring(loose, state.spread), color(Felt::string), 3.2);
        break;
    case PouchPart::OpenDrawstring:
        strokeOpen(painter, drawstring(opened, state.spread), color(Felt::string), 3.2);
        break;
    case PouchPart::Bow:
        painter.fillPath(pouch.bowLoops, color(Felt::string));
        // Zero, negative or non-finite tails skip the stroke, while loops and knot are still
        // drawn. The knot comes last: the tails start at (46, 47) and (50, 47), both inside its
        // ellipse, so it covers their beginnings.
        if (std::isfinite(state.tails) && state.tails > 0)
            strokeOpen(painter, Paint::trimPath(pouch.bowTails, state.tails), color(Felt::string), 2.6);
        painter.fillPath(Paint::ellipse(QRectF(45, 43.5, 6, 6)), color(Felt::knot));
        break;
    case PouchPart::Label:
        paintCentredText(painter, {48, 79}, state.text,
                         figtreeFixed(tiedLabelSize(state.text), FigtreeWeight::ExtraBold).withTabularDigits(),
                         color(Felt::ink));
        break;
    case PouchPart::PlayPatch:
        paintFeltSurface(painter, pouchBox, pouch.playPatch, color(Felt::threadCream), felt);
        break;
    }
}

PouchPieceItem::PouchPieceItem(QQuickItem *parent) : PaintedItem(parent)
{
    placeOverflow();
}

void PouchPieceItem::setPart(PouchPart part)
{
    // The part picks the box, so going from Body to FillingBody changes the fit even when the item
    // keeps its size.
    if (assign(m_part, part, &PouchPieceItem::partChanged))
        placeOverflow();
}

void PouchPieceItem::setSpread(qreal spread) { assign(m_state.spread, spread, &PouchPieceItem::spreadChanged); }
void PouchPieceItem::setTails(qreal tails) { assign(m_state.tails, tails, &PouchPieceItem::tailsChanged); }
void PouchPieceItem::setText(const QString &text) { assign(m_state.text, text, &PouchPieceItem::textChanged); }

void PouchPieceItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    PaintedItem::geometryChange(newGeometry, oldGeometry);
    placeOverflow();
}

void PouchPieceItem::placeOverflow()
{
    // Uses the same size and box as paint; if the two differed, the reserved margins would no
    // longer match the drawn picture.
    setOverflow(pictureReach(size(), boxOf(m_part)));
}

void PouchPieceItem::paint(QPainter &painter)
{
    paintInBox(painter, size(), boxOf(m_part), [&] { paintPouchPart(painter, m_part, m_state, theme().appearance()); });
}

} // namespace kbl
