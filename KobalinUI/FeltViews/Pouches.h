#pragma once

// The pieces of the three felt pouches (FillingPouch.qml, TiedPouch.qml and PermissionPouch.qml
// stack and animate them). Each piece draws its part of the pouch's box stretched onto the item:
// the filling pouch's box is 104 × 104, the tied and permission pouches share one of 96 × 110.
// The pouches move, scale and fade their pieces as items; only the drawstring (spread), the
// bow's tails (tails) and the label (text) are drawn anew when they change.
//
//   PouchPiece { width: 96; height: 110; part: PouchPart.Body }
//   PouchPiece { width: 96; height: 110; part: PouchPart.LooseDrawstring; spread: 1 - tie }

#include "Paint/PaintedItem.h"
#include "Theme/Palette.h"

#include <QObject>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QPainter;

namespace kbl {

namespace PouchPartEnum {
Q_NAMESPACE
QML_NAMED_ELEMENT(PouchPart)
enum class Part {
    // The filling pouch (104 × 104).
    FillingBody,   // rose felt
    FillingFill,   // the body's whole inside in the darker rose; the pouch shows the filled part
    FillingTop,    // the cream neck
    FillingSewing, // the inner stitch and the drawstring
    // The tied and permission pouches (96 × 110).
    Body,            // rose felt
    Top,             // the gathered neck, rose felt
    Stitch,          // the inner stitch
    LooseDrawstring, // cinched at spread 0, loose (not yet tied) at 1
    OpenDrawstring,  // cinched at spread 0, open at 1
    Bow,             // loops, tails sewn to `tails`, knot
    Label,           // `text`, 15 points up to four characters, else 13
    PlayPatch,       // the cream play triangle
};
Q_ENUM_NS(Part)
} // namespace PouchPartEnum
using PouchPart = PouchPartEnum::Part;

struct PouchPieceState {
    qreal spread = 0;
    qreal tails = 1;
    QString text;
};

inline constexpr QRectF fillingPouchBox{0, 0, 104, 104};
inline constexpr QRectF pouchBox{0, 0, 96, 110};
QRectF boxOf(PouchPart part);

// The part in its box's units.
void paintPouchPart(QPainter &painter, PouchPart part, const PouchPieceState &state, Appearance appearance);

// The label's size in points: 15 for at most four user-perceived characters, else 13.
int tiedLabelSize(const QString &label);

class PouchPieceItem : public kbl::PaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(PouchPiece)
    Q_PROPERTY(kbl::PouchPartEnum::Part part READ part WRITE setPart NOTIFY partChanged FINAL)
    Q_PROPERTY(qreal spread READ spread WRITE setSpread NOTIFY spreadChanged FINAL)
    Q_PROPERTY(qreal tails READ tails WRITE setTails NOTIFY tailsChanged FINAL)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged FINAL)
public:
    explicit PouchPieceItem(QQuickItem *parent = nullptr);

    PouchPart part() const { return m_part; }
    void setPart(PouchPart part);
    qreal spread() const { return m_state.spread; }
    void setSpread(qreal spread);
    qreal tails() const { return m_state.tails; }
    void setTails(qreal tails);
    QString text() const { return m_state.text; }
    void setText(const QString &text);

    void paint(QPainter &painter) override;

signals:
    void partChanged();
    void spreadChanged();
    void tailsChanged();
    void textChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void placeOverflow();

    PouchPart m_part = PouchPart::Body;
    PouchPieceState m_state;
};

} // namespace kbl
