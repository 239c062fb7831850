#pragma once

// The figures behind the hero amount and the storage bar, worked out apart from drawing.
//
// Amounts are shown as Format::bytesSplit gives them ("12.4 GB", "350 MB", "0 MB"), and every
// number is written and read back without the locale, so a comma decimal mark never shows up or
// turns an amount into 0.

#include "Formatting/Format.h"
#include "Theme/ThemeTypes.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <array>

class QQmlEngine;
class QJSEngine;

namespace kbl {

// The hero amount at a nominal size in a look.
struct HeroAmountLayout {
    Q_GADGET
    QML_VALUE_TYPE(heroAmountLayout)
    Q_PROPERTY(qreal size MEMBER size FINAL)
    Q_PROPERTY(QString number READ number FINAL)
    Q_PROPERTY(QString unit READ unit FINAL)
    Q_PROPERTY(QString text READ text FINAL)
    Q_PROPERTY(int decimals MEMBER decimals FINAL)
    Q_PROPERTY(double target MEMBER target FINAL)
    Q_PROPERTY(qreal spacing MEMBER spacing FINAL)
    Q_PROPERTY(qreal tracking MEMBER tracking FINAL)
    Q_PROPERTY(qreal unitSize MEMBER unitSize FINAL)
    Q_PROPERTY(kbl::ThemeWeightEnum::Weight unitWeight MEMBER unitWeight FINAL)
    Q_PROPERTY(qreal underlineWidth MEMBER underlineWidth FINAL)
    Q_PROPERTY(qreal underlineGap MEMBER underlineGap FINAL)

public:
    qreal size = 0;         // the number's size: the nominal size, × 0.94 in the minimal look
    Format::Split split;    // what is shown and spoken
    int decimals = 0;       // 1 when the split's number has a point
    double target = 0;      // the split's number as a value (0 if it does not read as one)
    qreal spacing = 0;      // between the number and the unit
    qreal tracking = 0;     // of the number
    qreal unitSize = 0;
    ThemeWeight unitWeight = ThemeWeight::Medium;
    qreal underlineWidth = 0; // max(60, (characters × 0.56 + 0.62) × size)
    qreal underlineGap = 0;   // above the underline

    QString number() const { return split.number; }
    QString unit() const { return split.unit; }
    QString text() const { return split.text(); }

    static HeroAmountLayout make(qint64 bytes, qreal nominalSize, ThemeKind kind);
};

// The storage bar: four segments (can free, other videos, everything else, free) in that order.
struct StorageBarLayout {
    Q_GADGET
    QML_VALUE_TYPE(storageBarLayout)
    Q_PROPERTY(double everythingElse READ everythingElseValue FINAL)
    Q_PROPERTY(QList<qreal> fractions READ fractionList FINAL)
    Q_PROPERTY(QList<int> ranks READ rankList FINAL)
    Q_PROPERTY(QList<qreal> delays READ delayList FINAL)
    Q_PROPERTY(QList<qreal> minimums READ minimumList FINAL)
    Q_PROPERTY(QList<double> amounts READ amountList FINAL)
    Q_PROPERTY(QString freeText READ freeText FINAL)
    Q_PROPERTY(QString otherText READ otherText FINAL)
    Q_PROPERTY(QString elseText READ elseText FINAL)

public:
    static constexpr int segmentCount = 4;
    static constexpr qreal gap = 3;
    static constexpr qreal minimumWidth = 6; // of a segment with anything in it

    std::array<qint64, segmentCount> amounts{};
    // Each amount's share of max(total, the four amounts together, 1): an overfull device still
    // fits the bar.
    std::array<qreal, segmentCount> fractions{};
    // 0 for the largest amount, 3 for the smallest; equal amounts keep their order.
    std::array<int, segmentCount> ranks{};

    using Widths = std::array<qreal, segmentCount>;

    static StorageBarLayout make(qint64 total, qint64 free, qint64 canFree, qint64 otherVideos);

    qint64 everythingElse() const { return amounts[2]; }
    // The width the three gaps leave of the bar's width.
    static qreal available(qreal barWidth);
    // The widths drawn for segments at these fractions of the available width, each at least its
    // minimum. What the minimums add is taken from the segments above theirs, in proportion to
    // their widths, so the row keeps the width the fractions give it. When the minimums alone
    // need more than that, every segment is at its minimum.
    static Widths fittedWidths(const Widths &fractions, const Widths &minimums, qreal barWidth);
    // Seconds a segment of this rank waits before its width follows a change.
    static qreal delay(int rank) { return 0.05 * rank; }
    // The least width of each segment: minimumWidth when its amount is above 0, else 0.
    Widths minimums() const;
    // The segments' widths in a bar of this width, once settled.
    Widths drawnWidths(qreal barWidth) const { return fittedWidths(fractions, minimums(), barWidth); }
    // fittedWidths for QML, with the fractions and minimums a segment shows while it springs.
    Q_INVOKABLE QList<qreal> widthsAt(const QList<qreal> &fractions, const QList<qreal> &minimums, qreal barWidth) const;

    QString freeText() const;  // "48 GB free"
    QString otherText() const; // the other videos' amount
    QString elseText() const;  // everything else's amount
    // "256 GB Computer. Other videos 2.1 GB, everything else 310 GB, 48 GB free."
    Q_INVOKABLE QString spokenLabel(const QString &deviceLabel) const;

    double everythingElseValue() const { return double(everythingElse()); }
    QList<qreal> fractionList() const { return {fractions.begin(), fractions.end()}; }
    QList<int> rankList() const { return {ranks.begin(), ranks.end()}; }
    QList<qreal> delayList() const;
    QList<qreal> minimumList() const;
    QList<double> amountList() const;
};

// The layouts for QML: Amounts.hero(bytes, size, funky), Amounts.storageBar(total, free, …).
class Amounts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE kbl::HeroAmountLayout hero(double bytes, qreal size, bool funky) const;
    Q_INVOKABLE kbl::StorageBarLayout storageBar(double total, double free, double canFree, double otherVideos) const;
};

} // namespace kbl
