#pragma once

// The green felt button sewn into the pick mark's ring: shadow, disc, rim, inner ring, shine and
// four holes, with the square of thread through them drawn to threadProgress (from the top-left
// hole, clockwise). Drawn on a 30-unit grid scaled to the item's width.
//
//   SewnButton { size: 26; threadProgress: 1 }
//
// threadProgress is animatable: a Behavior or animation on it sews the thread round stitch by
// stitch. Decorative: hidden from accessibility, lets clicks through.

#include "Paint/PaintedItem.h"
#include "Theme/Palette.h"

#include <QtQml/qqmlregistration.h>

class QPainter;

namespace kbl {

// The button on a side × side square with its top-left corner at (0, 0).
void paintSewnButton(QPainter &painter, qreal side, qreal threadProgress, Appearance appearance);

// size sets the implicit size (size × size); the drawing scales with the item's width.
class SewnButtonItem : public kbl::PaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(SewnButton)
    Q_PROPERTY(qreal size READ side WRITE setSide NOTIFY sizeChanged FINAL)
    Q_PROPERTY(qreal threadProgress READ threadProgress WRITE setThreadProgress NOTIFY threadProgressChanged FINAL)
public:
    explicit SewnButtonItem(QQuickItem *parent = nullptr);

    qreal side() const { return m_size; }
    void setSide(qreal side);
    qreal threadProgress() const { return m_threadProgress; }
    void setThreadProgress(qreal progress);

    void paint(QPainter &painter) override;

signals:
    void sizeChanged();
    void threadProgressChanged();

private:
    qreal m_size = 30;
    qreal m_threadProgress = 1;
};

} // namespace kbl
