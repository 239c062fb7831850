/*
 * Exposes a path string, its view box and the fill and pen settings as QML properties, and owns
 * the shape parsed from the first two. A setter that receives a new value stores it, emits its
 * signal and requests a repaint; Qt Quick later calls paint, which reads the stored values.
 */
#pragma once

// SVGShape in QML: a path-data string drawn stretched from its view box onto the item.
//   SVGShape { path: "M2 7 H14"; viewBox: Qt.rect(0, 0, 16, 14); strokeColor: theme.ink; strokeWidth: 2 }
// Decorative: it has no accessible role of its own.

#include "SVGPath/SVGPath.h"

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace kbl {

// In QML this element is called SVGShape; in C++ that name belongs to the parsed shape it holds.
class SVGShapeItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(SVGShape)
    Q_PROPERTY(QString path READ pathData WRITE setPathData NOTIFY pathDataChanged FINAL)
    Q_PROPERTY(QRectF viewBox READ viewBox WRITE setViewBox NOTIFY viewBoxChanged FINAL)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY fillColorChanged FINAL)
    Q_PROPERTY(QColor strokeColor READ strokeColor WRITE setStrokeColor NOTIFY strokeColorChanged FINAL)
    Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY strokeWidthChanged FINAL)
    Q_PROPERTY(Qt::PenCapStyle capStyle READ capStyle WRITE setCapStyle NOTIFY capStyleChanged FINAL)
    Q_PROPERTY(Qt::PenJoinStyle joinStyle READ joinStyle WRITE setJoinStyle NOTIFY joinStyleChanged FINAL)

public:
    explicit SVGShapeItem(QQuickItem *parent = nullptr);

    QString pathData() const { return m_data; }
    void setPathData(const QString &data);
    // The shape holds the only copy of the box. Until one is set it has no area, and nothing is
    // drawn.
    QRectF viewBox() const { return m_shape.box(); }
    void setViewBox(const QRectF &box);
    QColor fillColor() const { return m_fill; }
    void setFillColor(const QColor &color);
    QColor strokeColor() const { return m_stroke; }
    void setStrokeColor(const QColor &color);
    qreal strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(qreal width);
    Qt::PenCapStyle capStyle() const { return m_cap; }
    void setCapStyle(Qt::PenCapStyle style);
    Qt::PenJoinStyle joinStyle() const { return m_join; }
    void setJoinStyle(Qt::PenJoinStyle style);

    void paint(QPainter *painter) override;

signals:
    void pathDataChanged();
    void viewBoxChanged();
    void fillColorChanged();
    void strokeColorChanged();
    void strokeWidthChanged();
    void capStyleChanged();
    void joinStyleChanged();

private:
    // Kept beside the shape because a new view box needs the string again.
    QString m_data;
    SVGShape m_shape;
    // A fully transparent colour skips its step in paint, so an item with neither colour set shows
    // nothing.
    QColor m_fill = Qt::transparent;
    QColor m_stroke = Qt::transparent;
    // In item units, not view box units: the path is stretched first and stroked afterwards, so
    // the line keeps its width at any size.
    qreal m_strokeWidth = 1;
    Qt::PenCapStyle m_cap = Qt::RoundCap;
    Qt::PenJoinStyle m_join = Qt::RoundJoin;
};

} // namespace kbl
