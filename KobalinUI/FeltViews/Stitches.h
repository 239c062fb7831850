#pragma once

// The running stitches of the felt look: one stroke style, a stitched rounded outline and a
// stitched line that can be drawn to a progress, the two upright end stitches of a label, and
// the stitched ring a button is sewn into. All are decorative and let clicks through.
//
//   StitchOutline { anchors.fill: parent; radius: 12; inset: 5; color: theme.felt.threadCream; lineWidth: 2 }
//   StitchLine { width: 104; color: theme.felt.ink2; progress: 0.5 }      // 4 high
//   LabelEnds { anchors.fill: parent; color: theme.felt.ink2; opacity: 0.55; vertical: 6; horizontal: 5 }
//   StitchRing { size: 30 }
//
// progress is animatable: a Behavior on it redraws the stitch at every step. The outline's
// progress runs along its smooth rounded rectangle from where the top edge leaves the top-left
// corner, clockwise; the line's from its left end (and is not clamped).

#include "Paint/PaintedItem.h"
#include "Paint/Strokes.h"
#include "Theme/Palette.h"

#include <QColor>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

class QPainter;

namespace kbl {

namespace StitchStyle {
// Round caps and joins, miter limit 10, dash [dash, gap], phase 0.
Paint::StrokeStyle stroke(qreal width, qreal dash, qreal gap);
// The hard shadow under stitches: Felt.shadow at 0.28, 0.8 down.
QColor shadowColor(Appearance appearance);
inline constexpr QPointF shadowOffset{0, 0.8};
} // namespace StitchStyle

struct StitchOutlineSpec {
    qreal radius = 0;
    qreal inset = 0;
    QColor color;
    qreal width = 2;
    qreal progress = 1;
};
void paintStitchOutline(QPainter &painter, QSizeF size, const StitchOutlineSpec &spec, Appearance appearance);

// A stitched line across a size.width() × size.height() canvas (4 high as a rule).
void paintStitchLine(QPainter &painter, QSizeF size, const QColor &color, qreal progress);

// The two upright stitches, vertical and horizontal being the insets from the edges.
void paintLabelEnds(QPainter &painter, QSizeF size, const QColor &color, qreal vertical, qreal horizontal);
// One upright stitch on a canvas 2 wide and height high, with its top-left corner at origin.
void paintDashedV(QPainter &painter, QPointF origin, qreal height, const QColor &color);

// The ring on a 30-unit grid scaled to side.
void paintStitchRing(QPainter &painter, qreal side, Appearance appearance);

class StitchOutlineItem : public kbl::PaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(StitchOutline)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged FINAL)
    Q_PROPERTY(qreal inset READ inset WRITE setInset NOTIFY insetChanged FINAL)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged FINAL)
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged FINAL)
    Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY progressChanged FINAL)
public:
    explicit StitchOutlineItem(QQuickItem *parent = nullptr);

    qreal radius() const { return m_spec.radius; }
    void setRadius(qreal radius);
    qreal inset() const { return m_spec.inset; }
    void setInset(qreal inset);
    QColor color() const { return m_spec.color; }
    void setColor(const QColor &color);
    qreal lineWidth() const { return m_spec.width; }
    void setLineWidth(qreal width);
    qreal progress() const { return m_spec.progress; }
    void setProgress(qreal progress);

    void paint(QPainter &painter) override;

signals:
    void radiusChanged();
    void insetChanged();
    void colorChanged();
    void lineWidthChanged();
    void progressChanged();

private:
    void placeOverflow();

    StitchOutlineSpec m_spec{0, 0, Qt::black, 2, 1};
};

class StitchLineItem : public kbl::PaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(StitchLine)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged FINAL)
    Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY progressChanged FINAL)
public:
    explicit StitchLineItem(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal progress() const { return m_progress; }
    void setProgress(qreal progress);

    void paint(QPainter &painter) override;

signals:
    void colorChanged();
    void progressChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void placeOverflow();

    QColor m_color = Qt::black;
    qreal m_progress = 1;
};

// The item's own opacity is the stitches' opacity.
class LabelEndsItem : public kbl::PaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(LabelEnds)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged FINAL)
    Q_PROPERTY(qreal vertical READ vertical WRITE setVertical NOTIFY verticalChanged FINAL)
    Q_PROPERTY(qreal horizontal READ horizontal WRITE setHorizontal NOTIFY horizontalChanged FINAL)
public:
    explicit LabelEndsItem(QQuickItem *parent = nullptr) : PaintedItem(parent) {}

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal vertical() const { return m_vertical; }
    void setVertical(qreal vertical);
    qreal horizontal() const { return m_horizontal; }
    void setHorizontal(qreal horizontal);

    void paint(QPainter &painter) override;

signals:
    void colorChanged();
    void verticalChanged();
    void horizontalChanged();

private:
    QColor m_color = Qt::black;
    qreal m_vertical = 0;
    qreal m_horizontal = 0;
};

// size sets the implicit size (size × size); the drawing scales with the item's width.
class StitchRingItem : public kbl::PaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(StitchRing)
    Q_PROPERTY(qreal size READ side WRITE setSide NOTIFY sizeChanged FINAL)
public:
    explicit StitchRingItem(QQuickItem *parent = nullptr);

    qreal side() const { return m_size; }
    void setSide(qreal side);

    void paint(QPainter &painter) override;

signals:
    void sizeChanged();

private:
    qreal m_size = 30;
};

} // namespace kbl
