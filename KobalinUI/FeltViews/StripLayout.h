#pragma once

// Where everything of the felt progress strip lies, for a batch and an offered width: every
// video owns k equal stitch slotCount (about 31 slotCount in all for small batches, one per video from
// 21 videos on), slot i has its left needle hole at x(i) = 10 + i × step and its right one a
// dash further. Pure arithmetic: the strip item, its cached layer and the tests share it.
//
// done is held between 0 and total for display; a gap counts only where it names a finished
// video. A strip narrower than minWidth has no room for its slotCount and draws nothing.

#include <QList>
#include <QPointF>
#include <QString>

#include <utility>

namespace kbl {

struct StripLayout {
    static constexpr qreal height = 44;
    static constexpr qreal minWidth = 20;
    static constexpr qreal holeY = 22;
    static constexpr qreal holeDiameter = 2.6;
    static constexpr qreal stitchThickness = 3.3; // the stitch's height and the length its round ends add

    enum class Slot { Open, Blanked, Sewn };

    StripLayout() = default;
    StripLayout(int total, int done, const QList<int> &gaps, qreal width);

    int total = 0;
    int done = 0;     // as shown: between 0 and total
    qreal width = 0;
    int perVideo = 31; // k
    int slotCount = 31;
    int doneSlots = 0;
    qreal step = 0;
    qreal dash = 2;

    bool isDrawable() const { return drawable; }
    qreal x(int slot) const { return 10 + slot * step; }
    Slot slot(int i) const;
    // The opacity of slot i's two holes: 0.42 still to sew, 0.55 left out, 0 sewn.
    qreal holeOpacity(int i) const;
    bool isBlanked(int i) const;
    // The top-left corner of slot i's stitch and its length (the dash).
    QPointF stitchOrigin(int i) const { return {x(i) - stitchThickness / 2, holeY - stitchThickness / 2}; }

    // The sewing point: the left hole of the first unsewn slot, for a (possibly fractional) count
    // of sewn slotCount.
    qreal sewingX(qreal sewnSlots) const { return 10 + sewnSlots * step; }
    // The knot's centre, at the strip's right end.
    QPointF knotCentre() const { return {slotCount * step + 10, holeY}; }
    // True when there is an unsewn slot for the needle to stand at.
    bool hasSewingPoint() const { return doneSlots < slotCount; }

    // The slotCount whose drawing (holes, stitch and its shadow) may touch [left, right]: from first
    // to last, both included; first > last when none does.
    std::pair<int, int> slotsTouching(qreal left, qreal right) const;
    // How far a slot's drawing reaches left of x(i) and right of x(i) + dash.
    static constexpr qreal slotReach = 2.5;

    QList<int> blankedVideos; // sorted finished videos whose stitches are left out

private:
    bool drawable = false;
};

// What screen readers hear of a batch's progress, in both looks: "3 of 7 done", done held between
// 0 and total.
QString progressLabel(int total, int done);

} // namespace kbl
