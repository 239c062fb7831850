#pragma once

// The widths of the minimal look's batch bar: a pill of the converted videos, a pill of the
// kept ones and the rest still to do, 3 apart, each pill 3 short of its share of the width and
// at least 13 wide. done and kept are held between 0 and total for display, and the pills never
// reach past the width: where the minimum widths would, the larger pill gives way, and a bar
// too narrow for the pills it has draws nothing. The rest is hidden once every video is done,
// but shows across the whole bar for a batch of none.
//
// In QML: BatchBars.layout(total, done, kept, width).convertedWidth, BatchBars.thinFill(p, w).

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace kbl {

class BatchBarLayout {
    Q_GADGET
    QML_VALUE_TYPE(batchBarLayout)
    Q_PROPERTY(bool drawable MEMBER drawable FINAL)
    Q_PROPERTY(bool hasConverted MEMBER hasConverted FINAL)
    Q_PROPERTY(bool hasKept MEMBER hasKept FINAL)
    Q_PROPERTY(qreal convertedWidth MEMBER convertedWidth FINAL)
    Q_PROPERTY(qreal keptWidth MEMBER keptWidth FINAL)
    Q_PROPERTY(qreal restWidth MEMBER restWidth FINAL)
    Q_PROPERTY(qreal restOpacity MEMBER restOpacity FINAL)
public:
    static constexpr qreal height = 26;
    static constexpr qreal spacing = 3;
    static constexpr qreal minPill = 13;

    static BatchBarLayout of(int total, int done, int kept, qreal width);

    bool drawable = false;
    bool hasConverted = false;
    bool hasKept = false;
    qreal convertedWidth = 0;
    qreal keptWidth = 0;
    qreal restWidth = 0;
    qreal restOpacity = 1;

    friend bool operator==(const BatchBarLayout &, const BatchBarLayout &) = default;
};

namespace ThinBar {
inline constexpr qreal height = 8;
// The fill's width: w × progress held to 0…1 (not a number counts as 0), at least 8; 0 when
// the bar is narrower than its 8-point dot.
qreal fillWidth(qreal progress, qreal width);
} // namespace ThinBar

class BatchBarLayouts : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(BatchBars)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE kbl::BatchBarLayout layout(int total, int done, int kept, qreal width) const
    {
        return BatchBarLayout::of(total, done, kept, width);
    }
    Q_INVOKABLE qreal thinFill(qreal progress, qreal width) const { return ThinBar::fillWidth(progress, width); }
    // The spoken label: "3 of 12 done".
    Q_INVOKABLE QString label(int total, int done) const;
};

} // namespace kbl
