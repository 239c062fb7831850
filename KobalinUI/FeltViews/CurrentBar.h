#pragma once

// The thin felt bar of the video being converted: butter felt 14 high, sewn with thread from
// the left up to the progress point, a row of faint dots still to sew beyond it.
//
//   CurrentBar { width: 300; progress: 0.4 }     // 16 high
//
// progress is held between 0 and 1 (not a number counts as 0) and a change moves the thread
// linearly over 0.3 s. Narrower than 12 points the bar draws nothing. Decorative: hidden from
// accessibility (the screen says the progress in its text).

#include "Paint/PaintedItem.h"
#include "Theme/Palette.h"

#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

class QPainter;

namespace kbl {

namespace CurrentBarShape {
inline constexpr qreal height = 16;
inline constexpr qreal minWidth = 12;
// The thread's end for a progress, held between 0 and 1.
qreal threadEnd(qreal width, qreal progress);
} // namespace CurrentBarShape

void paintCurrentBar(QPainter &painter, qreal width, qreal progress, Appearance appearance);

class CurrentBarItem : public kbl::PaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(CurrentBar)
    Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY progressChanged FINAL)
    // The progress drawn at this moment, on its way to progress.
    Q_PROPERTY(qreal shownProgress READ shownProgress NOTIFY shownProgressChanged FINAL)
public:
    explicit CurrentBarItem(QQuickItem *parent = nullptr);

    qreal progress() const { return m_progress; }
    void setProgress(qreal progress);
    qreal shownProgress() const { return m_shown; }

    void paint(QPainter &painter) override;

signals:
    void progressChanged();
    void shownProgressChanged();

protected:
    void componentComplete() override;

private:
    void show(qreal progress);

    qreal m_progress = 0;
    qreal m_shown = 0;
    bool m_ready = false;
    QVariantAnimation m_move;
};

} // namespace kbl
