#pragma once

// The small sewing needle of the felt look: a steel shaft with its eye at the top, 3 × 32 points,
// tilted 28 degrees about the middle of its top edge so that the point swings to the right.
//
//   Needle { x: 40; y: 4 }
//
// Decorative: hidden from accessibility, lets clicks through.

#include "Paint/PaintedItem.h"
#include "Theme/Palette.h"

#include <QtQml/qqmlregistration.h>

class QPainter;

namespace kbl {

namespace NeedleShape {
inline constexpr qreal width = 3;
inline constexpr qreal height = 32;
inline constexpr qreal tilt = -28; // degrees, counter-clockwise on screen
// The shaft's fixed steel colour, the same in both appearances.
inline constexpr LightDark steel = fixedColor(0xB8B0A6);
} // namespace NeedleShape

// The needle in its 3 × 32 frame, the frame's top-left corner at origin, tilted.
void paintNeedle(QPainter &painter, QPointF origin, Appearance appearance);

class NeedleItem : public kbl::PaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(Needle)
public:
    explicit NeedleItem(QQuickItem *parent = nullptr);

    void paint(QPainter &painter) override;
};

} // namespace kbl
