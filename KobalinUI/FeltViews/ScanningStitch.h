#pragma once

// The row shown while the libraries are scanned: a needle travels from left to right at a
// steady pace, sewing a coral running stitch behind it with a dotted guide ahead, and starts
// again at the left every 2.4 s. Each frame is drawn from the clock alone, so every row on
// screen is in step. With reduce motion the needle stands still at 60 % and nothing redraws.
//
//   ScanningStitch { width: parent.width }   // 36 high
//
// reduceMotion follows the theme environment unless set. Narrower than 8 points the row draws
// nothing. Decorative: hidden from accessibility.

#include "Paint/PaintedItem.h"
#include "Theme/Palette.h"

#include <QtQml/qqmlregistration.h>

#include <functional>

class QPainter;

namespace kbl {

namespace Paint {
class FrameTicker;
}

namespace ScanningStitchShape {
inline constexpr qreal height = 36;
inline constexpr qreal minWidth = 8;
inline constexpr qreal cycle = 2.4; // seconds
// The phase at t seconds since 1 January 2001 UTC: 0 up to just under 1 over each cycle.
qreal phaseAt(double seconds, bool reduceMotion);
// The needle's x for a phase in a row of the width.
inline qreal needleX(qreal phase, qreal width) { return phase * (width - 8) + 4; }
} // namespace ScanningStitchShape

void paintScanningStitch(QPainter &painter, qreal width, qreal phase, Appearance appearance);

class ScanningStitchItem : public kbl::PaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(ScanningStitch)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion RESET resetReduceMotion NOTIFY reduceMotionChanged FINAL)
    Q_PROPERTY(qreal phase READ phase FINAL)
    // True while the row redraws on every animation frame.
    Q_PROPERTY(bool animating READ isAnimating NOTIFY animatingChanged FINAL)
public:
    // Seconds since 1 January 2001 UTC.
    using Clock = std::function<double()>;
    static double wallClock();

    explicit ScanningStitchItem(QQuickItem *parent = nullptr);

    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    void resetReduceMotion();
    qreal phase() const;
    bool isAnimating() const;
    // Where the time comes from (tests step their own).
    void setClock(Clock clock);

    void paint(QPainter &painter) override;

signals:
    void reduceMotionChanged();
    void animatingChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void followEnvironment();
    void changeReduceMotion(bool reduce);
    void schedule();

    bool m_reduceMotion = false;
    bool m_reduceSet = false;
    Clock m_clock = &wallClock;
    Paint::FrameTicker *m_ticker;
    QMetaObject::Connection m_environment;
};

} // namespace kbl
