/*
 * Feeds batch items to QML by role from a flat list. New lists go through the base's updateRows,
 * keyed by item id, which edits the same m_rows that the read methods answer from.
 */
#include "AppModel/BatchRowsModel.h"

#include "AppModel/ModelValues.h"

namespace kbl {

BatchRowsModel::BatchRowsModel(QObject *parent) : KeyedListModel(parent) {}

int BatchRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant BatchRowsModel::data(const QModelIndex &index, int role) const
{
    // Turns away invalid and out-of-range indexes, so at() below never gets a row outside the
    // list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case QueueItemRole:
        return QVariant::fromValue(QueueItemValue(row.item));
    case BatchIndexRole:
        return row.index;
    case Qt::DisplayRole:
    case RowIdRole:
        return row.item.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> BatchRowsModel::roleNames() const
{
    return {{QueueItemRole, "queueItem"}, {BatchIndexRole, "batchIndex"}, {RowIdRole, "rowId"}};
}

void BatchRowsModel::update(QList<Row> rows)
{
    updateRows(m_rows, std::move(rows), [](const Row &row) -> const QString & { return row.item.id; },
               [](const Row &current, const Row &wanted) -> std::optional<QList<int>> {
                   // The place counts as well as the item: an unchanged item whose index goes from
                   // 3 to 2 is still announced.
                   if (current == wanted)
                       return std::nullopt;
                   return QList<int>();
               });
}

} // namespace kbl
