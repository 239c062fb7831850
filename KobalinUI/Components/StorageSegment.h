#pragma once

// One segment of the storage bar: a capsule of one colour over the item's bounds, optionally
// outlined along its edge (the stroke centred on the edge).

#include "Paint/PaintedItem.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

namespace kbl {

class StorageSegment : public kbl::PaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged FINAL)
    Q_PROPERTY(QColor outlineColor READ outlineColor WRITE setOutlineColor NOTIFY outlineColorChanged FINAL)
    Q_PROPERTY(qreal outlineWidth READ outlineWidth WRITE setOutlineWidth NOTIFY outlineWidthChanged FINAL)

public:
    explicit StorageSegment(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    // Transparent (the default): no outline.
    QColor outlineColor() const { return m_outline; }
    void setOutlineColor(const QColor &color);
    qreal outlineWidth() const { return m_outlineWidth; }
    void setOutlineWidth(qreal width);

    void paint(QPainter &painter) override;

signals:
    void colorChanged();
    void outlineColorChanged();
    void outlineWidthChanged();

private:
    QColor m_color = Qt::black;
    QColor m_outline = Qt::transparent;
    qreal m_outlineWidth = 1.5;
};

} // namespace kbl
