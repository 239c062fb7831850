#pragma once

// Reading a drawn item's image at the item's own coordinates.

#include "Paint/PaintedItem.h"

#include <QColor>
#include <QImage>

struct ItemImage {
    explicit ItemImage(const kbl::PaintedItem &item, qreal ratio = 1)
        : image(item.renderImage(ratio)), origin(item.overflow().left(), item.overflow().top()), ratio(ratio)
    {
    }

    // The pixel covering the item's point (x, y).
    QColor at(qreal x, qreal y) const
    {
        const QPoint p(int(std::floor((x + origin.x()) * ratio)), int(std::floor((y + origin.y()) * ratio)));
        return image.rect().contains(p) ? image.pixelColor(p) : QColor(0, 0, 0, 0);
    }
    int alpha(qreal x, qreal y) const { return at(x, y).alpha(); }

    QImage image;
    QPointF origin;
    qreal ratio;
};
