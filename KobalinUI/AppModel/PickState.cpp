/*
 * Orders and filters the videos it is handed and keeps the set of picked keys. The list methods
 * work on copies and change no state; toggle, setRun and toggleAll build a new selection aside and
 * store it through setSelection, so a change of many videos notifies once. toggleAll also turns
 * the cascade on and starts a timed coroutine that turns it off.
 */
#include "AppModel/PickState.h"

#include "AppModel/Assign.h"
#include "AppModel/StableSort.h"

#include <QPointer>
#include <cmath>

namespace kbl {

namespace {

// Savings this close count as equal in the biggest-saving order.
constexpr double savingTolerance = 0.0005;

} // namespace

PickState::PickState(EngineClock *clock, QObject *parent) : QObject(parent), m_clock(clock) {}

void PickState::setSelection(QSet<QString> selection)
{
    assign(this, m_selection, std::move(selection), &PickState::selectionChanged);
}

void PickState::setCascading(bool cascading) { assign(this, m_cascading, cascading, &PickState::cascadingChanged); }

void PickState::setFilter(std::optional<VideoOrigin> filter) { assign(this, m_filter, filter, &PickState::filterChanged); }

void PickState::setSort(SortOrder sort) { assign(this, m_sort, sort, &PickState::sortChanged); }

QList<VideoItem> PickState::sorted(QList<VideoItem> items, const Estimator &estimator) const
{
    switch (m_sort.value()) {
    case SortOrder::BiggestSaving: {
        // Savings once per video rather than per comparison; the answers are the same.
        QList<std::pair<double, VideoItem>> keyed;
        keyed.reserve(items.size());
        for (VideoItem &item : items) {
            // Must be read before the next line moves the record away.
            const double s = estimator.saving(item);
            keyed.append({s, std::move(item)});
        }
        stableSort(keyed, [](const auto &a, const auto &b) {
            // The tolerance makes this order intransitive: savings of 0.5000, 0.5004 and 0.5008
            // tie as neighbours, yet the first and last differ by 0.0008 and do not. That breaks
            // the contract of std::sort, hence stableSort.
            if (std::abs(a.first - b.first) > savingTolerance)
                return a.first > b.first;
            return a.second.facts.fileBytes > b.second.facts.fileBytes;
        });
        items.clear();
        for (auto &pair : keyed)
            items.append(std::move(pair.second));
        return items;
    }
    case SortOrder::BiggestFile:
        stableSort(items, [](const VideoItem &a, const VideoItem &b) { return a.facts.fileBytes > b.facts.fileBytes; });
        return items;
    case SortOrder::Oldest:
        // A missing date counts as the distant future.
        stableSort(items, [](const VideoItem &a, const VideoItem &b) {
            // Also covers two missing dates: neither comes before the other, so they keep their
            // order.
            if (!a.date)
                return false;
            if (!b.date)
                return true;
            return *a.date < *b.date;
        });
        return items;
    }
    return items;
}

QList<VideoItem> PickState::visible(const QList<VideoItem> &worth, const Estimator &estimator) const
{
    QList<VideoItem> items = worth;
    if (m_filter)
        items.removeIf([this](const VideoItem &item) { return item.origin != *m_filter; });
    // Filtered first, so only the remaining videos are sorted.
    return sorted(std::move(items), estimator);
}

QList<VideoItem> PickState::selected(const QList<VideoItem> &worth, const Estimator &estimator) const
{
    // Leaves m_filter out on purpose of the lookup: a picked video still counts while the filter
    // hides it. Keys that match nothing in worth are ignored.
    QList<VideoItem> items = sorted(worth, estimator);
    items.removeIf([this](const VideoItem &item) { return !m_selection.contains(item.ref.key()); });
    return items;
}

bool PickState::allSelected(const QList<VideoItem> &visible) const
{
    // The empty check is needed because all_of answers true for an empty range.
    return !visible.isEmpty() && std::all_of(visible.cbegin(), visible.cend(), [this](const VideoItem &item) {
        return m_selection.contains(item.ref.key());
    });
}

QString PickState::title(qsizetype count) const
{
    if (m_filter)
        return m_filter->header(count);
    // Only 1 is singular: 0 gives "0 videos", 1 gives "1 video".
    return QString::number(count) + QStringLiteral(" video") + (count == 1 ? QString() : QStringLiteral("s"));
}

QList<VideoOrigin> PickState::originsPresent(const QList<VideoItem> &worth)
{
    QSet<int> present;
    for (const VideoItem &item : worth)
        present.insert(item.origin.index());
    QList<VideoOrigin> out;
    // This list fixes both the order and the choice; an origin outside it is not offered even when
    // videos have it.
    for (VideoOrigin::Value origin :
         {VideoOrigin::camera, VideoOrigin::whatsapp, VideoOrigin::screenRecording, VideoOrigin::downloads})
        if (present.contains(int(origin)))
            out.append(origin);
    return out;
}

void PickState::toggle(const QString &key)
{
    QSet<QString> selection = m_selection;
    // remove() answers false when the key was absent, which is the case where it has to be added.
    if (!selection.remove(key))
        selection.insert(key);
    setSelection(std::move(selection));
}

void PickState::setRun(const QStringList &keys, bool picked)
{
    QSet<QString> selection = m_selection;
    for (const QString &key : keys) {
        if (picked)
            selection.insert(key);
        else
            selection.remove(key);
    }
    setSelection(std::move(selection));
}

void PickState::toggleAll(const QList<VideoItem> &visible)
{
    // Set before the selection changes, so handlers of selectionChanged already see the cascade
    // on. With no visible videos it still runs, though the selection stays the same.
    setCascading(true);
    QSet<QString> selection = m_selection;
    // Decided once before the loop. If 2 of 3 are picked, all 3 end up picked; a second call then
    // unpicks them. Picked videos outside the visible list are untouched.
    const bool deselect = allSelected(visible);
    for (const VideoItem &item : visible) {
        if (deselect)
            selection.remove(item.ref.key());
        else
            selection.insert(item.ref.key());
    }
    setSelection(std::move(selection));
    resetCascadeLater(); // earlier resets are not cancelled
}

QCoro::Task<> PickState::resetCascadeLater()
{
    // The object may be destroyed during the sleep, so after it only this guarded pointer may be
    // used, not the members directly.
    QPointer<PickState> self(this);
    // Each call has a token of its own, so select-alls at 0 and 0.5 seconds sleep independently
    // and the first wakes at 0.9.
    auto token = TaskToken::make();
    co_await TaskToken::sleep(token, *m_clock, cascadeSeconds);
    if (self)
        self->setCascading(false);
}

} // namespace kbl
