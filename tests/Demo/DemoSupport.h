#pragma once

// Running demonstration tasks to their end in virtual time.

#include "../Engine/EngineHarness.h"

#include <optional>

namespace kbl::testing {

// Starts `task`, lets `seconds` of virtual time pass and answers its result, or none when it
// had not ended by then. Either way the task has ended on return, so it outlives nothing.
template <class T>
std::optional<T> runFor(VirtualClock &clock, QCoro::Task<T> task, double seconds)
{
    std::optional<T> out;
    collect(std::move(task), out);
    clock.advance(seconds);
    if (out)
        return out;
    clock.advanceUntil([&] { return out.has_value(); }, 3600, 1);
    return std::nullopt;
}

inline QStringList paths(const QList<VideoItem> &items)
{
    QStringList out;
    for (const VideoItem &item : items)
        out.append(item.id());
    return out;
}

} // namespace kbl::testing
