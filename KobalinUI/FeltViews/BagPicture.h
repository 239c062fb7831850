#pragma once

// The layers of the storage bag picture (BagPicture.qml puts them together and animates them):
// the sack with its bands, the coral thread from the pocket to the small pouch, and the small
// pouch. Each draws in the picture's 320 × 196 box stretched onto the item, so the picture moves
// its layers (the sack breathing, the pouch lifting and growing) without drawing them again.
//
//   BagSack { width: 320; height: 196; freeLevel: 90; canFreeLevel: 118; otherLevel: 140; otherVideoBytes: 4e10 }
//   BagThread { width: 320; height: 196; pocketMiddle: 104; progress: 1 }
//   BagPouch { width: 320; height: 196 }

#include "FeltViews/BagBands.h"
#include "FeltViews/Thread.h"
#include "Paint/PaintedItem.h"
#include "Theme/Fonts.h"
#include "Theme/Palette.h"

#include <QPainterPath>
#include <QPointF>

#include <functional>
#include <QtQml/qqmlregistration.h>

class QPainter;

namespace kbl {

// The view box of the bag picture.
inline constexpr QRectF bagBox{0, 0, 320, 196};

// text in font with the centre of its line box at centre.
void paintCentredText(QPainter &painter, QPointF centre, const QString &text, const ThemeFont &font,
                      const QColor &color);

// A line with the given caps over miter joins: drawstrings, bow tails, pleats.
void strokeOpen(QPainter &painter, const QPainterPath &path, const QColor &color, qreal width,
                Qt::PenCapStyle cap = Qt::RoundCap);

// The sack, its bands and texts, in box units. otherVideoBytes decides the lavender band and
// names its amount.
void paintBagSack(QPainter &painter, const BagBands &bands, qint64 otherVideoBytes, Appearance appearance);
// The coral thread from the middle of the pocket's right edge (x 178) to the small pouch.
QPainterPath bagThreadPath(qreal pocketMiddle);
void paintBagPouch(QPainter &painter, Appearance appearance);

// How far the felt pieces of a picture drawn from box onto an item of the given size reach
// outside it, in item points.
QMarginsF pictureReach(QSizeF size, const QRectF &box);
// Runs draw with the painter mapping box onto an item of the given size.
void paintInBox(QPainter &painter, QSizeF size, const QRectF &box, const std::function<void()> &draw);

class BagSackItem : public kbl::PaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(BagSack)
    Q_PROPERTY(qreal freeLevel READ freeLevel WRITE setFreeLevel NOTIFY freeLevelChanged FINAL)
    Q_PROPERTY(qreal canFreeLevel READ canFreeLevel WRITE setCanFreeLevel NOTIFY canFreeLevelChanged FINAL)
    Q_PROPERTY(qreal otherLevel READ otherLevel WRITE setOtherLevel NOTIFY otherLevelChanged FINAL)
    Q_PROPERTY(qint64 otherVideoBytes READ otherVideoBytes WRITE setOtherVideoBytes NOTIFY otherVideoBytesChanged FINAL)
public:
    explicit BagSackItem(QQuickItem *parent = nullptr);

    qreal freeLevel() const { return m_bands.freeLevel; }
    void setFreeLevel(qreal level);
    qreal canFreeLevel() const { return m_bands.canFreeLevel; }
    void setCanFreeLevel(qreal level);
    qreal otherLevel() const { return m_bands.otherLevel; }
    void setOtherLevel(qreal level);
    qint64 otherVideoBytes() const { return m_otherVideoBytes; }
    void setOtherVideoBytes(qint64 bytes);

    void paint(QPainter &painter) override;

signals:
    void freeLevelChanged();
    void canFreeLevelChanged();
    void otherLevelChanged();
    void otherVideoBytesChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    BagBands m_bands;
    qint64 m_otherVideoBytes = 0;
};

class BagThreadItem : public kbl::ThreadItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(BagThread)
    Q_PROPERTY(qreal pocketMiddle READ pocketMiddle WRITE setPocketMiddle NOTIFY pocketMiddleChanged FINAL)
public:
    explicit BagThreadItem(QQuickItem *parent = nullptr);

    qreal pocketMiddle() const { return m_pocketMiddle; }
    void setPocketMiddle(qreal middle);

signals:
    void pocketMiddleChanged();

private:
    qreal m_pocketMiddle = BagBands::top;
};

class BagPouchItem : public kbl::PaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(BagPouch)
public:
    explicit BagPouchItem(QQuickItem *parent = nullptr);

    void paint(QPainter &painter) override;

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
};

} // namespace kbl
