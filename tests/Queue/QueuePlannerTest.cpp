/*
 * Drives QueuePlanner::next() with small hand-made queues and lambdas that take the place of the
 * disk, and compares the NextStep it returns. The planner goes through the waiting items in order
 * and takes the first whose need fits the free space. When none fits, it looks for a done item
 * whose clearing frees space on a volume that a waiting item needs, and reports no space if there
 * is none. Since the lambdas are its view of the disk, the last test can record what it asks and
 * when it stops.
 */
#include "Queue/QueuePlanner.h"
#include "QueueSamples.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace kbl;
using namespace kbl::samples;

namespace {

using S = ItemState;

// Names the items /v0, /v1 and so on by position, so the index in NextStep::convert(3) and the id
// file:/v3 mean the same entry.
QList<QueueItem> items(std::initializer_list<std::pair<S::Value, qint64>> spec)
{
    QList<QueueItem> out;
    int n = 0;
    for (const auto &[state, est] : spec)
        out.append(item(QStringLiteral("/v%1").arg(n++), state, est));
    return out;
}

} // namespace

TEST(QueuePlanner, NextStepTable)
{
    constexpr qint64 GB = 1'000'000'000;
    const auto everywhere = [](qint64 free) { return [free](const QueueItem &) { return free; }; };
    // A waiting item needs 1.15 times its estimate, cut to whole bytes, plus 300 MB, and a need
    // equal to the free space fits. For 1 GB that is 1.15 GB + 0.3 GB = 1.45 GB. For 100 bytes the
    // product comes out just below 115 and is cut to 114, hence 300'000'114. The number in
    // needsClearing counts done items: with done at 0 and 4 it is 2, and cleared or kept items add
    // nothing.
    const struct { const char *what; QList<QueueItem> items; QueuePlanner::FreeSpace free; NextStep expected; } cases[] = {
        {"no items", {}, everywhere(0), NextStep::finished()},
        {"only finished", items({{S::done, 0}, {S::kept, 0}, {S::cleared, 0}}), everywhere(0), NextStep::finished()},
        {"only converting", items({{S::converting, 0}}), everywhere(10 * GB), NextStep::finished()},
        {"smaller later item fits", items({{S::waiting, 5 * GB}, {S::waiting, 1'000'000}}), everywhere(2 * GB), NextStep::convert(1)},
        {"first waiting in order", items({{S::done, 0}, {S::waiting, 1}, {S::waiting, 1}}), everywhere(2 * GB), NextStep::convert(1)},
        {"needs clearing", items({{S::done, 0}, {S::cleared, 0}, {S::kept, 0}, {S::waiting, 5 * GB}, {S::done, 0}}), everywhere(2 * GB), NextStep::needsClearing(2)},
        {"no space", items({{S::cleared, 0}, {S::cleared, 0}, {S::kept, 0}, {S::waiting, 5 * GB}, {S::cleared, 0}}), everywhere(2 * GB), NextStep::noSpace()},
        {"zero estimate needs 300 MB", items({{S::waiting, 0}}), everywhere(300'000'000), NextStep::convert(0)},
        {"one byte short", items({{S::waiting, 0}}), everywhere(299'999'999), NextStep::noSpace()},
        {"1 GB needs 1.45 GB", items({{S::waiting, GB}}), everywhere(1'450'000'000), NextStep::convert(0)},
        {"1 GB one short", items({{S::waiting, GB}}), everywhere(1'449'999'999), NextStep::noSpace()},
        {"100 bytes truncated need", items({{S::waiting, 100}}), everywhere(300'000'114), NextStep::convert(0)},
        {"huge estimate never fits", items({{S::waiting, std::numeric_limits<qint64>::max()}}), everywhere(std::numeric_limits<qint64>::max() - 1), NextStep::noSpace()},
        {"unowned item never fits", items({{S::waiting, 1}, {S::done, 0}}), everywhere(0), NextStep::needsClearing(1)},
    };
    // With one volume for both lookups, clearing a done item helps whichever waiting item is
    // short, so sizes and states alone decide these rows.
    const auto oneVolume = [](const QueueItem &) { return std::optional<VolumeID>(1); };
    for (const auto &c : cases)
        EXPECT_EQ(QueuePlanner::next(c.items, c.free, oneVolume, oneVolume), c.expected) << c.what;
}

// Clearing is offered only when it frees space on a volume where a waiting item lacks room.
TEST(QueuePlanner, ClearingMustFreeSpaceWhereItIsNeeded)
{
    constexpr qint64 GB = 1'000'000'000;
    // Needs 5.75 GB + 0.3 GB = 6.05 GB against the 2 GB reported below, so neither waiting item
    // fits and the volume maps decide the result.
    const auto tooBig = [](const QString &path) { return item(path, S::waiting, 5 * GB); };
    const auto done = [](const QString &path) { return item(path, S::done, 0); };
    const QList<QueueItem> list{done(QStringLiteral("/a/1")), tooBig(QStringLiteral("/a/2")), done(QStringLiteral("/b/3")),
                                tooBig(QStringLiteral("/c/4"))};
    // Volumes by the path's first letter; none for "/x".
    const auto byFolder = [](const QHash<QString, VolumeID> &volumes) {
        return [volumes](const QueueItem &i) -> std::optional<VolumeID> {
            // Splitting "/a/1" at the slashes gives an empty section, "a" and "1", so index 1 is
            // the folder letter.
            const QString folder = i.sourceRef.filePath()->section(QLatin1Char('/'), 1, 1);
            return volumes.contains(folder) ? std::optional(volumes.value(folder)) : std::nullopt;
        };
    };
    const QHash<QString, VolumeID> split{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}, {QStringLiteral("c"), 3}};
    // needsClearing(2) counts both done items even if just one helps: in the second row /b/3 frees
    // on volume 2, where /c/4 is short, while /a/1 has no known volume.
    const struct {
        const char *what;
        QHash<QString, VolumeID> needed;
        QHash<QString, VolumeID> freed;
        NextStep expected;
    } cases[] = {
        {"frees on the volume that lacks room", split, split, NextStep::needsClearing(2)},
        {"only the later waiting item's volume gains", {{QStringLiteral("c"), 2}}, {{QStringLiteral("b"), 2}}, NextStep::needsClearing(2)},
        {"frees nothing (a Trash or Recently Deleted)", split, {}, NextStep::noSpace()},
        {"frees only on another volume", {{QStringLiteral("a"), 1}, {QStringLiteral("c"), 1}}, {{QStringLiteral("a"), 2}, {QStringLiteral("b"), 3}}, NextStep::noSpace()},
        {"the waiting items' volumes are unknown", {}, split, NextStep::noSpace()},
    };
    for (const auto &c : cases) {
        const auto step = QueuePlanner::next(list, [](const QueueItem &) { return qint64(2 * GB); }, byFolder(c.needed),
                                             byFolder(c.freed));
        EXPECT_EQ(step, c.expected) << c.what;
    }
}

TEST(QueuePlanner, AsksOncePerWaitingItemAndStopsAtTheFirstFit)
{
    const QList<QueueItem> list = items({{S::done, 0}, {S::waiting, 5'000'000'000}, {S::converting, 0},
                                         {S::waiting, 10}, {S::waiting, 10}});
    QStringList asked;
    const auto volume = [&](const QString &what) {
        return [&asked, what](const QueueItem &i) {
            asked.append(what + i.id);
            return std::optional<VolumeID>(1);
        };
    };
    const auto step = QueuePlanner::next(
        list,
        [&](const QueueItem &i) {
            asked.append(i.id);
            return qint64(2'000'000'000);
        },
        volume(QStringLiteral("needed ")), volume(QStringLiteral("freed ")));
    EXPECT_EQ(step, NextStep::convert(3));
    // /v1 needs 6.05 GB and is passed over, /v3 fits in 2 GB, so /v4 is not asked about and no
    // volume lookup runs.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("file:/v1"), QStringLiteral("file:/v3")}));

    // With no room anywhere: each waiting item's volume once, then done items until one helps.
    asked.clear();
    const QList<QueueItem> full = items({{S::done, 0}, {S::waiting, 5'000'000'000}, {S::done, 0}, {S::waiting, 10}});
    const auto cleared = QueuePlanner::next(
        full,
        [&](const QueueItem &i) {
            asked.append(i.id);
            return qint64(0);
        },
        volume(QStringLiteral("needed ")), volume(QStringLiteral("freed ")));
    EXPECT_EQ(cleared, NextStep::needsClearing(2));
    // /v0 frees on volume 1, where /v1 is short, so the search ends there; /v2 goes unasked but is
    // still in the count of 2.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("file:/v1"), QStringLiteral("file:/v3"), QStringLiteral("needed file:/v1"),
                                  QStringLiteral("needed file:/v3"), QStringLiteral("freed file:/v0")}));
}
