/*
 * Paints the stitched ring, the toggle track and the felt button face, and tests points against a
 * felt outline. The items hold the settings, hand them to the paint functions at paint time, and
 * report through setOverflow how far their ink reaches past their edges. A setter whose value
 * alters that reach must therefore place the overflow again after storing it. Of the drawing done
 * here, the track's blurred shadow goes through the shared picture cache.
 */
#include "FeltViews/FeltControlParts.h"

#include "FeltViews/Stitches.h"
#include "Paint/Blur.h"
#include "Paint/Paths.h"
#include "Paint/Pictures.h"
#include "Paint/Strokes.h"

#include <QPainter>

#include <cmath>

namespace kbl {

namespace {

// The stroke is centred on the capsule's edge, 1.5 to each side. On a track 32 high the top band,
// -1.5 to 1.5, moves down by 2 to 0.5 to 3.5, inside; the bottom one moves to 32.5 to 35.5,
// outside, where the track's clip cuts it away. So a plain blurred stroke looks like an inner
// shadow.
constexpr qreal trackShadowWidth = 3;
constexpr qreal trackShadowBlur = 2;
constexpr QPointF trackShadowOffset{1, 2};
constexpr qreal trackStitchInset = 4;

// The largest circle centred in size, inset on every side.
QPainterPath insetCircle(QSizeF size, qreal inset)
{
    // A 56 × 32 item with an inset of 5 gives 32 - 10 = 22, a circle centred at (28, 16). An inset
    // of half the shorter side or more leaves an empty path.
    const qreal side = std::min(size.width(), size.height()) - 2 * inset;
    if (!std::isfinite(side) || side <= 0)
        return {};
    const QPointF centre(size.width() / 2, size.height() / 2);
    return Paint::ellipse(QRectF(centre - QPointF(side / 2, side / 2), QSizeF(side, side)));
}

// The capsule's edge stroked in shadow, blurred and moved; made once per size and appearance.
Paint::Picture trackShadow(const QRectF &frame, qreal scale, Appearance appearance)
{
    const QColor shadow = Felt::shadow.withOpacity(0.22).resolve(appearance);
    Paint::PictureKey key("trackShadow");
    key.add(frame).add(scale).add(shadow);
    return Paint::PictureCache::shared().picture(key, [&] {
        const qreal reach = trackShadowWidth / 2 + Paint::blurReach(Paint::blurSigma(trackShadowBlur)) + 1;
        // The area and the painter are shifted by the same offset, so the moved stroke keeps equal
        // margins and its blur isn't cut off at the lower right.
        const QRectF area = frame.adjusted(-reach, -reach, reach, reach).translated(trackShadowOffset);
        return Paint::renderBlurred(area, scale, trackShadowBlur, [&](QPainter &p) {
            p.translate(trackShadowOffset);
            p.strokePath(Paint::capsule(frame), Paint::StrokeStyle::plain(trackShadowWidth).pen(shadow));
        });
    });
}

} // namespace

void paintStitchCircle(QPainter &painter, QSizeF size, const StitchCircleSpec &spec, Appearance appearance)
{
    if (!Paint::isDrawableSize(size.width(), size.height()) || !std::isfinite(spec.inset))
        return;
    const QPainterPath ring = insetCircle(size, spec.inset);
    const Paint::StrokeStyle style = StitchStyle::stroke(spec.width, spec.dash, spec.gap);
    if (spec.shadow)
        Paint::strokeWithHardShadow(painter, ring, style, spec.color, StitchStyle::shadowColor(appearance),
                                    StitchStyle::shadowOffset);
    else
        painter.strokePath(ring, style.pen(spec.color));
}

void paintFeltTrack(QPainter &painter, const QRectF &frame, const QColor &color, const QColor &stitchColor,
                    Appearance appearance, const FeltTextures &textures)
{
    if (!Paint::isDrawableSize(frame.width(), frame.height()))
        return;
    const QPainterPath track = Paint::capsule(frame);
    painter.fillPath(track, color);
    painter.save();
    // IntersectClip keeps a clip the caller has set. The shadow picture reaches past the capsule,
    // so it must be drawn before restore() drops this clip.
    painter.setClipPath(track, Qt::IntersectClip);
    const qreal opacity = painter.opacity();
    // The factor multiplies the caller's opacity: a track faded to 0.5 gets its texture at 0.3.
    painter.setOpacity(opacity * 0.6);
    paintFeltTexture(painter, frame, false, textures);
    painter.setOpacity(opacity);
    Paint::drawPicture(painter, trackShadow(frame, Paint::deviceScale(painter), appearance));
    painter.restore();
    const QRectF inner = frame.adjusted(trackStitchInset, trackStitchInset, -trackStitchInset, -trackStitchInset);
    painter.strokePath(Paint::capsule(inner), StitchStyle::stroke(1.8, 4, 3).pen(stitchColor));
}

StitchCircleItem::StitchCircleItem(QQuickItem *parent) : PaintedItem(parent)
{
    placeOverflow();
}

// Half the line width past the inset circle, and the shadow below it.
void StitchCircleItem::placeOverflow()
{
    // A width of 2 at inset 0 gives 1 - 0 + 1 = 2. A width of 2.1 at inset 5 gives -2.95, held at
    // 0 because the ring then lies inside the item.
    const qreal out = std::isfinite(m_spec.width) && std::isfinite(m_spec.inset)
                          ? std::max(qreal(0), m_spec.width / 2 - m_spec.inset + 1)
                          : 0;
    setOverflow(QMarginsF(out, out, out, out + (m_spec.shadow ? StitchStyle::shadowOffset.y() : 0)));
}

// Colour, dash and gap leave the ring's reach as it is, so these setters don't place the overflow
// again.
void StitchCircleItem::setColor(const QColor &color) { assign(m_spec.color, color, &StitchCircleItem::colorChanged); }
void StitchCircleItem::setDash(qreal dash) { assign(m_spec.dash, dash, &StitchCircleItem::dashChanged); }
void StitchCircleItem::setGap(qreal gap) { assign(m_spec.gap, gap, &StitchCircleItem::gapChanged); }

void StitchCircleItem::setInset(qreal inset)
{
    if (assign(m_spec.inset, inset, &StitchCircleItem::insetChanged))
        placeOverflow();
}

void StitchCircleItem::setLineWidth(qreal width)
{
    if (assign(m_spec.width, width, &StitchCircleItem::lineWidthChanged))
        placeOverflow();
}

void StitchCircleItem::setShadow(bool shadow)
{
    if (assign(m_spec.shadow, shadow, &StitchCircleItem::shadowChanged))
        placeOverflow();
}

void StitchCircleItem::paint(QPainter &painter)
{
    paintStitchCircle(painter, size(), m_spec, theme().appearance());
}

FeltTrackItem::FeltTrackItem(QQuickItem *parent) : PaintedItem(parent)
{
    setOverflow(QMarginsF(1, 1, 1, 1)); // antialiasing of the capsule's edge
}

void FeltTrackItem::setColor(const QColor &color) { assign(m_color, color, &FeltTrackItem::colorChanged); }
void FeltTrackItem::setStitchColor(const QColor &color) { assign(m_stitchColor, color, &FeltTrackItem::stitchColorChanged); }

void FeltTrackItem::setTextures(const FeltTextures &textures)
{
    // m_textures points at the item's own member, not at the argument, which may be gone by the
    // next paint.
    m_ownTextures = textures;
    m_textures = &m_ownTextures;
    repaint();
}

void FeltTrackItem::paint(QPainter &painter)
{
    paintFeltTrack(painter, QRectF(0, 0, width(), height()), m_color, m_stitchColor, theme().appearance(), FeltTextures::orStandard(m_textures));
}

StitchedFeltItem::StitchedFeltItem(QQuickItem *parent) : PaintedItem(parent)
{
    placeOverflow();
    // The reach depends on isDark(), so a theme change alone can make the old overflow wrong.
    connect(this, &PaintedItem::themeChanged, this, &StitchedFeltItem::placeOverflow);
}

// The felt's shadows reach farthest (the stitch lies inside the edge).
void StitchedFeltItem::placeOverflow()
{
    setOverflow(feltReach({m_flat, m_pressed, isDark()}));
}

void StitchedFeltItem::setColor(const QColor &color) { assign(m_color, color, &StitchedFeltItem::colorChanged); }
void StitchedFeltItem::setRadius(qreal radius) { assign(m_radius, radius, &StitchedFeltItem::radiusChanged); }
void StitchedFeltItem::setStitchColor(const QColor &color) { assign(m_stitch.color, color, &StitchedFeltItem::stitchChanged); }
void StitchedFeltItem::setStitchWidth(qreal width) { assign(m_stitch.width, width, &StitchedFeltItem::stitchChanged); }
void StitchedFeltItem::setStitchInset(qreal inset) { assign(m_stitch.inset, inset, &StitchedFeltItem::stitchChanged); }
void StitchedFeltItem::setStitchRadius(qreal radius) { assign(m_stitch.radius, radius, &StitchedFeltItem::stitchChanged); }

void StitchedFeltItem::setFlat(bool flat)
{
    if (assign(m_flat, flat, &StitchedFeltItem::flatChanged))
        placeOverflow();
}

void StitchedFeltItem::setPressed(bool pressed)
{
    if (assign(m_pressed, pressed, &StitchedFeltItem::pressedChanged))
        placeOverflow();
}

void StitchedFeltItem::setTextures(const FeltTextures &textures)
{
    m_ownTextures = textures;
    m_textures = &m_ownTextures;
    repaint();
}

void StitchedFeltItem::paint(QPainter &painter)
{
    const QRectF frame(0, 0, width(), height());
    paintFeltSurface(painter, frame, Paint::smoothRoundedRect(frame, m_radius), m_color, {m_flat, m_pressed, isDark()},
                     FeltTextures::orStandard(m_textures));
    paintStitchOutline(painter, size(), m_stitch, theme().appearance());
}

void HitShape::setShape(FeltShape shape)
{
    if (shape == m_shape.kind)
        return;
    m_shape.kind = shape;
    emit changed();
}

void HitShape::setRadius(qreal radius)
{
    if (radius == m_shape.radius)
        return;
    m_shape.radius = radius;
    emit changed();
}

void HitShape::setRect(const QRectF &rect)
{
    if (rect == m_rect)
        return;
    m_rect = rect;
    emit changed();
}

bool HitShape::contains(const QPointF &point) const
{
    // The outline is laid out in the rect held here, not in the item's current size, so a rect
    // that isn't bound to that size leaves the hit area behind when the item is resized.
    return m_shape.in(m_rect).contains(point);
}

} // namespace kbl
