/*
 * Paints the storage bag as separate layers that share one coordinate box, so they line up when
 * their items have the same place and size. The sack and pouch items map that box onto themselves
 * and call the free paint functions, which know only box units. The thread item instead hands a
 * path and the box to its base class and replaces the path when the pocket moves. The sack and
 * pouch also recompute how far their felt shadows reach outside the item whenever their geometry
 * changes.
 */
#include "FeltViews/BagPicture.h"

#include "FeltViews/FeltSurface.h"
#include "FeltViews/Stitches.h"
#include "Paint/Paths.h"
#include "Paint/Strokes.h"
#include "SVGPath/SVGPath.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace kbl {

namespace {

// Parsed once; SVGPath gives the non-zero fill rule.
struct SackPaths {
    QPainterPath body = SVGPath::path(u"M44 46 C22 64 14 100 16 140 C18 176 42 186 102 186 C162 186 186 176 188 140 "
                               u"C190 100 182 64 160 46 Z");
    QPainterPath innerStitch = SVGPath::path(u"M23 110 C23 124 23 132 23 138 C25 170 46 179 102 179 C158 179 179 170 181 138 "
                                      u"C181 130 181 122 181 110");
    QPainterPath ruffle = SVGPath::path(u"M50 50 C46 40 48 30 54 22 C62 28 70 20 80 16 C88 24 96 14 104 14 C112 22 120 14 "
                                 u"128 17 C136 24 144 22 150 22 C156 30 158 40 154 50 Z");
    QPainterPath pleats = SVGPath::path(u"M58 34 L62 46 M74 26 L76 46 M90 22 L91 46 M106 22 L106 46 M122 24 L121 46 "
                                 u"M138 28 L136 46");
    QPainterPath drawstring = SVGPath::path(u"M46 47 C80 52 124 52 158 47");
    QPainterPath bowLoops = SVGPath::path(u"M102 50 C92 42 82 44 84 52 C86 58 96 56 102 50 C108 56 118 58 120 52 "
                                   u"C122 44 112 42 102 50 Z");
    QPainterPath bowTails = SVGPath::path(u"M100 51 C97 54 93 56 89 57 M104 51 C107 54 111 56 115 57");
};

struct SmallPouchPaths {
    QPainterPath body = SVGPath::path(u"M216 64 C204 84 202 118 206 142 C210 160 226 166 262 166 C298 166 314 160 316 142 "
                               u"C319 118 316 84 306 64 Z");
    QPainterPath top = SVGPath::path(u"M220 66 C216 56 220 48 226 42 C234 48 242 40 252 38 C260 44 268 36 276 38 "
                              u"C284 44 292 40 298 42 C304 48 306 56 302 66 Z");
    QPainterPath drawstring = SVGPath::path(u"M222 66 C246 70 276 70 302 66");
    QPainterPath stitch = SVGPath::path(u"M220 76 C210 96 210 122 213 140 C216 154 230 159 262 159 C294 159 307 154 "
                                 u"309 140 C311 122 309 96 300 76");
};

struct BagPaths {
    SackPaths sack;
    SmallPouchPaths pouch;
};

// The local static is built on the first call, and C++ runs that initialisation once even when
// several threads arrive together. Callers can keep the reference while they paint.
const BagPaths &bagPaths()
{
    static const BagPaths paths;
    return paths;
}

ThreadStyle creamThread(Appearance appearance)
{
    return {Felt::threadCream.resolve(appearance), 2, 6, 4.5};
}

// A thread along y from x 0 to 210.
QPainterPath bandLine(qreal y)
{
    // Wider than the sack, whose outline stays between x 14 and 190, so the line meets both edges
    // at any height. The caller's clip trims the ends.
    QPainterPath path;
    path.moveTo(0, y);
    path.lineTo(210, y);
    return path;
}

void fillBand(QPainter &painter, qreal top, qreal bottom, const QColor &color)
{
    // A band without height is skipped. This happens for the thinnest band of other videos: it is
    // 2 units high but its felt starts 2.2 below the pocket, so only its threads are drawn.
    if (bottom - top > 0)
        painter.fillRect(QRectF(0, top, 210, bottom - top), color);
}

} // namespace

void paintCentredText(QPainter &painter, QPointF centre, const QString &text, const ThemeFont &font,
                      const QColor &color)
{
    const QFont qfont = font.toQFont();
    const QFontMetricsF metrics(qfont);
    const qreal width = metrics.horizontalAdvance(text);
    painter.save();
    painter.setFont(qfont);
    painter.setPen(color);
    // drawText takes the left end of the baseline, not a corner of the box. With an ascent of 12
    // and a descent of 4 the line is 16 high, so the baseline lies 8 above the centre plus 12,
    // which is 4 below it.
    painter.drawText(QPointF(centre.x() - width / 2, centre.y() - metrics.height() / 2 + metrics.ascent()), text);
    painter.restore();
}

