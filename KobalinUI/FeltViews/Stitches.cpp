/*
 * Paints dashed stitches as an outline, a line, label ends and a ring, and wraps each in an item.
 * The free functions do all the drawing from the values passed in; the items hold those values and
 * add the current size and, where needed, the theme's appearance. The outline and the line can
 * reach past their item's bounds, so their placeOverflow() must run again whenever something that
 * sets this reach changes. The line's painter and its overflow both use stitchLine(), which keeps
 * them in agreement.
 */
#include "FeltViews/Stitches.h"

#include "Paint/Paths.h"

#include <QPainter>

#include <cmath>

namespace kbl {

namespace {

QColor withOpacity(QColor color, qreal opacity)
{
    // Scales the alpha the colour already has instead of replacing it: 0.5 at opacity 0.85 becomes
    // 0.425.
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

// The stitched line's path: from (2, h/2) to (2 + (w − 4) × progress, h/2).
QLineF stitchLine(QSizeF size, qreal progress)
{
    const qreal y = size.height() / 2;
    // At a width of 104, progress 0.5 ends the line at 52 and progress 1 at 102, 2 short of the
    // edge. Values outside 0…1 carry on in proportion.
    return {2, y, 2 + (size.width() - 4) * progress, y};
}

} // namespace

namespace StitchStyle {

Paint::StrokeStyle stroke(qreal width, qreal dash, qreal gap)
{
    return Paint::StrokeStyle::roundDashed(width, dash, gap);
}

QColor shadowColor(Appearance appearance)
{
    return Felt::shadow.withOpacity(0.28).resolve(appearance);
}

} // namespace StitchStyle

void paintStitchOutline(QPainter &painter, QSizeF size, const StitchOutlineSpec &spec, Appearance appearance)
{
    if (!std::isfinite(spec.progress) || spec.progress <= 0 || !std::isfinite(spec.inset))
        return;
    // The radius belongs to the inset rectangle, not to the item: 100 × 40 with inset 5 gives a 90
    // × 30 outline at (5, 5).
    const QRectF rect = QRectF(QPointF(0, 0), size).adjusted(spec.inset, spec.inset, -spec.inset, -spec.inset);
    // Trimming comes before dashing, so the stitches already shown stay in place while progress
    // grows.
    const QPainterPath path = Paint::trimPath(Paint::smoothRoundedRect(rect, spec.radius), spec.progress);
    Paint::strokeWithHardShadow(painter, path, StitchStyle::stroke(spec.width, 6, 4), spec.color,
                                StitchStyle::shadowColor(appearance), StitchStyle::shadowOffset);
}

void paintStitchLine(QPainter &painter, QSizeF size, const QColor &color, qreal progress)
{
    // Unlike the outline, the line accepts zero and negative progress.
    if (!std::isfinite(progress) || !Paint::isDrawableSize(size.width(), size.height()))
        return;
    const QLineF line = stitchLine(size, progress);
    const QPen pen = StitchStyle::stroke(2, 6, 5).pen(withOpacity(color, 0.85));
    painter.setPen(pen);
    // This is the case at progress 0, and at any progress when the canvas is exactly 4 wide.
    if (line.length() == 0)
        painter.drawPoint(line.p1()); // a line of no length still shows its round caps
    else
        painter.drawLine(line);
}

void paintDashedV(QPainter &painter, QPointF origin, qreal height, const QColor &color)
{
    // The line starts and ends 1 inside the canvas, so a height of 2 leaves it no length.
    if (!std::isfinite(height) || height <= 2)
        return;
    Paint::StrokeStyle style = Paint::StrokeStyle::plain(2);
    style.dash = 4;
    style.gap = 3;
    painter.setPen(style.pen(color));
    painter.drawLine(QPointF(origin.x() + 1, origin.y() + 1), QPointF(origin.x() + 1, origin.y() + height - 1));
}

void paintLabelEnds(QPainter &painter, QSizeF size, const QColor &color, qreal vertical, qreal horizontal)
{
    if (!std::isfinite(vertical) || !std::isfinite(horizontal))
        return;
    const qreal height = size.height() - 2 * vertical;
    // Insets that use up the height give 2 or less here, and paintDashedV then draws nothing.
    paintDashedV(painter, {horizontal, vertical}, height, color);
    // The extra 2 is the stitch's own width: at width 100 and inset 5 it covers 93 to 95, leaving
    // 5 at the right.
    paintDashedV(painter, {size.width() - horizontal - 2, vertical}, height, color);
}

void paintStitchRing(QPainter &painter, qreal side, Appearance appearance)
{
    if (!Paint::isDrawableSize(side, side))
        return;
    const qreal k = side / 30;
    painter.fillPath(Paint::ellipse(QRectF(4 * k, 4 * k, 22 * k, 22 * k)), Felt::shadow.withOpacity(0.05).resolve(appearance));
    // Dash and gap scale with k like the circle does, so the number of stitches stays the same at
    // every size. The stroke runs from radius 9.5 to 11.5 on the grid and so covers the rim of the
    // fill, which ends at 11.
    Paint::StrokeStyle style = StitchStyle::stroke(2 * k, 3.3 * k, 2.9 * k);
    style.join = Qt::MiterJoin;
    painter.strokePath(Paint::ellipse(QRectF(4.5 * k, 4.5 * k, 21 * k, 21 * k)), style.pen(Felt::ink2.resolve(appearance)));
}

// --- items -----------------------------------------------------------------------------------

StitchOutlineItem::StitchOutlineItem(QQuickItem *parent) : PaintedItem(parent)
{
    placeOverflow();
}

// The stroke may reach past the bounds by half its width less the inset, the shadow 0.8 more.
void StitchOutlineItem::placeOverflow()
{
    // A width of 2 without inset gives 2 on each side, and with inset 5 gives 0. The bottom still
    // gets the shadow's 0.8 in both cases.
    const qreal out = std::isfinite(m_spec.width) && std::isfinite(m_spec.inset)
                          ? std::max(qreal(0), m_spec.width / 2 - m_spec.inset + 1)
                          : 0;
    setOverflow(QMarginsF(out, out, out, out + StitchStyle::shadowOffset.y()));
}

void StitchOutlineItem::setRadius(qreal radius) { assign(m_spec.radius, radius, &StitchOutlineItem::radiusChanged); }
void StitchOutlineItem::setColor(const QColor &color) { assign(m_spec.color, color, &StitchOutlineItem::colorChanged); }
void StitchOutlineItem::setProgress(qreal progress) { assign(m_spec.progress, progress, &StitchOutlineItem::progressChanged); }

void StitchOutlineItem::setInset(qreal inset)
{
    // Only inset and line width move the stroke's outer edge, so the other setters leave the
    // overflow alone.
    if (assign(m_spec.inset, inset, &StitchOutlineItem::insetChanged))
        placeOverflow();
}

void StitchOutlineItem::setLineWidth(qreal width)
{
    if (assign(m_spec.width, width, &StitchOutlineItem::lineWidthChanged))
        placeOverflow();
}

void StitchOutlineItem::paint(QPainter &painter)
{
    paintStitchOutline(painter, size(), m_spec, theme().appearance());
}

StitchLineItem::StitchLineItem(QQuickItem *parent) : PaintedItem(parent)
{
    setImplicitHeight(4);
    placeOverflow();
}

void StitchLineItem::setColor(const QColor &color) { assign(m_color, color, &StitchLineItem::colorChanged); }

void StitchLineItem::setProgress(qreal progress)
{
    // NaN never equals itself; without the second test, setting NaN again would signal and repaint
    // each time.
    if (progress == m_progress || (std::isnan(progress) && std::isnan(m_progress)))
        return;
    m_progress = progress;
    emit progressChanged();
    // The line's end moves with progress, so the overflow has to follow before the redraw.
    placeOverflow();
    repaint();
}

void StitchLineItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    PaintedItem::geometryChange(newGeometry, oldGeometry);
    placeOverflow();
}

// Progress beyond 0…1 draws the line past the item's ends.
void StitchLineItem::placeOverflow()
{
    // The same conditions under which paintStitchLine draws nothing, so no overflow is claimed
    // then.
    if (!std::isfinite(m_progress) || !Paint::isDrawableSize(width(), height())) {
        setOverflow({});
        return;
    }
    const QLineF line = stitchLine(size(), m_progress);
    // Negative progress puts x2 left of x1, hence the min and max; the 1 is half the stroke's
    // width. At width 104, progress 1.2 ends at 122 and needs 19 on the right, and −0.1 ends at −8
    // and needs 9 on the left.
    const qreal left = std::max(qreal(0), 1 - std::min(line.x1(), line.x2()));
    const qreal right = std::max(qreal(0), std::max(line.x1(), line.x2()) + 1 - width());
    // A height of 2 or more holds the whole stroke; a height of 1 needs 0.5 above and below.
    const qreal vertical = std::max(qreal(0), 1 - height() / 2);
    // Progress has no limit, so the sideways reach is capped here.
    setOverflow(QMarginsF(std::min(left, Paint::maxDrawableSide), vertical, std::min(right, Paint::maxDrawableSide), vertical));
}

void StitchLineItem::paint(QPainter &painter)
{
    paintStitchLine(painter, size(), m_color, m_progress);
}

void LabelEndsItem::setColor(const QColor &color) { assign(m_color, color, &LabelEndsItem::colorChanged); }
void LabelEndsItem::setVertical(qreal vertical) { assign(m_vertical, vertical, &LabelEndsItem::verticalChanged); }
void LabelEndsItem::setHorizontal(qreal horizontal) { assign(m_horizontal, horizontal, &LabelEndsItem::horizontalChanged); }

void LabelEndsItem::paint(QPainter &painter)
{
    paintLabelEnds(painter, size(), m_color, m_vertical, m_horizontal);
}

StitchRingItem::StitchRingItem(QQuickItem *parent) : PaintedItem(parent)
{
    setImplicitSize(m_size, m_size);
}

void StitchRingItem::setSide(qreal side)
{
    // The implicit size is touched only when the value changed; an item given its own width keeps
    // drawing at that width.
    if (assign(m_size, side, &StitchRingItem::sizeChanged))
        setImplicitSize(side, side);
}

void StitchRingItem::paint(QPainter &painter)
{
    paintStitchRing(painter, width(), theme().appearance());
}

} // namespace kbl
