#pragma once

// The thread the felt pictures sew with: a path stroked in the stitch style (round caps and
// joins, a dash and a gap), trimmed to a progress from its start, over a faint shadow 0.8 below.
//
//   Thread { anchors.fill: parent; path: "M0 120 H210"; viewBox: Qt.rect(0, 0, 320, 196)
//            color: theme.felt.threadCream; lineWidth: 2; dash: 6; gap: 4.5; progress: 1 }
//
// The path is stretched from its view box onto the item. Pictures that compute a thread from
// numbers hand ThreadPainter a QPainterPath and never write the numbers into path data.

#include "Paint/PaintedItem.h"
#include "Paint/Pictures.h"
#include "SVGPath/SVGPath.h"
#include "Theme/Palette.h"

#include <QColor>
#include <QPainterPath>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QPainter;

namespace kbl {

struct ThreadStyle {
    QColor color;
    qreal width = 2;
    qreal dash = 6;
    qreal gap = 4.5;
};

namespace ThreadPainter {
// Felt.shadow at 0.35, blurred by 0.2, 0.8 down.
Paint::Shadow shadow(Appearance appearance);
// path in the painter's coordinates, drawn from 0 to progress of its length (clamped to 0…1).
void paint(QPainter &painter, const QPainterPath &path, const ThreadStyle &style, qreal progress,
           Appearance appearance);
// How far a thread's drawing reaches outside its path's bounds.
QMarginsF reach(qreal width);
} // namespace ThreadPainter

class ThreadItem : public kbl::PaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(Thread)
    Q_PROPERTY(QString path READ pathData WRITE setPathData NOTIFY pathDataChanged FINAL)
    Q_PROPERTY(QRectF viewBox READ viewBox WRITE setViewBox NOTIFY viewBoxChanged FINAL)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged FINAL)
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged FINAL)
    Q_PROPERTY(qreal dash READ dash WRITE setDash NOTIFY dashChanged FINAL)
    Q_PROPERTY(qreal gap READ gap WRITE setGap NOTIFY gapChanged FINAL)
    Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY progressChanged FINAL)
public:
    explicit ThreadItem(QQuickItem *parent = nullptr);

    QString pathData() const { return m_data; }
    void setPathData(const QString &data);
    QRectF viewBox() const { return m_box; }
    void setViewBox(const QRectF &box);
    // A path in view-box units, in place of path data.
    void setPath(const QPainterPath &path, const QRectF &box);
    QColor color() const { return m_style.color; }
    void setColor(const QColor &color);
    qreal lineWidth() const { return m_style.width; }
    void setLineWidth(qreal width);
    qreal dash() const { return m_style.dash; }
    void setDash(qreal dash);
    qreal gap() const { return m_style.gap; }
    void setGap(qreal gap);
    qreal progress() const { return m_progress; }
    void setProgress(qreal progress);

    void paint(QPainter &painter) override;

signals:
    void pathDataChanged();
    void viewBoxChanged();
    void colorChanged();
    void lineWidthChanged();
    void dashChanged();
    void gapChanged();
    void progressChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void placeOverflow();

    QString m_data;
    QPainterPath m_path; // in view-box units
    QRectF m_box;
    ThreadStyle m_style{Qt::black};
    qreal m_progress = 1;
};

} // namespace kbl
