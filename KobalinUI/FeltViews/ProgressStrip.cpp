/*
 * Draws a strip of felt on which progress is sewn stitch by stitch, and animates the stitches that
 * change. A property change leads to relayout(), which compares the new StripLayout with the old
 * one and records a Change for each slot that gains or loses its stitch. While changes run, the
 * ticker calls tick(), which drops the ended ones and repaints. Painting keeps holes and resting
 * stitches in the StripCloth image and draws the moving stitches over it, so that a frame of
 * animation need not redraw the whole row. Start times are read from the ticker's clock, so it has
 * to keep running while a change is live.
 */
#include "FeltViews/ProgressStrip.h"

#include "FeltViews/FeltSurface.h"
#include "FeltViews/Motion.h"
#include "FeltViews/Stitches.h"
#include "Paint/Paths.h"
#include "Paint/Pictures.h"

#include "Paint/FrameTicker.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace kbl {

namespace {

// The felt spans y 5 to 39, and the inner stitch drawn in paint() from 10 to 34 lies 5 points
// inside it.
constexpr qreal feltTop = 5;
constexpr qreal feltHeight = 34;

Paint::Picture stitchDashPicture(qreal length, Appearance appearance, qreal scale)
{
    Paint::PictureKey key("stitch-dash");
    // Everything the drawing depends on has to be in the key: a value left out would let one dash
    // be shown in place of another.
    key.add(length).add(scale).add(appearance == Appearance::Dark);
    return Paint::PictureCache::shared().picture(key, [&] {
        const QRectF ink(0, 0, length + StripLayout::stitchThickness, StripLayout::stitchThickness);
        const std::array shadows{Paint::Shadow{Felt::shadow.withOpacity(0.35).resolve(appearance), 0.2, {0, 0.8}}};
        return Paint::renderWithShadows(
            ink, scale, [&](QPainter &p) { p.fillPath(Paint::capsule(ink), Felt::string.resolve(appearance)); },
            shadows);
    });
}

void drawDash(QPainter &painter, const Paint::Picture &picture, QPointF origin, qreal grown)
{
    // Written this way round so that NaN is turned away as well as zero and negative values.
    if (!(grown > 0))
        return;
    if (grown >= 1) {
        painter.save();
        painter.translate(origin);
        Paint::drawPicture(painter, picture);
        painter.restore();
        return;
    }
    // Grown about the middle of its left end, fading in with it.
    const qreal middle = StripLayout::stitchThickness / 2;
    // The two translations around the scale hold the middle of the left end in place. At grown 0.5
    // the dash has half its length and thickness, and half its opacity.
    painter.save();
    painter.translate(origin + QPointF(0, middle));
    painter.scale(grown, grown);
    painter.translate(0, -middle);
    painter.setOpacity(painter.opacity() * grown);
    Paint::drawPicture(painter, picture);
    painter.restore();
}

// Leaves out doneSlots and the blanked videos on purpose: those change single slots, which can be
// redrawn or animated, while a difference here calls for a fresh start.
bool sameGeometry(const StripLayout &a, const StripLayout &b)
{
    return a.total == b.total && a.width == b.width && a.slotCount == b.slotCount && a.isDrawable() == b.isDrawable();
}

// Slots whose look may differ between two layouts of the same geometry.
QList<int> changedSlots(const StripLayout &before, const StripLayout &after)
{
    QList<int> changed;
    // The order of the two counts does not matter: going from 4 to 7 or from 7 to 4 lists slots 4,
    // 5 and 6.
    for (int i = std::min(before.doneSlots, after.doneSlots); i < std::max(before.doneSlots, after.doneSlots); ++i)
        changed.append(i);
    QList<int> videos;
    // Needs both lists in ascending order, and leaves the videos that are blanked in just one of
    // them.
    std::set_symmetric_difference(before.blankedVideos.begin(), before.blankedVideos.end(),
                                  after.blankedVideos.begin(), after.blankedVideos.end(), std::back_inserter(videos));
    for (const int video : videos) {
        // With 3 slots per video, video 2 gives slots 6, 7 and 8. A slot may already be listed
        // from the range above, so callers have to cope with repeats.
        for (int j = 0; j < after.perVideo; ++j)
            changed.append(video * after.perVideo + j);
    }
    return changed;
}

} // namespace

void paintStitchDash(QPainter &painter, QPointF origin, qreal length, Appearance appearance, qreal grown)
{
    drawDash(painter, stitchDashPicture(length, appearance, Paint::deviceScale(painter)), origin, grown);
}

// --- the cloth ------------------------------------------------------------------------------

