#pragma once

// What the pick list shows and which videos are picked: the picked keys (SourceRef.key), the origin
// filter, the order, and the cascade that follows a select-all. The lists themselves come from the
// found videos worth converting, handed in. Every field notifies only when its value changes.
// Main thread only.

#include "AppModel/AppModelTypes.h"
#include "AppModel/Estimates.h"
#include "Engine/EngineClock.h"
#include "Models/VideoRecords.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <optional>

namespace kbl {

class PickState final : public QObject {
    Q_OBJECT

public:
    static constexpr double cascadeSeconds = 0.9;

    // `clock` times the cascade.
    explicit PickState(EngineClock *clock, QObject *parent = nullptr);

    const QSet<QString> &selection() const { return m_selection; }
    void setSelection(QSet<QString> selection);
    bool cascading() const { return m_cascading; }
    const std::optional<VideoOrigin> &filter() const { return m_filter; }
    void setFilter(std::optional<VideoOrigin> filter);
    SortOrder sort() const { return m_sort; }
    void setSort(SortOrder sort);

    // `items` in the order, savings at the estimator's defaults; ties keep their order.
    QList<VideoItem> sorted(QList<VideoItem> items, const Estimator &estimator) const;
    // The videos of `worth` the filter lets through, in the order.
    QList<VideoItem> visible(const QList<VideoItem> &worth, const Estimator &estimator) const;
    // The picked videos of `worth`, in the order, whatever the filter.
    QList<VideoItem> selected(const QList<VideoItem> &worth, const Estimator &estimator) const;
    // Whether there are visible videos and all of them are picked.
    bool allSelected(const QList<VideoItem> &visible) const;
    // The list's title for `count` visible videos: "3 videos", or the filter's header.
    QString title(qsizetype count) const;
    // The origins among `worth` that the filter offers, in the filter's order.
    static QList<VideoOrigin> originsPresent(const QList<VideoItem> &worth);

    // One change each.
    void toggle(const QString &key);
    void setRun(const QStringList &keys, bool picked);
    // Picks every one of `visible`, or unpicks them all when they all are picked; cascading from
    // now until cascadeSeconds after the first of the select-alls that overlap.
    void toggleAll(const QList<VideoItem> &visible);

Q_SIGNALS:
    void selectionChanged();
    void cascadingChanged();
    void filterChanged();
    void sortChanged();

private:
    void setCascading(bool cascading);
    QCoro::Task<> resetCascadeLater();

    EngineClock *const m_clock;
    QSet<QString> m_selection;
    bool m_cascading = false;
    std::optional<VideoOrigin> m_filter;
    SortOrder m_sort;
};

} // namespace kbl
