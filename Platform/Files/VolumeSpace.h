#pragma once

// The capacities of the volume that holds a path, through QStorageInfo.

#include <QString>
#include <chrono>
#include <optional>

namespace kbl::files {

struct VolumeCapacities {
    // Space the system could free up for a write the user asked for. Linux has no such figure:
    // always missing.
    std::optional<qint64> importantUsage;
    std::optional<qint64> available; // plainly free for this user
    std::optional<qint64> total;

    bool operator==(const VolumeCapacities &) const = default;
};

// How long an answer is reused: the engine asks for every waiting item on each pass, and a dead
// network mount can block each query.
inline constexpr std::chrono::milliseconds volumeCacheLifetime{1000};

// The volume of `path` itself (no walking up); nothing when there is nothing at the path or the
// volume cannot be queried. Any thread.
std::optional<VolumeCapacities> volumeCapacities(const QString &path);

// Forgets every cached answer.
void clearVolumeCache();

// The device number of the volume that holds `path` itself (links followed); nothing when there
// is nothing at the path: the major number in the high 32 bits and the minor in the low, as a
// file's own status gives its device. Two paths on one volume answer the same number. Any thread.
std::optional<quint64> volumeDevice(const QString &path);

} // namespace kbl::files
