#pragma once

// The felt's fibres: the texture layers over every felt piece, and the window's felt backdrop.
//
// Texture images are tiled at their own size (one image pixel per point, never stretched) from
// the top-left corner of the frame they fill. A missing image leaves its layer out.
//
//   FeltTexture { anchors.fill: parent; dark: true }   // the two texture layers alone
//   FeltBackground { anchors.fill: parent }            // oat, cloud and texture; follows the theme

#include "Paint/PaintedItem.h"

#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

class QPainter;

namespace kbl {

struct FeltTextures {
    QImage grain;
    QImage fibre;
    QImage cloud;

    // The bundle's textures, loaded once per process, when first asked for.
    static const FeltTextures &standard();
    // The textures given, else the standard ones.
    static const FeltTextures &orStandard(const FeltTextures *given) { return given ? *given : standard(); }
};

// The grain at 0.9 (dark 0.45) and the fibre at 0.55 (dark 0.12) over frame, or only inside the
// path within when one is given.
void paintFeltTexture(QPainter &painter, const QRectF &frame, bool dark, const FeltTextures &textures,
                      const QPainterPath *within = nullptr);

// The texture as paintFeltTexture() lays it over transparent, in device pixels at scale, for a
// frame whose top-left corner lies at device position `at` of a layer `size` large: the layer's
// pixel (x, y) takes the tile's pixel ((x - corner.x) mod width, (y - corner.y) mod height).
// Where the images repeat on whole device pixels the tile is one period of both, made once for
// each scale and phase and kept; otherwise it covers the layer. A null image: no texture.
struct TextureTile {
    QImage image;
    QPoint corner;
};
TextureTile feltTextureTile(const FeltTextures &textures, bool dark, qreal scale, QPointF at, QSize size);

// Felt.oat, the cloud at 0.8 (dark 0.35), then the texture, over frame.
void paintFeltBackground(QPainter &painter, const QRectF &frame, bool dark, const FeltTextures &textures);

class FeltTextureItem : public kbl::PaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(FeltTexture)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged FINAL)
public:
    explicit FeltTextureItem(QQuickItem *parent = nullptr) : PaintedItem(parent) {}

    bool dark() const { return m_dark; }
    void setDark(bool dark);

    void paint(QPainter &painter) override;

signals:
    void darkChanged();

private:
    bool m_dark = false;
};

// Fill a window with it, under everything, up to every edge.
class FeltBackgroundItem : public kbl::PaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(FeltBackground)
public:
    explicit FeltBackgroundItem(QQuickItem *parent = nullptr) : PaintedItem(parent) {}

    void paint(QPainter &painter) override;
};

} // namespace kbl
