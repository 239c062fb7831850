/*
 * Answers capacity questions from a cache keyed by path, asking QStorageInfo when an entry is
 * missing or too old. One mutex guards the cache and is never held during a query, so two threads
 * may ask about the same path at once and the later answer stays. Device numbers bypass the cache.
 */
#include "Files/VolumeSpace.h"

#include <QFile>
#include <QHash>
#include <QStorageInfo>
#include <mutex>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace kbl::files {

namespace {

using Clock = std::chrono::steady_clock;

// A failed query is cached too, as empty capacities, so a dead volume is not asked again at once.
struct Cached {
    Clock::time_point at;
    std::optional<VolumeCapacities> capacities;
};

// Kept small: old answers are dropped once this many paths have been asked about.
constexpr qsizetype cacheLimit = 256;

std::mutex cacheMutex;
QHash<QString, Cached> cache;

// QStorageInfo gives a negative size when it does not know.
std::optional<qint64> known(qint64 bytes) { return bytes >= 0 ? std::optional<qint64>(bytes) : std::nullopt; }

std::optional<VolumeCapacities> query(const QString &path)
{
    const QStorageInfo storage(path);
    if (!storage.isValid() || !storage.isReady())
        return std::nullopt;
    return VolumeCapacities{std::nullopt, known(storage.bytesAvailable()), known(storage.bytesTotal())};
}

} // namespace

std::optional<VolumeCapacities> volumeCapacities(const QString &path)
{
    {
        std::lock_guard lock(cacheMutex);
        const auto found = cache.constFind(path);
        if (found != cache.cend() && Clock::now() - found->at < volumeCacheLifetime)
            return found->capacities;
    }
    // Unlocked while asking: one slow volume must not hold up questions about the others.
    auto capacities = query(path);
    // Read after the query, so a slow one does not use up the answer's lifetime.
    const auto now = Clock::now();
    std::lock_guard lock(cacheMutex);
    if (cache.size() >= cacheLimit) {
        cache.removeIf([now](const auto &entry) { return now - entry.value().at >= volumeCacheLifetime; });
        // Everything was still fresh: start over rather than grow.
        if (cache.size() >= cacheLimit)
            cache.clear();
    }
    cache.insert(path, {now, capacities});
    return capacities;
}

void clearVolumeCache()
{
    std::lock_guard lock(cacheMutex);
    cache.clear();
}

std::optional<quint64> volumeDevice(const QString &path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    // Major 8 and minor 1 give 0x800000001.
    return (quint64(major(st.st_dev)) << 32) | minor(st.st_dev);
}

} // namespace kbl::files
