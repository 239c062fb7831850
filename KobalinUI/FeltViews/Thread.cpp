/*
 * Draws a dashed, shadowed stroke along part of a path, and wraps that drawing in a Quick item.
 * The item keeps its path in view-box units and maps it onto its current size both when painting
 * and when measuring its overflow. Setters that can change the drawing's extent measure the
 * overflow again, so that stroke and shadow have room outside the item.
 */
#include "FeltViews/Thread.h"

#include "FeltViews/Stitches.h"
#include "Paint/Paths.h"

#include <QPainter>

#include <array>
#include <cmath>

namespace kbl {

namespace ThreadPainter {

Paint::Shadow shadow(Appearance appearance)
{
    return {Felt::shadow.withOpacity(0.35).resolve(appearance), 0.2, {0, 0.8}};
}

void paint(QPainter &painter, const QPainterPath &path, const ThreadStyle &style, qreal progress,
           Appearance appearance)
{
    // A NaN progress would pass the <= 0 test, so finiteness is checked first.
    if (!std::isfinite(progress) || progress <= 0 || !std::isfinite(style.width) || style.width <= 0
        || !style.color.isValid())
        return;
    const QPainterPath trimmed = Paint::trimPath(path, std::min(progress, qreal(1)));
    if (trimmed.isEmpty())
        return;
    // Half the stroke lies on each side of the path, and one more unit leaves room for soft edges.
    // reach() uses the same margin, so the two must change together.
    const qreal half = style.width / 2;
    const QRectF ink = trimmed.boundingRect().adjusted(-half - 1, -half - 1, half + 1, half + 1);
    if (!Paint::isDrawableSize(ink.width(), ink.height()))
        return;
    const QPen pen = StitchStyle::stroke(style.width, style.dash, style.gap).pen(style.color);
    const std::array shadows{shadow(appearance)};
    Paint::drawPicture(painter, Paint::renderWithShadows(
                                    ink, Paint::deviceScale(painter),
                                    [&](QPainter &p) { p.strokePath(trimmed, pen); }, shadows));
}

QMarginsF reach(qreal width)
{
    // The appearance alters just the shadow's colour, not its blur or offset, so Light can stand
    // for both.
    const std::array shadows{shadow(Appearance::Light)};
    const qreal half = std::isfinite(width) ? std::max(width, qreal(0)) / 2 + 1 : 1;
    return Paint::shadowReach(shadows) + QMarginsF(half, half, half, half);
}

} // namespace ThreadPainter

ThreadItem::ThreadItem(QQuickItem *parent) : PaintedItem(parent)
{
    placeOverflow();
}

void ThreadItem::setPathData(const QString &data)
{
    if (data == m_data)
        return;
    m_data = data;
    m_path = SVGPath::path(m_data);
    emit pathDataChanged();
    placeOverflow();
    repaint();
}

void ThreadItem::setViewBox(const QRectF &box)
{
    if (box == m_box)
        return;
    m_box = box;
    emit viewBoxChanged();
    placeOverflow();
    repaint();
}

void ThreadItem::setPath(const QPainterPath &path, const QRectF &box)
{
    if (path == m_path && box == m_box)
        return;
    m_path = path;
    const bool boxChanged = box != m_box;
    m_box = box;
    if (boxChanged)
        emit viewBoxChanged();
    placeOverflow();
    repaint();
}

// Colour, dash and gap play no part in reach(), so these three leave the overflow alone, unlike
// the line width.
void ThreadItem::setColor(const QColor &color) { assign(m_style.color, color, &ThreadItem::colorChanged); }
void ThreadItem::setDash(qreal dash) { assign(m_style.dash, dash, &ThreadItem::dashChanged); }
void ThreadItem::setGap(qreal gap) { assign(m_style.gap, gap, &ThreadItem::gapChanged); }

void ThreadItem::setLineWidth(qreal width)
{
    if (assign(m_style.width, width, &ThreadItem::lineWidthChanged))
        placeOverflow();
}

void ThreadItem::setProgress(qreal progress)
{
    // NaN is unequal to itself; without the second test, setting NaN again would signal and
    // repaint each time.
    if (progress == m_progress || (std::isnan(progress) && std::isnan(m_progress)))
        return;
    m_progress = progress;
    emit progressChanged();
    repaint();
}

void ThreadItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    PaintedItem::geometryChange(newGeometry, oldGeometry);
    // The mapping depends on the item's size and not its position, so a mere move needs no new
    // measurement.
    if (newGeometry.size() != oldGeometry.size())
        placeOverflow();
}

// The whole path's reach beyond the item, and the stroke and shadow around it.
void ThreadItem::placeOverflow()
{
    // Measures the untrimmed path, which is why setProgress() can skip this step.
    const QRectF frame(0, 0, width(), height());
    const QPainterPath mapped = SVGShape::mapping(m_box, frame).map(m_path);
    if (mapped.isEmpty() || !Paint::isDrawableSize(width(), height()) || m_box.isEmpty()) {
        setOverflow({});
        return;
    }
    const QRectF reach = mapped.boundingRect().marginsAdded(ThreadPainter::reach(m_style.width));
    // Sides that stay inside the item count as 0: in an item 100 wide, a drawing from -3 to 98
    // gives 3 on the left and 0 on the right.
    const auto beyond = [](qreal v) { return std::clamp(v, qreal(0), Paint::maxDrawableSide); };
    setOverflow(QMarginsF(beyond(-reach.left()), beyond(-reach.top()), beyond(reach.right() - frame.right()),
                          beyond(reach.bottom() - frame.bottom())));
}

void ThreadItem::paint(QPainter &painter)
{
    const QRectF frame(0, 0, width(), height());
    if (m_box.isEmpty())
        return;
    ThreadPainter::paint(painter, SVGShape::mapping(m_box, frame).map(m_path), m_style, m_progress,
                         theme().appearance());
}

} // namespace kbl
