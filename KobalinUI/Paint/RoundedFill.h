#pragma once

// A plain fill of one colour in a rounded rectangle with continuous corners: the ground of the
// minimal look's cards and buttons. It also answers contains() for that shape, so a button can
// take it as its containmentMask and react to clicks on the rounded rectangle only.

#include "Paint/PaintedItem.h"

#include <QColor>
#include <QPainterPath>
#include <QtQml/qqmlregistration.h>

namespace kbl {

class RoundedFill : public kbl::PaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged FINAL)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged FINAL)

public:
    explicit RoundedFill(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    // The rounded rectangle over the item's bounds.
    QPainterPath shape() const;
    bool contains(const QPointF &point) const override;
    void paint(QPainter &painter) override;

signals:
    void colorChanged();
    void radiusChanged();

private:
    QColor m_color = Qt::black;
    qreal m_radius = 0;
};

} // namespace kbl
