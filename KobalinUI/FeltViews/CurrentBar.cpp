/*
 * Draws a progress bar whose shown value trails the set one. A new progress is stored and
 * announced at once; an animation then feeds values on the way to it through show(), which
 * records, announces and repaints each one. Painting uses the shown value, not the set one.
 */
#include "FeltViews/CurrentBar.h"

#include "FeltViews/Stitches.h"
#include "Paint/Paths.h"
#include "Paint/Strokes.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kbl {

namespace {

// Infinity counts as 1; minus infinity and NaN both fail the comparison and count as 0.
qreal held(qreal progress)
{
    return std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : progress > 0 ? 1 : 0;
}

// A stroke of no length still shows its round caps as a dot.
void strokeLine(QPainter &painter, QLineF line, const QPen &pen)
{
    painter.setPen(pen);
    if (line.length() == 0)
        painter.drawPoint(line.p1());
    else
        painter.drawLine(line);
}

} // namespace

// Both ends are inset by 6: at width 300 and progress 0.4 the thread ends at 6 + 288 × 0.4 =
// 121.2.
qreal CurrentBarShape::threadEnd(qreal width, qreal progress)
{
    return 6 + (width - 12) * held(progress);
}

void paintCurrentBar(QPainter &painter, qreal width, qreal progress, Appearance appearance)
{
    if (!std::isfinite(width) || width < CurrentBarShape::minWidth)
        return;
    const qreal x = CurrentBarShape::threadEnd(width, progress);
    painter.fillPath(Paint::smoothRoundedRect(QRectF(0, 1, width, 14), 6), Felt::butter.resolve(appearance));
    strokeLine(painter, QLineF(6, 8, std::max(x, 6.0), 8),
               StitchStyle::stroke(2.6, 6, 4).pen(Felt::string.resolve(appearance)));
    Paint::StrokeStyle dots = StitchStyle::stroke(1.6, 0.1, 4.95);
    dots.join = Qt::MiterJoin;
    // The dots begin 6 beyond the thread. The min keeps the line from running backwards near the
    // end, where it shrinks to a single dot at width - 6.
    strokeLine(painter, QLineF(std::min(x + 6, width - 6), 8, width - 6, 8),
               dots.pen(Felt::shadow.withOpacity(0.4).resolve(appearance)));
}

CurrentBarItem::CurrentBarItem(QQuickItem *parent) : PaintedItem(parent)
{
    setImplicitHeight(CurrentBarShape::height);
    m_move.setDuration(300);
    m_move.setEasingCurve(QEasingCurve::Linear);
    connect(&m_move, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) { show(value.toReal()); });
}

void CurrentBarItem::setProgress(qreal progress)
{
    if (progress == m_progress || (std::isnan(progress) && std::isnan(m_progress)))
        return;
    m_progress = progress;
    emit progressChanged();
    const qreal target = held(progress);
    // A bar created with progress 0.4 shows 0.4 from the start instead of growing from 0.
    if (!m_ready) {
        show(target);
        return;
    }
    m_move.stop();
    // Starts from what is on screen, so a change in mid-move turns towards the new target without
    // a jump.
    m_move.setStartValue(m_shown);
    m_move.setEndValue(target);
    m_move.start();
}

void CurrentBarItem::componentComplete()
{
    PaintedItem::componentComplete();
    m_ready = true;
}

void CurrentBarItem::show(qreal progress)
{
    if (progress == m_shown)
        return;
    m_shown = progress;
    emit shownProgressChanged();
    repaint();
}

void CurrentBarItem::paint(QPainter &painter)
{
    paintCurrentBar(painter, width(), m_shown, theme().appearance());
}

} // namespace kbl
