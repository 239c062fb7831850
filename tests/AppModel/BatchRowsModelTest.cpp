// The batch rows change in place: a row that stays keeps its identity through any reordering,
// and only a row whose value changed announces it.

#include "AppModel/BatchRowsModel.h"
#include "AppModel/ModelValues.h"
#include "ModelRig.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <random>

using namespace kbl;
using namespace kbl::testing;

namespace {

// Feeds row lists to a model through update and compares what the model then holds or signals with
// the list just given. The first test keeps one model through 300 random rounds, so each update
// starts from the rows the round before left. The second repeats a list unchanged, then with one
// state altered, and counts signals. Equal numbers give equal ids here, so an item can be followed
// from one list to the next.
QueueItem item(int n)
{
    QueueItem out(video(QStringLiteral("%1.mov").arg(n)), ConversionSettings::defaults());
    out.id = QStringLiteral("item-%1").arg(n);
    return out;
}

QStringList ids(const BatchRowsModel &model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out.append(model.data(model.index(row), BatchRowsModel::RowIdRole).toString());
    return out;
}

} // namespace

TEST(BatchRowsModel, ARowThatStaysKeepsItsIdentityThroughAnyChange)
{
    BatchRowsModel model;
    // The tester listens to the model's signals and stops the program at the first broken model
    // rule, so it must be attached before any update.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
    // A fixed seed makes a failing round repeatable; the round number is printed with most
    // failures.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        // Up to eight of twelve items, in any order.
        std::vector<int> pool(12);
        std::iota(pool.begin(), pool.end(), 0);
        std::shuffle(pool.begin(), pool.end(), random);
        // Keeps the first 0 to 8 of the shuffled twelve. At least four items are absent each
        // round, so rows leave and return, and the list is sometimes empty.
        pool.resize(std::uniform_int_distribution<int>(0, 8)(random));
        QList<BatchRowsModel::Row> rows;
        QStringList wanted;
        for (int n : pool) {
            rows.append({item(n), n});
            wanted.append(item(n).id);
        }

        // These must be taken before the update: Qt moves a persistent index along with its row
        // and invalidates it when the row is removed.
        QHash<QString, QPersistentModelIndex> before;
        for (int row = 0; row < model.rowCount(); ++row)
            before.insert(ids(model).at(row), QPersistentModelIndex(model.index(row)));
        model.update(rows);

        ASSERT_EQ(ids(model), wanted) << round;
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            // A removed item gives -1 on both sides. If items 4 and 9 become 9 and 2, the index
            // for 9 must report row 0 and the one for 4 must be invalid.
            const qsizetype now = wanted.indexOf(it.key());
            EXPECT_EQ(it.value().isValid() ? it.value().row() : -1, now) << round;
        }
        for (int row = 0; row < model.rowCount(); ++row) {
            EXPECT_EQ(model.data(model.index(row), BatchRowsModel::BatchIndexRole).toInt(), pool.at(row));
            EXPECT_EQ(model.data(model.index(row), BatchRowsModel::QueueItemRole).value<QueueItemValue>().id(),
                      wanted.at(row));
        }
    }
    // Across all rounds, update has to manage without a model reset or a layout change.
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(layouts.count(), 0);
}

TEST(BatchRowsModel, OnlyARowWhoseValueChangedAnnouncesIt)
{
    BatchRowsModel model;
    QList<BatchRowsModel::Row> rows{{item(1), 0}, {item(2), 1}, {item(3), 2}};
    model.update(rows);
    // The spies start after the first update, so its insertions are not counted.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);

    model.update(rows);
    EXPECT_EQ(changed.count() + inserted.count() + removed.count() + moved.count(), 0);

    rows[1].item.state = ItemState::done;
    model.update(rows);
    ASSERT_EQ(changed.count(), 1);
    // Arguments 0 and 1 are the first and last changed cells; both in row 1 means no neighbour was
    // announced.
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 1);
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>().row(), 1);
    EXPECT_EQ(model.data(model.index(1), BatchRowsModel::QueueItemRole).value<QueueItemValue>().state(),
              QStringLiteral("done"));
    EXPECT_EQ(inserted.count() + removed.count() + moved.count(), 0);
}