void strokeOpen(QPainter &painter, const QPainterPath &path, const QColor &color, qreal width, Qt::PenCapStyle cap)
{
    Paint::StrokeStyle style = Paint::StrokeStyle::plain(width);
    style.cap = cap;
    painter.strokePath(path, style.pen(color));
}

QMarginsF pictureReach(QSizeF size, const QRectF &box)
{
    const qreal sx = size.width() / box.width(), sy = size.height() / box.height();
    // A box without size divides by zero and an item without size scales to 0; neither has a
    // usable reach, so the margins are empty.
    if (!std::isfinite(sx) || !std::isfinite(sy) || sx <= 0 || sy <= 0)
        return {};
    // The dark shadows are the stronger ones and so reach farther.
    const QMarginsF reach = feltReach({false, false, true}) + QMarginsF(1, 1, 1, 1);
    // The reach is measured in box units and scaled for each axis: a 640 × 196 item doubles the
    // left and right margins and keeps the top and bottom ones.
    return {reach.left() * sx, reach.top() * sy, reach.right() * sx, reach.bottom() * sy};
}

void paintInBox(QPainter &painter, QSizeF size, const QRectF &box, const std::function<void()> &draw)
{
    painter.save();
    // The true combines the mapping with the painter's current transform; replacing it would lose
    // where the painter had already been placed or scaled.
    painter.setTransform(SVGShape::mapping(box, QRectF(QPointF(0, 0), size)), true);
    draw();
    painter.restore();
}

// Works from back to front: sack felt, bands and pocket inside a clip, then the stitching, ruffle
// and bow, and last the two lower labels, so that nothing covers their text.
void paintBagSack(QPainter &painter, const BagBands &bands, qint64 otherVideoBytes, Appearance appearance)
{
    const SackPaths &paths = bagPaths().sack;
    const auto color = [appearance](const LightDark &c) { return c.resolve(appearance); };
    const FeltFlags felt{false, false, appearance == Appearance::Dark};
    const ThreadStyle cream = creamThread(appearance);

    paintFeltSurface(painter, bagBox, paths.body, color(Felt::bag), felt);

    painter.save();
    // The bands are plain rectangles that overshoot the sack, and this clip gives them its rounded
    // outline. Intersecting keeps any clip the painter already had.
    painter.setClipPath(paths.body, Qt::IntersectClip);
    // Runs to 190, past the sack's lowest point at 186, so no gap can show along the bottom edge.
    fillBand(painter, bands.otherLevel, 190, color(Felt::sage));
    if (otherVideoBytes >= 1) {
        const qreal top = bands.canFreeLevel + BagBands::otherBandGap;
        fillBand(painter, top, bands.otherLevel, color(Felt::lavender));
        ThreadPainter::paint(painter, bandLine(top), cream, 1, appearance);
    }
    ThreadPainter::paint(painter, bandLine(bands.otherLevel), cream, 1, appearance);
    // The right edge, 26 + 152 = 178, is where bagThreadPath starts; change both together.
    const QPainterPath pocket =
        Paint::smoothRoundedRect(QRectF(26, bands.freeLevel, 152, bands.pocketHeight()), bands.pocketRadius());
    painter.fillPath(pocket, color(Felt::shadow.withOpacity(0.09)));
    painter.strokePath(pocket, StitchStyle::stroke(1.8, 4, 3.6).pen(color(Felt::threadCoral)));
    if (bands.showsPocketLabel()) {
        paintCentredText(painter, {102, bands.pocketLabelY()}, QStringLiteral("space you get back"),
                         figtreeFixed(12, FigtreeWeight::Regular), color(Felt::ink2));
    }
    painter.fillRect(QRectF(0, 183, 210, 6), color(Felt::shadow.withOpacity(0.08)));
    // Ends the clip before the ruffle and bow, since the ruffle rises above the sack's outline and
    // would be cut off.
    painter.restore();

    ThreadPainter::paint(painter, paths.innerStitch, cream, 1, appearance);
    paintFeltSurface(painter, bagBox, paths.ruffle, color(Felt::bag), felt);
    strokeOpen(painter, paths.pleats, color(Felt::shadow.withOpacity(0.18)), 1, Qt::FlatCap);
    strokeOpen(painter, paths.drawstring, color(Felt::string), 3.2, Qt::RoundCap);
    painter.fillPath(paths.bowLoops, color(Felt::string));
    strokeOpen(painter, paths.bowTails, color(Felt::string), 2.6, Qt::RoundCap);
    painter.fillPath(Paint::ellipse(QRectF(102 - 3.2, 50.5 - 3.2, 6.4, 6.4)), color(Felt::knot));
    // showsOtherLabel reads only the other videos' bytes from the figures and takes the heights
    // from the bands, so the remaining fields can stay 0.
    const BagFigures figures{0, 0, 0, otherVideoBytes};
    if (bands.showsOtherLabel(figures)) {
        paintCentredText(painter, {102, bands.otherLabelY()}, BagBands::otherLabel(otherVideoBytes),
                         figtreeFixed(13, FigtreeWeight::Bold).withTabularDigits(), color(Felt::ink));
    }
    if (bands.showsElseLabel()) {
        paintCentredText(painter, {102, bands.elseLabelY()}, QStringLiteral("Everything else"),
                         figtreeFixed(14, FigtreeWeight::Semibold), color(Felt::ink));
    }
}

