/*
 * Draws felt icons chosen by name, on a fixed grid or, for the gear and the chevron, scaled to a
 * side. The name becomes a Kind, from which the item gets its box, its margins and its drawing.
 * Kinds for which shadowOf answers a shadow are rendered together with it and reused from the
 * shared picture cache; the others are stroked or filled straight onto the painter.
 */
#include "FeltViews/FeltIcon.h"

#include "AppModel/AppModelTypes.h"
#include "Paint/Paths.h"
#include "Paint/Pictures.h"
#include "Paint/Strokes.h"
#include "SVGPath/SVGPath.h"

#include <QPainter>
#include <QTransform>

#include <array>
#include <cmath>

namespace kbl {

namespace FeltIcon {

namespace {

using Paint::Shadow;

// The lookup receives no kinds beside these names, so their order has to follow that of Kind.
constexpr std::array<const char16_t *, 11> names{u"cross", u"stack",   u"sort",  u"arrow", u"simpleGear", u"chevron",
                                                 u"pause", u"play",    u"close", u"cloud", u"plus"};

QColor color(const LightDark &entry, Appearance appearance)
{
    return entry.resolve(appearance);
}

Shadow iconShadow(Appearance appearance, qreal y = 1.4)
{
    return {Felt::shadow.withOpacity(0.38).resolve(appearance), 1.1, {0.6, y}};
}

std::optional<Shadow> shadowOf(Kind kind, Appearance appearance)
{
    // The answer also picks the drawing path: a kind with a shadow needs a case in paintShadowed,
    // one without needs a case in the second switch of paint. With no default here, a compiler
    // that warns about unhandled enumerators points at a new kind.
    switch (kind) {
    case Kind::Stack:
        return Shadow{Felt::shadow.withOpacity(0.3).resolve(appearance), 1, {0.6, 1.2}};
    case Kind::Plus:
        return iconShadow(appearance, 1.2);
    case Kind::SimpleGear:
    case Kind::Chevron:
    case Kind::Pause:
    case Kind::Play:
    case Kind::Close:
        return iconShadow(appearance);
    case Kind::Cross:
    case Kind::Sort:
    case Kind::Arrow:
    case Kind::Cloud:
        return std::nullopt;
    }
    return std::nullopt;
}

const SVGShape &svg(Kind kind, bool left)
{
    // All six shapes are built on the first call, whichever kind is asked for, and the returned
    // reference stays valid afterwards. The chevrons mirror each other about x 10: 12.6 becomes 20
    // - 12.6 = 7.4.
    static const SVGShape sort(u"M4 2 V11 M1.5 8.6 L4 11.4 L6.5 8.6 M9.5 3 H13 M9.5 6.5 H12 M9.5 10 H11", {0, 0, 14, 14});
    static const SVGShape arrow(u"M1 5 H13 M10 1.6 L13.6 5 L10 8.4", {0, 0, 16, 10});
    static const SVGShape chevronLeft(u"M12.6 2.6 L15.4 5.2 L10.6 10 L15.4 14.8 L12.6 17.4 L5 10 Z", {0, 0, 20, 20});
    static const SVGShape chevronRight(u"M7.4 2.6 L4.6 5.2 L9.4 10 L4.6 14.8 L7.4 17.4 L15 10 Z", {0, 0, 20, 20});
    static const SVGShape play(u"M3 2 L14 9 L3 16 Z", {0, 0, 16, 18});
    static const SVGShape cloud(u"M5 15 C2 15 1 13 1 11.5 C1 9.5 2.6 8.2 4.4 8.3 C4.8 5.4 7 3.6 9.6 3.6 "
                                u"C12.4 3.6 14.4 5.6 14.7 8 C16.8 8 18.4 9.6 18.4 11.6 C18.4 13.6 16.8 15 15 15 Z",
                                {0, 0, 20, 18});
    switch (kind) {
    case Kind::Sort: return sort;
    case Kind::Arrow: return arrow;
    case Kind::Chevron: return left ? chevronLeft : chevronRight;
    case Kind::Play: return play;
    // Any other kind gets the cloud too, so callers must ask only for kinds that have a path here.
    default: return cloud;
    }
}

// A felt bar: a smooth-cornered rectangle of w × h centred on centre.
QPainterPath bar(QPointF centre, qreal w, qreal h, qreal radius)
{
    return Paint::smoothRoundedRect(QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h), radius);
}

QPainterPath turned(const QPainterPath &path, QPointF about, qreal degrees)
{
    QTransform t;
    // QTransform applies the last call first: the point moves to the origin, the path turns there,
    // then everything moves back. In the opposite order the path would swing around the wrong
    // point.
    t.translate(about.x(), about.y());
    t.rotate(degrees);
    t.translate(-about.x(), -about.y());
    return t.map(path);
}

Paint::StrokeStyle roundStroke(qreal width)
{
    return {width, 0, 0, Qt::RoundCap, Qt::RoundJoin};
}

// The gear's wheel on its 28-unit grid: a circle and eight teeth, one shape under non-zero winding.
QPainterPath gearWheel(qreal side)
{
    const qreal k = side / 28;
    const QPointF c(14 * k, 14 * k);
    QPainterPath wheel = Paint::ellipse(QRectF(c.x() - 8.6 * k, c.y() - 8.6 * k, 17.2 * k, 17.2 * k));
    // The tooth is laid out around the origin, from 12.6 to 6.6 units above it. The circle's
    // radius is 8.6, so the two overlap by about 2 units and no gap shows at the tooth's foot.
    const QPainterPath tooth = Paint::smoothRoundedRect(QRectF(-2.7 * k, -12.6 * k, 5.4 * k, 6 * k), 1.6 * k);
    wheel.addPath(Paint::around(tooth, c, 8));
    // QPainterPath fills by the odd-even rule unless told otherwise, which would leave holes where
    // teeth and circle overlap.
    wheel.setFillRule(Qt::WindingFill);
    return wheel;
}

// The part of the icon its shadow is cast by.
void paintShadowed(QPainter &p, Kind kind, qreal side, bool left, Appearance appearance)
{
    const QColor ink2 = color(Felt::ink2, appearance);
    switch (kind) {
    case Kind::Stack: {
        // The order matters, as each tab covers the top unit of the one before: lavender ends at y
        // 14 where sage starts at 13, and butter ends at 8 where lavender starts at 7. All are
        // centred on x 13, the middle of the frame.
        const std::array<std::pair<QRectF, LightDark>, 3> tabs{{
            {{2, 13, 22, 7}, Felt::sage},
            {{3, 7, 20, 7}, Felt::lavender},
            {{4, 1.5, 18, 6.5}, Felt::butter},
        }};
        for (const auto &[rect, entry] : tabs)
            p.fillPath(Paint::smoothRoundedRect(rect, 2), color(entry, appearance));
        break;
    }
    case Kind::SimpleGear:
        p.fillPath(gearWheel(side), ink2);
        break;
    case Kind::Chevron:
    case Kind::Play: {
        const QRectF box = kind == Kind::Play ? QRectF(0, 0, 16, 18) : QRectF(0, 0, side, side);
        QPainterPath shape = svg(kind, left).path(box);
        shape.setFillRule(Qt::WindingFill);
        p.fillPath(shape, ink2);
        break;
    }
    case Kind::Pause: // a row of 4.4 + 3.2 + 4.4 centred in 16 × 18
        // The row is 12 wide and leaves 2 on either side, so the centres are 2 + 2.2 = 4.2 and 16
        // - 4.2 = 11.8.
        p.fillPath(bar({4.2, 9}, 4.4, 14, 1.6), ink2);
        p.fillPath(bar({11.8, 9}, 4.4, 14, 1.6), ink2);
        break;
    case Kind::Close:
        // A bar 16 long still fits the 14 × 14 frame once turned: its corners reach at most (8 +
        // 1.8) / √2 ≈ 6.93 from the centre along either axis.
        p.fillPath(turned(bar({7, 7}, 3.6, 16, 1.4), {7, 7}, 45), ink2);
        p.fillPath(turned(bar({7, 7}, 3.6, 16, 1.4), {7, 7}, -45), ink2);
        break;
    case Kind::Plus:
        p.fillPath(bar({7, 7}, 3.4, 14, 1.4), ink2);
        p.fillPath(bar({7, 7}, 14, 3.4, 1.4), ink2);
        break;
    default:
        break;
    }
}

} // namespace

std::optional<Kind> kindNamed(QStringView name)
{
    return iconKindNamed<Kind>(names, name);
}

QSizeF frame(Kind kind, qreal side)
{
    switch (kind) {
    case Kind::Cross: return {12, 12};
    case Kind::Stack: return {26, 22};
    case Kind::Sort: return {14, 14};
    case Kind::Arrow: return {16, 10};
    case Kind::SimpleGear:
    // Just these two follow side; a NaN, infinite, zero or negative side gives an empty frame,
    // which also becomes the item's box.
    case Kind::Chevron: return std::isfinite(side) && side > 0 ? QSizeF(side, side) : QSizeF(0, 0);
    case Kind::Pause:
    case Kind::Play: return {16, 18};
    case Kind::Close:
    case Kind::Plus: return {14, 14};
    case Kind::Cloud: return {20, 18};
    }
    return {};
}

QMarginsF reach(Kind kind)
{
    // Strokes and antialiasing stay within a point of the frame.
    const QMarginsF ink(1, 1, 1, 1);
    // Either appearance would do, since shadowOf varies only the colour with it and keeps blur and
    // offset the same.
    if (const auto shadow = shadowOf(kind, Appearance::Light)) {
        const std::array<Shadow, 1> shadows{*shadow};
        const QMarginsF cast = Paint::shadowReach(shadows);
        return {std::max(ink.left(), cast.left()), std::max(ink.top(), cast.top()),
                std::max(ink.right(), cast.right()), std::max(ink.bottom(), cast.bottom())};
    }
    return ink;
}

void paint(QPainter &painter, Kind kind, qreal side, bool left, Appearance appearance)
{
    const QSizeF size = frame(kind, side);
    if (!Paint::isDrawableSize(size.width(), size.height()))
        return;
    const QColor ink2 = color(Felt::ink2, appearance);
    if (const auto shadow = shadowOf(kind, appearance)) {
        const qreal scale = Paint::deviceScale(painter);
        Paint::PictureKey key("feltIcon");
        // Whatever changes the pixels has to be in the key, or a picture made for other settings
        // would be reused.
        key.add(int(kind)).add(side).add(left).add(appearance == Appearance::Dark).add(scale);
        const Paint::Picture picture = Paint::PictureCache::shared().picture(key, [&] {
            const std::array<Shadow, 1> shadows{*shadow};
            return Paint::renderWithShadows(
                QRectF(QPointF(0, 0), size).adjusted(-1, -1, 1, 1), scale,
                [&](QPainter &p) { paintShadowed(p, kind, side, left, appearance); }, shadows);
        });
        Paint::drawPicture(painter, picture);
        if (kind == Kind::SimpleGear) { // the hub, outside the shadow's layer
            // The hub spans 10.2 to 17.8 on the 28-unit grid, so it shares the wheel's centre at
            // 14.
            const qreal k = side / 28;
            painter.fillPath(Paint::ellipse(QRectF(10.2 * k, 10.2 * k, 7.6 * k, 7.6 * k)), color(Felt::cream, appearance));
        }
        return;
    }
    switch (kind) {
    case Kind::Cross: {
        QPainterPath cross;
        cross.moveTo(3, 3);
        cross.lineTo(9, 9);
        cross.moveTo(9, 3);
        cross.lineTo(3, 9);
        Paint::StrokeStyle style = roundStroke(2);
        style.join = Qt::MiterJoin;
        painter.strokePath(cross, style.pen(color(Felt::threadCoral, appearance)));
        break;
    }
    case Kind::Sort:
        painter.strokePath(svg(kind, left).path(QRectF(0, 0, 14, 14)), roundStroke(1.7).pen(ink2));
        break;
    case Kind::Arrow:
        painter.strokePath(svg(kind, left).path(QRectF(0, 0, 16, 10)), roundStroke(1.8).pen(ink2));
        break;
    case Kind::Cloud: {
        QPainterPath cloud = svg(kind, left).path(QRectF(0, 0, 20, 18));
        cloud.setFillRule(Qt::WindingFill);
        painter.fillPath(cloud, color(Felt::sky, appearance));
        // Stroked after the fill, so the inner half of the line, 0.7 wide, covers the fill's edge.
        painter.strokePath(cloud, Paint::StrokeStyle::plain(1.4).pen(ink2));
        break;
    }
    default:
        break;
    }
}

} // namespace FeltIcon