bool StripCloth::isSewn(const StripLayout &layout, const QList<int> &apart, int slot) const
{
    // The binary search needs apart in ascending order, which update() sees to by sorting its
    // copy.
    return layout.slot(slot) == StripLayout::Slot::Sewn && !std::binary_search(apart.begin(), apart.end(), slot);
}

// Brings the image up to date and tells whether it changed. A slot in apartSlots keeps its holes
// but gets no stitch, as the caller draws that one itself.
bool StripCloth::update(const StripLayout &layout, const QList<int> &apartSlots, Appearance appearance, qreal scale)
{
    QList<int> apart = apartSlots;
    std::sort(apart.begin(), apart.end());
    // The pixel count is worked out in floating point, so a huge width or scale is caught here
    // before any conversion to int.
    if (!layout.isDrawable() || !std::isfinite(scale) || scale <= 0
        || layout.width * scale * StripLayout::height * scale > qreal(Paint::maxPicturePixels)) {
        // Dropping the image makes the next drawable call a full redraw, and counts as a change
        // only if there was an image to drop.
        const bool had = !m_image.isNull();
        m_image = {};
        m_layout = layout;
        m_slotsDrawn = 0;
        return had;
    }
    const bool full = m_image.isNull() || !sameGeometry(layout, m_layout) || appearance != m_appearance || scale != m_scale;
    QList<int> dirty;
    if (!full) {
        // Has to come before m_layout and m_apart are overwritten below, as it compares them with
        // the new values.
        dirty = changedSlots(m_layout, layout);
        // A slot that starts moving has its stitch taken out of the image, and one that comes to
        // rest has it put back.
        std::set_symmetric_difference(m_apart.begin(), m_apart.end(), apart.begin(), apart.end(), std::back_inserter(dirty));
    }
    m_layout = layout;
    m_apart = apart;
    m_appearance = appearance;
    m_scale = scale;
    m_slotsDrawn = 0;
    if (full) {
        m_image = QImage(QSize(int(std::ceil(layout.width * scale)), int(std::ceil(StripLayout::height * scale))),
                         QImage::Format_ARGB32_Premultiplied);
        m_image.fill(Qt::transparent);
        m_image.setDevicePixelRatio(scale);
        redraw(0, layout.slotCount - 1);
        return true;
    }
    if (dirty.isEmpty())
        return false;
    std::sort(dirty.begin(), dirty.end());
    // Joins neighbouring and repeated slots into one run: 3, 4, 4, 7 becomes redraw(3, 4) and
    // redraw(7, 7).
    for (qsizetype i = 0; i < dirty.size();) {
        qsizetype j = i;
        while (j + 1 < dirty.size() && dirty[j + 1] <= dirty[j] + 1)
            ++j;
        redraw(dirty[i], dirty[j]);
        i = j + 1;
    }
    return true;
}

