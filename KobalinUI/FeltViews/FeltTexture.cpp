/*
 * Lays tiled, half-transparent images over a frame or path to give it the look of felt. Both paint
 * functions go through tile(), and the backdrop puts its colour and cloud beneath the same grain
 * and fibre as the pieces. The texture item uses its own dark property, while the background item
 * asks the theme.
 */
#include "FeltViews/FeltTexture.h"

#include "Theme/Resources.h"
#include "Themes/Palette.h"

#include <QPainter>

namespace kbl {

namespace {

void tile(QPainter &painter, const QRectF &frame, const QImage &image, qreal opacity, const QPainterPath *within)
{
    if (image.isNull() || opacity <= 0)
        return;
    QBrush brush(image);
    // A brush's pattern starts at the painter's origin, so it is moved to the frame's corner;
    // otherwise the texture would slide as the frame moves.
    brush.setTransform(QTransform::fromTranslate(frame.x(), frame.y()));
    painter.save();
    // Multiplied, not replaced, so a painter already at 0.5 draws a 0.9 layer at 0.45.
    painter.setOpacity(painter.opacity() * opacity);
    if (within)
        painter.fillPath(*within, brush); // cheaper than clipping to the path
    else
        painter.fillRect(frame, brush);
    painter.restore();
}

} // namespace

const FeltTextures &FeltTextures::standard()
{
    static const FeltTextures textures{Textures::grain(), Textures::fibre(), Textures::cloud()};
    return textures;
}

void paintFeltTexture(QPainter &painter, const QRectF &frame, bool dark, const FeltTextures &textures,
                      const QPainterPath *within)
{
    tile(painter, frame, textures.grain, dark ? 0.45 : 0.9, within);
    tile(painter, frame, textures.fibre, dark ? 0.12 : 0.55, within);
}

void paintFeltBackground(QPainter &painter, const QRectF &frame, bool dark, const FeltTextures &textures)
{
    painter.fillRect(frame, Felt::oat.resolve(dark ? Appearance::Dark : Appearance::Light));
    tile(painter, frame, textures.cloud, dark ? 0.35 : 0.8, nullptr);
    paintFeltTexture(painter, frame, dark, textures);
}

void FeltTextureItem::setDark(bool dark)
{
    assign(m_dark, dark, &FeltTextureItem::darkChanged);
}

void FeltTextureItem::paint(QPainter &painter)
{
    paintFeltTexture(painter, QRectF(0, 0, width(), height()), m_dark, FeltTextures::standard());
}

void FeltBackgroundItem::paint(QPainter &painter)
{
    paintFeltBackground(painter, QRectF(0, 0, width(), height()), isDark(), FeltTextures::standard());
}

} // namespace kbl