FeltIconItem::FeltIconItem(QQuickItem *parent) : IconItem(parent)
{
    boxChanged();
}

void FeltIconItem::nameSet(const QString &name)
{
    m_kind = FeltIcon::kindNamed(name);
}

void FeltIconItem::setSide(qreal side)
{
    if (assign(m_side, side, &FeltIconItem::sizeChanged))
        boxChanged();
}

void FeltIconItem::setPointsLeft(bool left)
{
    // The frame is the same for both directions, so the box needn't be worked out again.
    assign(m_left, left, &FeltIconItem::pointsLeftChanged);
}

QString FeltIconItem::accessibleLabel() const
{
    // An empty optional compares unequal to any kind, so an item without a known name also gets
    // the empty label.
    return m_kind == FeltIcon::Kind::Cloud ? PlatformCopy::cloudLabel() : QString();
}

QSizeF FeltIconItem::box() const
{
    return m_kind ? FeltIcon::frame(*m_kind, m_side) : QSizeF(0, 0);
}

QMarginsF FeltIconItem::reach() const
{
    return m_kind ? FeltIcon::reach(*m_kind) : QMarginsF();
}

void FeltIconItem::paintIcon(QPainter &painter)
{
    if (m_kind)
        FeltIcon::paint(painter, *m_kind, m_side, m_left, theme().appearance());
}

} // namespace kbl