// Clears the pixels that slots first to last may touch and draws again every slot that touches
// them: holes first, stitches over them.
void StripCloth::redraw(int first, int last)
{
    if (first > last)
        return;
    const StripLayout &l = m_layout;
    const qreal left = l.x(first) - StripLayout::slotReach;
    const qreal right = l.x(last) + l.dash + StripLayout::slotReach;
    // A QRect made from two points includes both of them, hence the height less 1 here and the
    // right edge plus 1 below.
    const QRect pixels = QRect(QPoint(int(std::floor(left * m_scale)), 0),
                               QPoint(int(std::ceil(right * m_scale)), m_image.height() - 1))
                             .intersected(m_image.rect());
    if (pixels.isEmpty())
        return;
    // Can reach beyond first and last: a neighbour whose ink enters the cleared pixels has lost
    // part of it and must be drawn again.
    const auto [from, to] = l.slotsTouching(pixels.left() / m_scale, (pixels.right() + 1) / m_scale);
    // Drawn in device pixels, so that the cleared and clipped area is whole pixels.
    m_image.setDevicePixelRatio(1);
    QPainter painter(&m_image);
    // Source mode replaces pixels; painting transparent over them in the usual mode would change
    // nothing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(pixels, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Without the clip, a neighbour's translucent edges outside the cleared area would be painted
    // twice and turn darker.
    painter.setClipRect(pixels);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.scale(m_scale, m_scale);
    const QColor shadow = Felt::shadow.resolve(m_appearance);
    const qreal r = StripLayout::holeDiameter / 2;
    for (int i = from; i <= to; ++i) {
        const qreal opacity = l.holeOpacity(i);
        if (opacity <= 0)
            continue;
        QColor hole = shadow;
        hole.setAlphaF(hole.alphaF() * opacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(hole);
        painter.drawEllipse(QPointF(l.x(i), StripLayout::holeY), r, r);
        painter.drawEllipse(QPointF(l.x(i) + l.dash, StripLayout::holeY), r, r);
    }
    const Paint::Picture dash = stitchDashPicture(l.dash, m_appearance, m_scale);
    // A second loop, so that no hole of a later slot lands on a stitch already drawn.
    for (int i = from; i <= to; ++i) {
        if (isSewn(l, m_apart, i))
            drawDash(painter, dash, l.stitchOrigin(i), 1);
    }
    painter.end();
    // Restored so that paint() can draw the image at its size in points.
    m_image.setDevicePixelRatio(m_scale);
    m_slotsDrawn += to - from + 1;
}

// --- the item -------------------------------------------------------------------------------

qreal StripSewingItem::Change::value(qreal now, const MotionAnimation &motion) const
{
    // A change from 1 to 0 that is 0.25 of the way through gives 0.75.
    return from + (to - from) * motion.valueAt(now - start);
}

StripSewingItem::StripSewingItem(QQuickItem *parent) : PaintedItem(parent), m_ticker(new Paint::FrameTicker(this, [this] { tick(); }))
{
    setImplicitHeight(StripLayout::height);
    // The felt's reach depends on the appearance, so the overflow is set again when the theme
    // changes.
    connect(this, &PaintedItem::themeChanged, this, [this] { setOverflow(feltReach({false, false, isDark()})); });
    setOverflow(feltReach({}));
}

StripSewingItem::~StripSewingItem() = default;

void StripSewingItem::setTotal(int total)
{
    if (total == m_total)
        return;
    m_total = total;
    // Sent before relayout(), so a handler that reads needleX() here still gets the old layout;
    // needleChanged follows with the new one.
    emit totalChanged();
    emit labelChanged();
    relayout(false);
}

void StripSewingItem::setDone(int done)
{
    if (done == m_done)
        return;
    m_done = done;
    emit doneChanged();
    emit labelChanged();
    relayout(true);
}

void StripSewingItem::setGaps(const QList<int> &gaps)
{
    if (gaps == m_gaps)
        return;
    m_gaps = gaps;
    emit gapsChanged();
    relayout(true);
}

void StripSewingItem::setShowNeedle(bool show)
{
    if (assign(m_showNeedle, show, &StripSewingItem::showNeedleChanged))
        emit needleChanged();
}

void StripSewingItem::setFinished(bool finished)
{
    if (assign(m_finished, finished, &StripSewingItem::finishedChanged))
        emit needleChanged();
}

void StripSewingItem::setReduceMotion(bool reduce)
{
    if (reduce == m_reduceMotion)
        return;
    // Running changes are not restarted, but motion() is read afresh on every tick. A change 0.3 s
    // old under the 0.55 s stitch curve is past the 0.15 s fade and ends at the next tick.
    m_reduceMotion = reduce;
    emit reduceMotionChanged();
}

void StripSewingItem::componentComplete()
{
    PaintedItem::componentComplete();
    // Until now relayout() does not animate, so values set while the item is being created appear
    // at once.
    m_ready = true;
}

void StripSewingItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    PaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        relayout(false);
}

qreal StripSewingItem::now() const
{
    // Seconds on the ticker's clock, or 0 while it is not running.
    return m_ticker->state() == QAbstractAnimation::Running ? m_ticker->currentTime() / 1000.0 : 0;
}

MotionAnimation StripSewingItem::motion() const
{
    return Motion::pick(Motion::stitch(), m_reduceMotion);
}

void StripSewingItem::relayout(bool animate)
{
    const StripLayout next(m_total, m_done, m_gaps, width());
    const bool wasMoving = isMoving();
    // Read before anything is altered, so that a new sewing movement can start from the position
    // now shown.
    const qreal shownSlots = m_sewingMoves ? m_sewing.value(now(), motion()) : m_layout.doneSlots;
    if (!animate || !m_ready || !sameGeometry(next, m_layout) || !next.isDrawable()) {
        m_apart.clear();
        m_sewingMoves = false;
        m_ticker->stop();
    } else {
        const qreal t = now(); // 0 when the ticker starts below
        for (const int slot : changedSlots(m_layout, next)) {
            const bool was = m_layout.slot(slot) == StripLayout::Slot::Sewn;
            const bool is = next.slot(slot) == StripLayout::Slot::Sewn;
            // The slot may look different without its stitch coming or going, and then there is
            // nothing to animate.
            if (was == is)
                continue;
            const auto found = m_apart.find(slot);
            // A stitch caught in mid-change carries on from its present size: at 0.4 and now to be
            // removed, it runs from 0.4 to 0 instead of jumping to 1 first.
            const qreal current = found != m_apart.end() ? found->second.value(t, motion()) : was ? 1 : 0;
            m_apart[slot] = Change{current, is ? 1.0 : 0.0, t};
        }
        if (next.doneSlots != m_layout.doneSlots) {
            // If the thread has got to 5.5 on its way to 7 and done becomes 9, it goes on from 5.5
            // to 9.
            m_sewing = Change{shownSlots, qreal(next.doneSlots), t};
            m_sewingMoves = true;
        }
        // A running ticker is not restarted, since the start times of earlier changes are counted
        // on its clock.
        if (!isMoving())
            m_ticker->stop();
        else if (m_ticker->state() != QAbstractAnimation::Running)
            m_ticker->start();
    }
    m_layout = next;
    if (wasMoving != isMoving())
        emit movingChanged();
    emit needleChanged();
    repaint();
}

