#pragma once

// A list model whose rows are brought to a new list in place (removes, moves, inserts,
// dataChanged), never reset, so that views keep their delegates' state and animate.

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <optional>

namespace kbl {

class KeyedListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

protected:
    // Brings `rows` to `target`, rows matched by `key(row)` (a QString, unique within a list): the
    // rows that go leave, in runs from the end; then, position by position, the row there stays,
    // moves up from further down or is inserted. A row that stays or moves takes its target's
    // value when `changes(row, target)` has roles for it (an empty list: every role), announced
    // with dataChanged; std::nullopt leaves the row as it is.
    template <class Row, class Key, class Changes>
    void updateRows(QList<Row> &rows, QList<Row> target, Key key, Changes changes)
    {
        QSet<QString> keys;
        for (const Row &row : target)
            keys.insert(key(row));

        for (qsizetype i = rows.size() - 1; i >= 0; --i) {
            if (keys.contains(key(rows.at(i))))
                continue;
            const qsizetype last = i;
            while (i > 0 && !keys.contains(key(rows.at(i - 1))))
                --i;
            beginRemoveRows({}, int(i), int(last));
            rows.remove(i, last - i + 1);
            endRemoveRows();
        }

        for (qsizetype i = 0; i < target.size(); ++i) {
            Row &wanted = target[i];
            if (i >= rows.size() || key(rows.at(i)) != key(wanted)) {
                qsizetype from = -1;
                for (qsizetype j = i + 1; j < rows.size(); ++j)
                    if (key(rows.at(j)) == key(wanted)) {
                        from = j;
                        break;
                    }
                if (from < 0) {
                    beginInsertRows({}, int(i), int(i));
                    rows.insert(i, std::move(wanted));
                    endInsertRows();
                    continue;
                }
                beginMoveRows({}, int(from), int(from), {}, int(i));
                rows.move(from, i);
                endMoveRows();
            }

            Row &current = rows[i];
            const std::optional<QList<int>> roles = changes(std::as_const(current), std::as_const(wanted));
            if (!roles)
                continue;
            current = std::move(wanted);
            const QModelIndex at = index(int(i));
            Q_EMIT dataChanged(at, at, *roles);
        }
    }
};

} // namespace kbl
