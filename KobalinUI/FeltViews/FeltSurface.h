#pragma once

// A piece of felt over a shape: fill, texture, a soft inner bevel, a thin dark edge, and under
// the whole piece a hard lip of shadow, a soft shadow and a wide ambient one.
//
//   FeltSurface { anchors.fill: parent; color: theme.felt.roseD; shape: FeltShape.RoundedRect; radius: 16 }
//   FeltSurface { color: theme.felt.cream; shape: FeltShape.Circle; pressed: button.down }
//   FeltSurface { color: theme.felt.bag; shape: FeltShape.Path; path: sackPath; viewBox: Qt.rect(0, 0, 320, 196) }
//
// flat drops the soft and ambient shadows; pressed tightens the lip and the soft shadow and
// drops the ambient one. The appearance comes from the theme (dark: the dark opacities). The
// picture is cached by shape, size, scale, colour and flags, so many equal pieces cost one
// drawing. The shadows reach outside the item (see PaintedItem).

#include "Paint/PaintedItem.h"
#include "Paint/Pictures.h"
#include "SVGPath/SVGPath.h"
#include "FeltViews/FeltTexture.h"

#include <QColor>
#include <QObject>
#include <QPainterPath>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <array>

namespace kbl {

namespace FeltShapeEnum {
Q_NAMESPACE
QML_NAMED_ELEMENT(FeltShape)
// RoundedRect: smooth corners of `radius`; Capsule; Circle: the largest circle centred in the
// frame; Path: SVG path data stretched from its view box onto the frame.
enum class Shape { RoundedRect, Capsule, Circle, Path };
Q_ENUM_NS(Shape)
} // namespace FeltShapeEnum
using FeltShape = FeltShapeEnum::Shape;

// A shape described independently of its frame.
struct ShapeSpec {
    FeltShape kind = FeltShape::RoundedRect;
    qreal radius = 0;
    SVGShape svg; // Path: parsed once

    QPainterPath in(const QRectF &frame) const;
};

struct FeltFlags {
    bool flat = false;
    bool pressed = false;
    bool dark = false;
};

// Every colour and shadow of a felt piece, resolved for its flags.
struct FeltLayers {
    QColor bevelLight;  // the bevel's top stop
    QColor bevelShadow; // the bevel's bottom stop
    QColor edge;
    std::array<Paint::Shadow, 3> shadows; // lip, soft, ambient; nearest the piece first

    static FeltLayers of(FeltFlags flags);
};

// The felt piece on shape as a picture at the device scale, textured from frame's top-left
// corner. Cached in cache by everything that changes its pixels; a null cache makes it anew.
Paint::Picture feltPicture(const QRectF &frame, const QPainterPath &shape, const QColor &color, FeltFlags flags,
                           qreal scale, const FeltTextures &textures = FeltTextures::standard(),
                           Paint::PictureCache *cache = &Paint::PictureCache::shared());

// The felt piece on shape (in the painter's coordinates): feltPicture() at the painter's scale.
void paintFeltSurface(QPainter &painter, const QRectF &frame, const QPainterPath &shape, const QColor &color,
                      FeltFlags flags, const FeltTextures &textures = FeltTextures::standard(),
                      Paint::PictureCache *cache = &Paint::PictureCache::shared());

// How far a felt piece's drawing reaches outside the shape's bounds.
QMarginsF feltReach(FeltFlags flags);

class FeltSurfaceItem : public kbl::PaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(FeltSurface)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged FINAL)
    Q_PROPERTY(kbl::FeltShapeEnum::Shape shape READ shape WRITE setShape NOTIFY shapeChanged FINAL)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged FINAL)
    Q_PROPERTY(QString path READ pathData WRITE setPathData NOTIFY pathDataChanged FINAL)
    Q_PROPERTY(QRectF viewBox READ viewBox WRITE setViewBox NOTIFY viewBoxChanged FINAL)
    Q_PROPERTY(bool flat READ flat WRITE setFlat NOTIFY flatChanged FINAL)
    Q_PROPERTY(bool pressed READ pressed WRITE setPressed NOTIFY pressedChanged FINAL)
public:
    explicit FeltSurfaceItem(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    FeltShape shape() const { return m_shape.kind; }
    void setShape(FeltShape shape);
    qreal radius() const { return m_shape.radius; }
    void setRadius(qreal radius);
    QString pathData() const { return m_pathData; }
    void setPathData(const QString &data);
    QRectF viewBox() const { return m_shape.svg.box(); }
    void setViewBox(const QRectF &box);
    bool flat() const { return m_flat; }
    void setFlat(bool flat);
    bool pressed() const { return m_pressed; }
    void setPressed(bool pressed);

    // Where the textures come from (tests give none).
    void setTextures(const FeltTextures &textures);

    void paint(QPainter &painter) override;

signals:
    void colorChanged();
    void shapeChanged();
    void radiusChanged();
    void pathDataChanged();
    void viewBoxChanged();
    void flatChanged();
    void pressedChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    Paint::Picture picture(qreal scale) override;

private:
    void changed();

    QColor m_color = Qt::white;
    ShapeSpec m_shape;
    QPainterPath m_path; // the shape on the item's frame
    QString m_pathData;
    bool m_flat = false;
    bool m_pressed = false;
    const FeltTextures *m_textures = nullptr; // none: the standard ones, loaded when first drawn
    FeltTextures m_ownTextures;
};

} // namespace kbl
