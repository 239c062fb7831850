#include "FeltViews/FeltSurface.h"

#include "Paint/Blur.h"
#include "Paint/Paths.h"
#include "Paint/Strokes.h"
#include "Themes/Palette.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace kbl {

namespace {

constexpr qreal bevelWidth = 3;
constexpr qreal bevelBlur = 1;
constexpr qreal edgeWidth = 1.5;

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// The bevel: the shape stroked with the vertical gradient, blurred, kept inside the shape.
void paintBevel(QPainter &painter, const QRectF &frame, const QPainterPath &shape, const FeltLayers &layers)
{
    const qreal scale = Paint::deviceScale(painter);
    const QRectF area = shape.boundingRect().adjusted(-4, -4, 4, 4);
    const qreal pixels = area.width() * scale * area.height() * scale;
    if (pixels <= 0 || pixels > qreal(Paint::maxPicturePixels))
        return;
    QImage layer(QSize(int(std::ceil(area.width() * scale)), int(std::ceil(area.height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.translate(-area.topLeft());
        QLinearGradient gradient(frame.topLeft(), frame.bottomLeft());
        gradient.setColorAt(0, layers.bevelLight);
        gradient.setColorAt(0.35, withAlpha(layers.bevelLight, 0));
        gradient.setColorAt(0.7, withAlpha(layers.bevelShadow, 0));
        gradient.setColorAt(1, layers.bevelShadow);
        QPen pen = Paint::StrokeStyle::plain(bevelWidth).pen(Qt::black);
        pen.setBrush(gradient);
        p.strokePath(shape, pen);
    }
    Paint::blurImage(layer, Paint::blurSigma(bevelBlur) * scale);
    {
        // Only the part inside the shape stays: the layer masked by the filled shape.
        QImage mask(layer.size(), QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        QPainter m(&mask);
        m.setRenderHint(QPainter::Antialiasing);
        m.scale(scale, scale);
        m.translate(-area.topLeft());
        m.fillPath(shape, Qt::black);
        m.end();
        QPainter p(&layer);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, mask);
    }
    layer.setDevicePixelRatio(scale);
    painter.drawImage(area.topLeft(), layer);
}

void paintPiece(QPainter &painter, const QRectF &frame, const QPainterPath &shape, const QColor &color,
                const FeltLayers &layers, bool dark, const FeltTextures &textures)
{
    painter.fillPath(shape, color);
    paintFeltTexture(painter, frame, dark, textures, &shape);
    paintBevel(painter, frame, shape, layers);
    painter.strokePath(shape, Paint::StrokeStyle::plain(edgeWidth).pen(layers.edge));
}

} // namespace

QPainterPath ShapeSpec::in(const QRectF &frame) const
{
    switch (kind) {
    case FeltShape::RoundedRect:
        return Paint::smoothRoundedRect(frame, radius);
    case FeltShape::Capsule:
        return Paint::capsule(frame);
    case FeltShape::Circle: {
        const qreal side = std::min(frame.width(), frame.height());
        return Paint::ellipse(QRectF(frame.center() - QPointF(side / 2, side / 2), QSizeF(side, side)));
    }
    case FeltShape::Path: {
        QPainterPath path = svg.path(frame);
        path.setFillRule(Qt::WindingFill);
        return path;
    }
    }
    return {};
}

FeltLayers FeltLayers::of(FeltFlags f)
{
    const Appearance appearance = f.dark ? Appearance::Dark : Appearance::Light;
    const QColor shadow = Felt::shadow.resolve(appearance);
    FeltLayers layers;
    layers.bevelLight = withAlpha(Qt::white, f.dark ? 0.10 : 0.42);
    layers.bevelShadow = withAlpha(shadow, f.dark ? 0.30 : 0.15);
    layers.edge = withAlpha(shadow, f.dark ? 0.35 : 0.09);
    const qreal softRadius = f.pressed ? 2 : 4;
    layers.shadows = {
        Paint::Shadow{withAlpha(shadow, f.dark ? 0.5 : 0.24), 0, {0, f.pressed ? 0.5 : 1}},
        Paint::Shadow{withAlpha(shadow, f.flat ? 0 : f.dark ? 0.45 : 0.16), softRadius,
                      {f.pressed ? 0.5 : 1, softRadius}},
        Paint::Shadow{withAlpha(shadow, f.flat || f.pressed ? 0 : f.dark ? 0.25 : 0.06), 12, {2, 8}},
    };
    return layers;
}

QMarginsF feltReach(FeltFlags flags)
{
    const FeltLayers layers = FeltLayers::of(flags);
    const qreal edge = edgeWidth / 2;
    return Paint::shadowReach(layers.shadows) + QMarginsF(edge, edge, edge, edge);
}

Paint::Picture feltPicture(const QRectF &frame, const QPainterPath &shape, const QColor &color, FeltFlags flags,
                           qreal scale, const FeltTextures &textures, Paint::PictureCache *cache)
{
    if (shape.isEmpty() || !color.isValid())
        return {};
    const QRectF bounds = shape.boundingRect();
    if (!Paint::isDrawableSize(bounds.width(), bounds.height()))
        return {};
    const FeltLayers layers = FeltLayers::of(flags);
    const qreal edge = edgeWidth / 2;
    const QRectF ink = bounds.adjusted(-edge, -edge, edge, edge);
    auto make = [&] {
        return Paint::renderWithShadows(
            ink, scale, [&](QPainter &p) { paintPiece(p, frame, shape, color, layers, flags.dark, textures); },
            layers.shadows);
    };
    if (!cache)
        return make();
    Paint::PictureKey key("felt");
    key.add(shape).add(frame).add(color).add(flags.flat).add(flags.pressed).add(flags.dark).add(scale);
    key.add(textures.grain.cacheKey()).add(textures.fibre.cacheKey());
    return cache->picture(key, make);
}

void paintFeltSurface(QPainter &painter, const QRectF &frame, const QPainterPath &shape, const QColor &color,
                      FeltFlags flags, const FeltTextures &textures, Paint::PictureCache *cache)
{
    Paint::drawPicture(painter, feltPicture(frame, shape, color, flags, Paint::deviceScale(painter), textures, cache));
}

FeltSurfaceItem::FeltSurfaceItem(QQuickItem *parent) : PaintedItem(parent, Drawing::Picture)
{
    connect(this, &PaintedItem::themeChanged, this, &FeltSurfaceItem::changed); // dark shadows reach farther
    changed();
}

void FeltSurfaceItem::setColor(const QColor &color)
{
    assign(m_color, color, &FeltSurfaceItem::colorChanged);
}

void FeltSurfaceItem::setShape(FeltShape shape)
{
    if (assign(m_shape.kind, shape, &FeltSurfaceItem::shapeChanged))
        changed();
}

void FeltSurfaceItem::setRadius(qreal radius)
{
    if (assign(m_shape.radius, radius, &FeltSurfaceItem::radiusChanged))
        changed();
}

void FeltSurfaceItem::setPathData(const QString &data)
{
    if (data == m_pathData)
        return;
    m_pathData = data;
    m_shape.svg = SVGShape(m_pathData, m_shape.svg.box());
    emit pathDataChanged();
    changed();
}

void FeltSurfaceItem::setViewBox(const QRectF &box)
{
    if (box == m_shape.svg.box())
        return;
    m_shape.svg = SVGShape(m_pathData, box);
    emit viewBoxChanged();
    changed();
}

void FeltSurfaceItem::setFlat(bool flat)
{
    if (assign(m_flat, flat, &FeltSurfaceItem::flatChanged))
        changed();
}

void FeltSurfaceItem::setPressed(bool pressed)
{
    if (assign(m_pressed, pressed, &FeltSurfaceItem::pressedChanged))
        changed();
}

void FeltSurfaceItem::setTextures(const FeltTextures &textures)
{
    m_ownTextures = textures;
    m_textures = &m_ownTextures;
    repaint();
}

void FeltSurfaceItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    PaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        changed();
}

// The overflow covers the shape's ink beyond the frame and the reach of its shadows.
void FeltSurfaceItem::changed()
{
    const QRectF frame(0, 0, width(), height());
    QMarginsF overflow;
    if (Paint::isDrawableSize(width(), height())) {
        const QRectF bounds = m_shape.in(frame).boundingRect();
        const QRectF reach = (bounds.isEmpty() ? frame : bounds).marginsAdded(feltReach({m_flat, m_pressed, isDark()}));
        overflow = QMarginsF(std::max(0.0, -reach.left()), std::max(0.0, -reach.top()),
                             std::max(0.0, reach.right() - frame.right()), std::max(0.0, reach.bottom() - frame.bottom()));
    }
    setOverflow(overflow);
    repaint();
}

void FeltSurfaceItem::paint(QPainter &painter)
{
    Paint::drawPicture(painter, picture(Paint::deviceScale(painter)));
}

Paint::Picture FeltSurfaceItem::picture(qreal scale)
{
    const QRectF frame(0, 0, width(), height());
    return feltPicture(frame, m_shape.in(frame), m_color, {m_flat, m_pressed, isDark()}, scale, FeltTextures::orStandard(m_textures));
}

} // namespace kbl