// Only the start follows the pocket. The control points and the end are fixed, and the end at
// (214, 104) lies about 9 units inside the pouch's left edge, so the thread stays attached at
// every level. A middle that is not finite gives an empty path.
QPainterPath bagThreadPath(qreal pocketMiddle)
{
    QPainterPath path;
    if (!std::isfinite(pocketMiddle))
        return path;
    path.moveTo(178, pocketMiddle);
    path.cubicTo(196, 72, 204, 92, 214, 104);
    return path;
}

void paintBagPouch(QPainter &painter, Appearance appearance)
{
    const SmallPouchPaths &paths = bagPaths().pouch;
    const FeltFlags felt{false, false, appearance == Appearance::Dark};
    const QColor rose = Felt::rose.resolve(appearance);
    paintFeltSurface(painter, bagBox, paths.body, rose, felt);
    // The gathered top reaches down to y 66 over the body's upper edge at 64, so it has to come
    // second; the drawstring then covers the seam.
    paintFeltSurface(painter, bagBox, paths.top, rose, felt);
    strokeOpen(painter, paths.drawstring, Felt::string.resolve(appearance), 3, Qt::RoundCap);
    ThreadPainter::paint(painter, paths.stitch, creamThread(appearance), 1, appearance);
    paintCentredText(painter, {261, 112}, QStringLiteral("Can free"), figtreeFixed(15, FigtreeWeight::Bold),
                     Felt::ink.resolve(appearance));
}

// --- items -----------------------------------------------------------------------------------

BagSackItem::BagSackItem(QQuickItem *parent) : PaintedItem(parent)
{
    setImplicitSize(bagBox.width(), bagBox.height());
    // Covers the natural size until the first geometry change replaces it.
    setOverflow(pictureReach(bagBox.size(), bagBox));
}

// The setters pass on each level as given and do not recompute the others, so the caller supplies
// levels that already fit together. The pouch scale in m_bands keeps its default because painting
// the sack does not read it.
void BagSackItem::setFreeLevel(qreal level) { assign(m_bands.freeLevel, level, &BagSackItem::freeLevelChanged); }
void BagSackItem::setCanFreeLevel(qreal level) { assign(m_bands.canFreeLevel, level, &BagSackItem::canFreeLevelChanged); }
void BagSackItem::setOtherLevel(qreal level) { assign(m_bands.otherLevel, level, &BagSackItem::otherLevelChanged); }
void BagSackItem::setOtherVideoBytes(qint64 bytes) { assign(m_otherVideoBytes, bytes, &BagSackItem::otherVideoBytesChanged); }

void BagSackItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    PaintedItem::geometryChange(newGeometry, oldGeometry);
    // size() already returns the new size here, and the margins scale with it.
    setOverflow(pictureReach(size(), bagBox));
}

void BagSackItem::paint(QPainter &painter)
{
    paintInBox(painter, size(), bagBox, [&] { paintBagSack(painter, m_bands, m_otherVideoBytes, theme().appearance()); });
}

BagThreadItem::BagThreadItem(QQuickItem *parent) : ThreadItem(parent)
{
    setImplicitSize(bagBox.width(), bagBox.height());
    setColor(Felt::threadCoral.resolve(Appearance::Light));
    setLineWidth(2);
    setDash(5);
    setGap(4);
    // Needed although the setter also builds the path: setting the default middle of 50 counts as
    // no change and returns early.
    setPath(bagThreadPath(m_pocketMiddle), bagBox);
}

void BagThreadItem::setPocketMiddle(qreal middle)
{
    // NaN never equals itself, so without the second test each repeated NaN would signal a change.
    if (middle == m_pocketMiddle || (std::isnan(middle) && std::isnan(m_pocketMiddle)))
        return;
    m_pocketMiddle = middle;
    emit pocketMiddleChanged();
    setPath(bagThreadPath(middle), bagBox);
}

BagPouchItem::BagPouchItem(QQuickItem *parent) : PaintedItem(parent)
{
    setImplicitSize(bagBox.width(), bagBox.height());
    setOverflow(pictureReach(bagBox.size(), bagBox));
}

void BagPouchItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    PaintedItem::geometryChange(newGeometry, oldGeometry);
    // As for the sack, the shadow margins grow and shrink with the item.
    setOverflow(pictureReach(size(), bagBox));
}

void BagPouchItem::paint(QPainter &painter)
{
    paintInBox(painter, size(), bagBox, [&] { paintBagPouch(painter, theme().appearance()); });
}

} // namespace kbl
