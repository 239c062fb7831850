#pragma once

// The round knob on the compare screen's split line: a 40-point disc in the look's cream (funky)
// or plain background (minimal) carrying a double arrow in the look's ink, over a soft shadow of
// black at 25 %, radius 3, one point down. Drawn centred in the item.

#include "Paint/PaintedItem.h"

#include <QtQml/qqmlregistration.h>

namespace kbl {

class SplitKnob : public kbl::PaintedItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit SplitKnob(QQuickItem *parent = nullptr);

    static constexpr qreal diameter = 40;

    void paint(QPainter &painter) override;
};

} // namespace kbl
