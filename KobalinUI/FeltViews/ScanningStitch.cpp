/*
 * Draws the needle and its thread as a function of time, and decides when the item has to redraw
 * for them. On each paint, phase() turns the clock's seconds into a share of the cycle, and
 * paintScanningStitch turns that share into the needle's x, with thread behind and guide ahead.
 * The ticker only asks for repaints and carries no progress, so stopping and restarting it loses
 * nothing. Changes of motion setting, size, window or visibility end in schedule(), which starts
 * or stops it.
 */
#include "FeltViews/ScanningStitch.h"

#include "FeltViews/Needle.h"
#include "FeltViews/Stitches.h"
#include "Theme/ThemeEnvironment.h"

#include <QDateTime>
#include "Paint/FrameTicker.h"

#include <QPainter>

#include <cmath>

namespace kbl {

namespace {

// 1 January 2001 00:00 UTC in seconds since the Unix epoch.
constexpr double referenceEpoch = 978307200;

} // namespace

qreal ScanningStitchShape::phaseAt(double seconds, bool reduceMotion)
{
    if (reduceMotion)
        return 0.6;
    if (!std::isfinite(seconds))
        return 0;
    const double p = std::fmod(seconds, cycle) / cycle;
    // fmod keeps the sign of its first argument: 6 s leaves 1.2 and gives 0.5, while −0.6 s gives
    // −0.25, which becomes 0.75.
    return p < 0 ? p + 1 : p; // before the reference date the cycle runs on just the same
}

void paintScanningStitch(QPainter &painter, qreal width, qreal phase, Appearance appearance)
{
    if (!std::isfinite(width) || width < ScanningStitchShape::minWidth || !std::isfinite(phase))
        return;
    const qreal nx = ScanningStitchShape::needleX(phase, width);
    // The thread stops 4 short of the needle and is left out until nx passes 8. In a row 108 wide
    // at phase 0.5, nx is 54: thread from 4 to 50, guide from 60 to 104.
    const qreal end = std::max(nx - 4, 4.0);
    if (end > 4) {
        painter.setPen(StitchStyle::stroke(2.4, 7, 5).pen(Felt::threadCoral.resolve(appearance)));
        painter.drawLine(QLineF(4, 20, end, 20));
    }
    if (nx + 6 < width - 4) {
        // Under round caps a dash of 0.1 shows as a dot about as wide as the line.
        Paint::StrokeStyle guide = StitchStyle::stroke(1.6, 0.1, 6);
        guide.join = Qt::MiterJoin;
        painter.setPen(guide.pen(Felt::shadow.withOpacity(0.35).resolve(appearance)));
        painter.drawLine(QLineF(nx + 6, 20, width - 4, 20));
    }
    paintNeedle(painter, {nx + 2, 0}, appearance);
}

double ScanningStitchItem::wallClock()
{
    return QDateTime::currentMSecsSinceEpoch() / 1000.0 - referenceEpoch;
}

ScanningStitchItem::ScanningStitchItem(QQuickItem *parent) : PaintedItem(parent), m_ticker(new Paint::FrameTicker(this, [this] { repaint(); }))
{
    setImplicitHeight(ScanningStitchShape::height);
    // The needle's point reaches 16 right of its frame, past the row's right end.
    setOverflow(QMarginsF(2, 1, 18, 1));
}

void ScanningStitchItem::setReduceMotion(bool reduce)
{
    m_reduceSet = true;
    // An explicit value must cut the link first, or the next environment change would overwrite
    // it.
    disconnect(m_environment);
    changeReduceMotion(reduce);
}

void ScanningStitchItem::resetReduceMotion()
{
    m_reduceSet = false;
    // Before completion only the flag is cleared; componentComplete() then does the following.
    if (isComponentComplete())
        followEnvironment();
}

void ScanningStitchItem::changeReduceMotion(bool reduce)
{
    if (reduce == m_reduceMotion)
        return;
    m_reduceMotion = reduce;
    emit reduceMotionChanged();
    repaint();
    schedule();
}

void ScanningStitchItem::followEnvironment()
{
    ThemeEnvironment *environment = ThemeEnvironment::instance();
    // Dropping the earlier link keeps repeated resets from piling up connections.
    disconnect(m_environment);
    m_environment = connect(environment, &ThemeEnvironment::reduceMotionChanged, this,
                            [this, environment] { changeReduceMotion(environment->reduceMotion()); });
    // The signal tells only of later changes, so the present value is taken over here.
    changeReduceMotion(environment->reduceMotion());
}

void ScanningStitchItem::setClock(Clock clock)
{
    // An empty function would throw when phase() calls it, so it falls back to the wall clock.
    m_clock = clock ? std::move(clock) : Clock(&wallClock);
    repaint();
}

qreal ScanningStitchItem::phase() const
{
    return ScanningStitchShape::phaseAt(m_reduceMotion ? 0 : m_clock(), m_reduceMotion);
}

bool ScanningStitchItem::isAnimating() const
{
    return m_ticker->state() == QAbstractAnimation::Running;
}

void ScanningStitchItem::componentComplete()
{
    PaintedItem::componentComplete();
    if (!m_reduceSet)
        followEnvironment();
    // Still needed after followEnvironment(), which schedules nothing when the value is unchanged.
    schedule();
}

void ScanningStitchItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    PaintedItem::geometryChange(newGeometry, oldGeometry);
    schedule();
}

void ScanningStitchItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    PaintedItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged)
        schedule();
}

// Redraws on every frame only while shown, drawable and moving.
void ScanningStitchItem::schedule()
{
    const bool run = !m_reduceMotion && window() && isVisible() && std::isfinite(width())
                     && width() >= ScanningStitchShape::minWidth;
    const bool running = isAnimating();
    // animatingChanged goes out only when the ticker really starts or stops, so the state is read
    // before either call.
    if (run == running)
        return;
    if (run)
        m_ticker->start();
    else
        m_ticker->stop();
    emit animatingChanged();
}

void ScanningStitchItem::paint(QPainter &painter)
{
    paintScanningStitch(painter, width(), phase(), theme().appearance());
}

} // namespace kbl