void StripSewingItem::tick()
{
    // Taken once, before the ticker can stop, because now() falls back to 0 after that.
    const qreal t = now();
    const qreal d = motion().duration();
    for (auto it = m_apart.begin(); it != m_apart.end();) {
        if (t - it->second.start >= d)
            it = m_apart.erase(it);
        else
            ++it;
    }
    if (m_sewingMoves && t - m_sewing.start >= d)
        m_sewingMoves = false;
    emit needleChanged();
    // Needed on the last tick too: that paint moves the finished stitches into the cloth image.
    repaint();
    if (!isMoving()) {
        m_ticker->stop();
        emit movingChanged();
    }
}

bool StripSewingItem::isMoving() const
{
    return m_sewingMoves || !m_apart.empty();
}

std::map<int, qreal> StripSewingItem::stitchesApart() const
{
    std::map<int, qreal> grown;
    const qreal t = now();
    const MotionAnimation m = motion();
    // One time and one motion serve all slots, so the stitches of a frame agree; the map hands
    // them on in ascending order.
    for (const auto &[slot, change] : m_apart)
        grown[slot] = change.value(t, m);
    return grown;
}

qreal StripSewingItem::needleX() const
{
    // A fraction of a slot while sewing moves, so the needle glides between slots instead of
    // jumping.
    const qreal sewn = m_sewingMoves ? m_sewing.value(now(), motion()) : m_layout.doneSlots;
    return m_layout.sewingX(sewn) + 12;
}

bool StripSewingItem::needleShown() const
{
    return m_layout.isDrawable() && !m_finished && m_showNeedle && m_layout.hasSewingPoint();
}

void StripSewingItem::paint(QPainter &painter)
{
    const StripLayout &l = m_layout;
    if (!l.isDrawable())
        return;
    const Appearance appearance = theme().appearance();
    const qreal w = l.width;
    const QRectF felt(0, feltTop, w, feltHeight);
    paintFeltSurface(painter, felt, Paint::smoothRoundedRect(felt, 9), Felt::butter.resolve(appearance),
                     {false, false, isDark()});
    Paint::StrokeStyle inner = StitchStyle::stroke(1.6, 5, 4);
    painter.strokePath(Paint::smoothRoundedRect(QRectF(5, 10, w - 10, 24), 6),
                       inner.pen(Felt::threadCream.resolve(appearance)));

    const std::map<int, qreal> apart = stitchesApart();
    QList<int> apartSlots;
    for (const auto &entry : apart)
        apartSlots.append(entry.first);
    // While the same slots are moving, their list stays equal from frame to frame and the cloth
    // finds nothing to redraw.
    m_cloth.update(l, apartSlots, appearance, Paint::deviceScale(painter));
    if (!m_cloth.image().isNull())
        painter.drawImage(QPointF(0, 0), m_cloth.image());
    for (const auto &[slot, grown] : apart)
        paintStitchDash(painter, l.stitchOrigin(slot), l.dash, appearance, grown);

    const QColor thread = Felt::string.resolve(appearance);
    if (m_finished) {
        const qreal r = 3.2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(thread);
        painter.drawEllipse(l.knotCentre(), r, r);
    } else if (needleShown()) {
        // Takes off the 12 that needleX() adds, which gives the sewing point itself.
        const qreal xd = needleX() - 12;
        // The thread leaves one step back plus a dash, but not left of 10: with step 12 and dash
        // 7, a point at 30 starts it at 25, and one at 8 starts it at 10 instead of 3.
        QPainterPath path(QPointF(std::max(10.0, xd - l.step + l.dash), StripLayout::holeY));
        path.cubicTo(QPointF(xd + 4, 32), QPointF(xd + 10, 34), QPointF(xd + 14, 27));
        Paint::StrokeStyle style = Paint::StrokeStyle::plain(2);
        style.cap = Qt::RoundCap;
        painter.strokePath(path, style.pen(thread));
    }
}

} // namespace kbl
