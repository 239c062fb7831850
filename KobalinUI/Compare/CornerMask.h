#pragma once

// The four corners outside a rounded rectangle over the item's bounds, filled in one colour: laid
// over square content it rounds the content's corners into the ground around it.

#include "Paint/PaintedItem.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

namespace kbl {

class CornerMask : public kbl::PaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged FINAL)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged FINAL)

public:
    explicit CornerMask(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    void paint(QPainter &painter) override;

signals:
    void colorChanged();
    void radiusChanged();

private:
    QColor m_color = Qt::white;
    qreal m_radius = 0;
};

} // namespace kbl
