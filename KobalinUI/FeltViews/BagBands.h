#pragma once

// Where the bands of the storage bag meet, from the disk's figures, and what the bag picture
// writes and says about them. Pure: no drawing.
//
// The sack's fillable part runs from y 50 to y 186 of the picture's 320 × 196 box: the free space
// at the top, then the can-free pocket (never thinner than 3 units), the other videos (never
// thinner than 2), and everything else below. A total of 0 or less counts as one byte. The levels
// are the drawn ones: none lies below 186, so no band comes out with a negative height even when
// the free space exceeds the total.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kbl {

struct BagFigures {
    qint64 totalBytes = 0;
    qint64 freeBytes = 0;
    qint64 canFreeBytes = 0;
    qint64 otherVideoBytes = 0;
};

class BagBands {
    Q_GADGET
    QML_VALUE_TYPE(bagBands)
    Q_PROPERTY(qreal freeLevel MEMBER freeLevel FINAL)
    Q_PROPERTY(qreal canFreeLevel MEMBER canFreeLevel FINAL)
    Q_PROPERTY(qreal otherLevel MEMBER otherLevel FINAL)
    Q_PROPERTY(qreal pouchScale MEMBER pouchScale FINAL)
public:
    static constexpr qreal top = 50;     // the top of the fillable part
    static constexpr qreal bottom = 186; // its bottom
    static constexpr qreal minimumPocket = 3;
    static constexpr qreal minimumOther = 2;
    static constexpr qreal otherBandGap = 2.2; // the lavender band starts this far below the pocket

    qreal freeLevel = top;    // bottom of the free space
    qreal canFreeLevel = top; // bottom of the can-free pocket
    qreal otherLevel = top;   // bottom of the other videos, top of everything else
    // The small pouch's size: 0.82 with nothing to free, growing to 1 as the can-free share of
    // the disk reaches 18 %. A negative can-free amount counts as none.
    qreal pouchScale = 0.82;

    static BagBands of(const BagFigures &figures);

    qreal pocketHeight() const { return canFreeLevel - freeLevel; }
    qreal pocketRadius() const; // half the pocket's height, at most 7
    qreal pocketMiddle() const { return (freeLevel + canFreeLevel) / 2; }

    // The texts written on the bag, and where: each is centred at x 102 and the given y.
    bool showsPocketLabel() const { return pocketHeight() >= 18; }
    qreal pocketLabelY() const { return pocketMiddle(); }
    bool showsOtherLabel(const BagFigures &figures) const;
    qreal otherLabelY() const { return (canFreeLevel + otherLevel) / 2 + 1; }
    bool showsElseLabel() const { return 182 - otherLevel >= 20; }
    qreal elseLabelY() const { return (otherLevel + 180) / 2; }

    static QString otherLabel(qint64 otherVideoBytes); // "Other videos 40.0 GB"
    // "Can free 10.0 GB. Other videos 40.0 GB. 150.0 GB free."
    static QString spokenLabel(const BagFigures &figures);

    friend bool operator==(const BagBands &, const BagBands &) = default;
};

// BagBands in QML: BagBands.of(total, free, canFree, other), BagBands.spokenLabel(…).
class BagBandsFunctions : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(BagBands)
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE kbl::BagBands of(qint64 totalBytes, qint64 freeBytes, qint64 canFreeBytes,
                                 qint64 otherVideoBytes) const
    {
        return BagBands::of({totalBytes, freeBytes, canFreeBytes, otherVideoBytes});
    }
    Q_INVOKABLE QString spokenLabel(qint64 totalBytes, qint64 freeBytes, qint64 canFreeBytes,
                                    qint64 otherVideoBytes) const
    {
        return BagBands::spokenLabel({totalBytes, freeBytes, canFreeBytes, otherVideoBytes});
    }
};

} // namespace kbl
