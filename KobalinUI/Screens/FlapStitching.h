#pragma once

// The running stitch sewn along the felt flap that tops the before-starting sheet: thread-cream
// dashes (6 on, 4.5 off, 2 wide, round caps and joins) with a faint hard shadow 0.8 below, on a
// path drawn in a 360 × 74 box and stretched onto the item, so at any width the flap keeps its
// 74-point height. Decorative: hidden from accessibility, lets clicks through.
//
//   FlapStitching { width: sheet.width; height: 74 }

#include "Paint/PaintedItem.h"
#include "Paint/Strokes.h"
#include "Theme/Palette.h"

#include <QPainterPath>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

class QPainter;

namespace kbl {

namespace Flap {
inline constexpr QRectF box{0, 0, 360, 74};
// The flap's felt and the stitch along its edge, both in box.
inline constexpr char16_t outline[] = u"M0 30 A30 30 0 0 1 30 0 H330 A30 30 0 0 1 360 30 V34 C300 36 238 44 200 62 "
                                      u"C188 68 172 68 160 62 C122 44 60 36 0 34 Z";
inline constexpr char16_t stitching[] = u"M12 26 A18 18 0 0 1 30 9 H330 A18 18 0 0 1 348 26 C296 28 234 36 196 53 "
                                        u"C186 58 174 58 164 53 C126 36 64 28 12 26";
Paint::StrokeStyle stitchStroke();
QColor stitchShadow(Appearance appearance);
inline constexpr QPointF stitchShadowOffset{0, 0.8};

// The stitching stretched onto rect.
QPainterPath stitchingIn(const QRectF &rect);
void paintStitching(QPainter &painter, const QRectF &rect, Appearance appearance);
} // namespace Flap

class FlapStitching : public kbl::PaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // The flap's outline for the felt under the stitching (FeltSurface's path, in viewBox).
    Q_PROPERTY(QString outline READ outline CONSTANT FINAL)
    Q_PROPERTY(QRectF viewBox READ viewBox CONSTANT FINAL)
public:
    explicit FlapStitching(QQuickItem *parent = nullptr);

    static QString outline() { return QString::fromUtf16(Flap::outline); }
    static QRectF viewBox() { return Flap::box; }

    void paint(QPainter &painter) override;
};

} // namespace kbl
