#pragma once

// Drawn pieces of the felt controls:
//   StitchCircle: a dashed ring inside the largest circle centred in the item, inset by `inset`
//     (the round button's stitched ring, the toggle knob's ring); `shadow` lays the stitches'
//     hard shadow under it.
//   FeltTrack: the toggle's capsule track: fill, light texture at 0.6, an inner shadow falling
//     inside the top-left edge, and a stitch 4 inside the edge.
//   StitchedFelt: the felt button's face, a felt piece on a smooth rounded rectangle with a
//     stitched outline inside its edge, drawn as one picture (so at any opacity the felt never
//     shows through the stitch).
//   HitShape: a containment mask for controls whose hit area is their felt, not their rectangle:
//     containmentMask: HitShape { shape: FeltShape.Circle; rect: Qt.rect(0, 0, width, height) }
//
//   StitchCircle { anchors.fill: parent; inset: 5; color: theme.felt.threadCream; lineWidth: 2.1
//                  dash: 6; gap: 4; shadow: true }
//   FeltTrack { width: 56; height: 32; color: theme.felt.sage; stitchColor: theme.felt.threadCream }

#include "FeltViews/FeltSurface.h"
#include "FeltViews/Stitches.h"
#include "FeltViews/FeltTexture.h"
#include "Paint/PaintedItem.h"

#include <QColor>
#include <QObject>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

class QPainter;

namespace kbl {

struct StitchCircleSpec {
    qreal inset = 0;
    QColor color;
    qreal width = 2;
    qreal dash = 6;
    qreal gap = 4;
    bool shadow = false;
};
void paintStitchCircle(QPainter &painter, QSizeF size, const StitchCircleSpec &spec, Appearance appearance);

// The track on frame; the texture comes from textures (always its light variant).
void paintFeltTrack(QPainter &painter, const QRectF &frame, const QColor &color, const QColor &stitchColor,
                    Appearance appearance, const FeltTextures &textures = FeltTextures::standard());

class StitchCircleItem : public kbl::PaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(StitchCircle)
    Q_PROPERTY(qreal inset READ inset WRITE setInset NOTIFY insetChanged FINAL)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged FINAL)
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged FINAL)
    Q_PROPERTY(qreal dash READ dash WRITE setDash NOTIFY dashChanged FINAL)
    Q_PROPERTY(qreal gap READ gap WRITE setGap NOTIFY gapChanged FINAL)
    Q_PROPERTY(bool shadow READ shadow WRITE setShadow NOTIFY shadowChanged FINAL)
public:
    explicit StitchCircleItem(QQuickItem *parent = nullptr);

    qreal inset() const { return m_spec.inset; }
    void setInset(qreal inset);
    QColor color() const { return m_spec.color; }
    void setColor(const QColor &color);
    qreal lineWidth() const { return m_spec.width; }
    void setLineWidth(qreal width);
    qreal dash() const { return m_spec.dash; }
    void setDash(qreal dash);
    qreal gap() const { return m_spec.gap; }
    void setGap(qreal gap);
    bool shadow() const { return m_spec.shadow; }
    void setShadow(bool shadow);

    void paint(QPainter &painter) override;

signals:
    void insetChanged();
    void colorChanged();
    void lineWidthChanged();
    void dashChanged();
    void gapChanged();
    void shadowChanged();

private:
    void placeOverflow();

    StitchCircleSpec m_spec{0, Qt::black, 2, 6, 4, false};
};

class FeltTrackItem : public kbl::PaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(FeltTrack)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged FINAL)
    Q_PROPERTY(QColor stitchColor READ stitchColor WRITE setStitchColor NOTIFY stitchColorChanged FINAL)
public:
    explicit FeltTrackItem(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QColor stitchColor() const { return m_stitchColor; }
    void setStitchColor(const QColor &color);

    // Where the texture comes from (tests give none).
    void setTextures(const FeltTextures &textures);

    void paint(QPainter &painter) override;

signals:
    void colorChanged();
    void stitchColorChanged();

private:
    QColor m_color = Qt::white;
    QColor m_stitchColor = Qt::black;
    const FeltTextures *m_textures = nullptr; // none: the standard ones, loaded when first drawn
    FeltTextures m_ownTextures;
};

class StitchedFeltItem : public kbl::PaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(StitchedFelt)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged FINAL)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged FINAL)
    Q_PROPERTY(bool flat READ flat WRITE setFlat NOTIFY flatChanged FINAL)
    Q_PROPERTY(bool pressed READ pressed WRITE setPressed NOTIFY pressedChanged FINAL)
    Q_PROPERTY(QColor stitchColor READ stitchColor WRITE setStitchColor NOTIFY stitchChanged FINAL)
    Q_PROPERTY(qreal stitchWidth READ stitchWidth WRITE setStitchWidth NOTIFY stitchChanged FINAL)
    Q_PROPERTY(qreal stitchInset READ stitchInset WRITE setStitchInset NOTIFY stitchChanged FINAL)
    Q_PROPERTY(qreal stitchRadius READ stitchRadius WRITE setStitchRadius NOTIFY stitchChanged FINAL)
public:
    explicit StitchedFeltItem(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    bool flat() const { return m_flat; }
    void setFlat(bool flat);
    bool pressed() const { return m_pressed; }
    void setPressed(bool pressed);
    QColor stitchColor() const { return m_stitch.color; }
    void setStitchColor(const QColor &color);
    qreal stitchWidth() const { return m_stitch.width; }
    void setStitchWidth(qreal width);
    qreal stitchInset() const { return m_stitch.inset; }
    void setStitchInset(qreal inset);
    qreal stitchRadius() const { return m_stitch.radius; }
    void setStitchRadius(qreal radius);

    // Where the textures come from (tests give none).
    void setTextures(const FeltTextures &textures);

    void paint(QPainter &painter) override;

signals:
    void colorChanged();
    void radiusChanged();
    void flatChanged();
    void pressedChanged();
    void stitchChanged();

private:
    void placeOverflow();

    QColor m_color = Qt::white;
    qreal m_radius = 0;
    bool m_flat = false;
    bool m_pressed = false;
    StitchOutlineSpec m_stitch{0, 5, Qt::black, 2, 1};
    const FeltTextures *m_textures = nullptr; // none: the standard ones, loaded when first drawn
    FeltTextures m_ownTextures;
};

class HitShape : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kbl::FeltShapeEnum::Shape shape READ shape WRITE setShape NOTIFY changed FINAL)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed FINAL)
    Q_PROPERTY(QRectF rect READ rect WRITE setRect NOTIFY changed FINAL)
public:
    using QObject::QObject;

    FeltShape shape() const { return m_shape.kind; }
    void setShape(FeltShape shape);
    qreal radius() const { return m_shape.radius; }
    void setRadius(qreal radius);
    QRectF rect() const { return m_rect; }
    void setRect(const QRectF &rect);

    // point in the coordinates of the item the mask belongs to.
    Q_INVOKABLE bool contains(const QPointF &point) const;

signals:
    void changed();

private:
    ShapeSpec m_shape;
    QRectF m_rect;
};

} // namespace kbl
