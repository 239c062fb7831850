#include "Queue/QueuePlanner.h"
#include "QueueSamples.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace kbl;
using namespace kbl::samples;

namespace {

using S = ItemState;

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
    for (const auto &c : cases)
        EXPECT_EQ(QueuePlanner::next(c.items, c.free), c.expected) << c.what;
}

TEST(QueuePlanner, AsksOncePerWaitingItemAndStopsAtTheFirstFit)
{
    const QList<QueueItem> list = items({{S::done, 0}, {S::waiting, 5'000'000'000}, {S::converting, 0},
                                         {S::waiting, 10}, {S::waiting, 10}});
    QStringList asked;
    const auto step = QueuePlanner::next(list, [&](const QueueItem &i) {
        asked.append(i.id);
        return qint64(2'000'000'000);
    });
    EXPECT_EQ(step, NextStep::convert(3));
    EXPECT_EQ(asked, (QStringList{QStringLiteral("file:/v1"), QStringLiteral("file:/v3")}));
}
