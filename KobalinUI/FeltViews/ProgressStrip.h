#pragma once

// The felt progress strip of a batch: butter felt with a cream stitch inside, a run of stitch
// slots per video, each finished video's slots sewn with short thread stitches, the slots still
// to come showing their empty needle holes; the thread running to the needle at the sewing
// point, or a knot at the end of a finished batch.
//
// The holes and the settled stitches are one cached layer (StripCloth) that a change redraws
// only where slots changed, so a batch of thousands of videos costs the same per finished video
// as a batch of ten. Only stitches that come or go are drawn apart, growing from their left
// end as they fade in (or shrinking as they fade out), and the sewing point moves with them.
//
// StripSewing is the strip without its needle; ProgressStrip (QML) adds the bobbing needle at
// needleX and speaks the strip's label:
//
//   ProgressStrip { width: 420; total: 7; done: 3; gaps: [1]; showNeedle: true; running: true }

#include "FeltViews/Motion.h"
#include "FeltViews/StripLayout.h"
#include "Paint/PaintedItem.h"
#include "Theme/Palette.h"

#include <QImage>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <map>

class QPainter;

namespace kbl {

namespace Paint {
class FrameTicker;
}

// One stitch: a thread capsule `length` + 3.3 long and 3.3 high with its top-left corner at
// origin, over its soft shadow; grown to `grown` (0…1) about its left end and at that opacity.
void paintStitchDash(QPainter &painter, QPointF origin, qreal length, Appearance appearance, qreal grown = 1);

// The holes and settled stitches of a strip, drawn once into an image and then redrawn only
// where a slot's look changed. Slots in `apart` are drawn without their stitch (their stitch is
// on its way in or out and drawn by the caller).
class StripCloth {
public:
    // Brings the image up to date for the layout at the device scale; true when it changed.
    bool update(const StripLayout &layout, const QList<int> &apart, Appearance appearance, qreal scale);
    // The layer: the strip's width × 44, device pixel ratio set; null when not drawable.
    const QImage &image() const { return m_image; }
    // How many slots the last update drew (all of them after a full redraw).
    int slotsDrawn() const { return m_slotsDrawn; }
    void clear() { m_image = {}; }

private:
    void redraw(int first, int last);
    bool isSewn(const StripLayout &layout, const QList<int> &apart, int slot) const;

    StripLayout m_layout;
    QList<int> m_apart; // sorted
    Appearance m_appearance = Appearance::Light;
    qreal m_scale = 0;
    QImage m_image;
    int m_slotsDrawn = 0;
};

class StripSewingItem : public kbl::PaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(StripSewing)
    Q_PROPERTY(int total READ total WRITE setTotal NOTIFY totalChanged FINAL)
    Q_PROPERTY(int done READ done WRITE setDone NOTIFY doneChanged FINAL)
    Q_PROPERTY(QList<int> gaps READ gaps WRITE setGaps NOTIFY gapsChanged FINAL)
    Q_PROPERTY(bool showNeedle READ showNeedle WRITE setShowNeedle NOTIFY showNeedleChanged FINAL)
    Q_PROPERTY(bool finished READ finished WRITE setFinished NOTIFY finishedChanged FINAL)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged FINAL)
    // Where the needle's frame has its top-left corner, and whether it is shown.
    Q_PROPERTY(qreal needleX READ needleX NOTIFY needleChanged FINAL)
    Q_PROPERTY(bool needleShown READ needleShown NOTIFY needleChanged FINAL)
    // True while stitches come or go or the sewing point moves.
    Q_PROPERTY(bool moving READ isMoving NOTIFY movingChanged FINAL)
    // What screen readers hear: "3 of 7 done".
    Q_PROPERTY(QString label READ label NOTIFY labelChanged FINAL)
public:
    static constexpr qreal needleY = 4;

    explicit StripSewingItem(QQuickItem *parent = nullptr);
    ~StripSewingItem() override;

    int total() const { return m_total; }
    void setTotal(int total);
    int done() const { return m_done; }
    void setDone(int done);
    QList<int> gaps() const { return m_gaps; }
    void setGaps(const QList<int> &gaps);
    bool showNeedle() const { return m_showNeedle; }
    void setShowNeedle(bool show);
    bool finished() const { return m_finished; }
    void setFinished(bool finished);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);

    qreal needleX() const;
    bool needleShown() const;
    bool isMoving() const;
    QString label() const { return progressLabel(m_total, m_done); }

    StripLayout layout() const { return m_layout; }
    const StripCloth &cloth() const { return m_cloth; }
    // The stitches drawn apart from the cloth, by slot: how far each has grown (0…1).
    std::map<int, qreal> stitchesApart() const;

    void paint(QPainter &painter) override;

signals:
    void totalChanged();
    void doneChanged();
    void gapsChanged();
    void showNeedleChanged();
    void finishedChanged();
    void reduceMotionChanged();
    void needleChanged();
    void movingChanged();
    void labelChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    struct Change {
        qreal from = 0;
        qreal to = 1;
        qreal start = 0; // seconds on the ticker
        qreal value(qreal now, const MotionAnimation &motion) const;
    };

    void relayout(bool animate);
    void tick();
    qreal now() const;
    MotionAnimation motion() const; // of a change of done or gaps

    int m_total = 0;
    int m_done = 0;
    QList<int> m_gaps;
    bool m_showNeedle = false;
    bool m_finished = false;
    bool m_reduceMotion = false;
    bool m_ready = false;

    StripLayout m_layout;
    StripCloth m_cloth;
    std::map<int, Change> m_apart; // growing (to 1) or shrinking (to 0) stitches by slot
    Change m_sewing;               // the sewing point, in slots
    bool m_sewingMoves = false;
    Paint::FrameTicker *m_ticker;
};

} // namespace kbl
