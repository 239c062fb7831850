#pragma once

// Rows of batch items for QML, one per item id, in the order given: the item, its place in the
// batch (which picks its thumbnail's scene) and its id. Updated in place, so a row that stays keeps
// its delegate and moves to its new place.
//
//   Repeater { model: figures.recentList; FinishedRow { required property var queueItem; … } }

#include "AppModel/KeyedListModel.h"
#include "Queue/QueueFile.h"

#include <QList>
#include <QtQml/qqmlregistration.h>

namespace kbl {

class BatchRowsModel : public kbl::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Batch rows are made by the figures of a batch.")

public:
    enum Role {
        QueueItemRole = Qt::UserRole + 1, // QueueItemValue
        BatchIndexRole,                   // int: the item's place in the batch
        RowIdRole,                        // the item's id
    };
    Q_ENUM(Role)

    struct Row {
        QueueItem item;
        int index = 0;
        bool operator==(const Row &) const = default;
    };

    explicit BatchRowsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Row> &rows() const { return m_rows; }
    // Brings the rows to `rows` (ids unique); a row that differs from its new value announces all roles.
    void update(QList<Row> rows);

private:
    QList<Row> m_rows;
};

} // namespace kbl
