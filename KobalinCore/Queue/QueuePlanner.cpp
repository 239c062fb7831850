#include "Queue/QueuePlanner.h"

#include "Bitrate/BitratePlanner.h"

namespace kbl {

NextStep QueuePlanner::next(const QList<QueueItem> &items, const FreeSpace &freeSpace)
{
    bool anyWaiting = false;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].state != ItemState::waiting)
            continue;
        anyWaiting = true;
        if (freeSpace(items[i]) >= BitratePlanner::requiredFreeSpace(items[i].estBytes))
            return NextStep::convert(i);
    }
    if (!anyWaiting)
        return NextStep::finished();
    const auto done = std::count_if(items.cbegin(), items.cend(),
                                    [](const QueueItem &item) { return item.state == ItemState::done; });
    return done > 0 ? NextStep::needsClearing(done) : NextStep::noSpace();
}

} // namespace kbl
