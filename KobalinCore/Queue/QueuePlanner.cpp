/*
 * Scans the queue in order and picks the first waiting item that fits, or else works out why
 * nothing can run. It holds no state and changes no item; free space and volumes come from the
 * caller's functions.
 */
#include "Queue/QueuePlanner.h"

#include "Bitrate/BitratePlanner.h"

namespace kbl {

NextStep QueuePlanner::next(const QList<QueueItem> &items, const FreeSpace &freeSpace, const VolumeOf &neededOn,
                           const VolumeOf &freedOn)
{
    bool anyWaiting = false;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].state != ItemState::waiting)
            continue;
        // Set before the space test, so waiting items that do not fit are not mistaken for a
        // finished queue.
        anyWaiting = true;
        if (freeSpace(items[i]) >= BitratePlanner::requiredFreeSpace(items[i].estBytes))
            return NextStep::convert(i);
    }
    if (!anyWaiting)
        return NextStep::finished();

    const auto isDone = [](const QueueItem &item) { return item.state == ItemState::done; };
    const auto done = std::count_if(items.cbegin(), items.cend(), isDone);
    // Without a done item there is nothing to clear, so the volume functions are not called.
    if (done == 0)
        return NextStep::noSpace();
    // Nothing fits: clearing helps only where it frees space on a volume a waiting item needs.
    QSet<VolumeID> needing;
    for (const QueueItem &item : items)
        if (item.state == ItemState::waiting)
            if (const auto volume = neededOn(item))
                needing.insert(*volume);
    if (!needing.isEmpty())
        for (const QueueItem &item : items)
            if (isDone(item))
                if (const auto volume = freedOn(item); volume && needing.contains(*volume))
                    return NextStep::needsClearing(done);
    return NextStep::noSpace();
}

} // namespace kbl
