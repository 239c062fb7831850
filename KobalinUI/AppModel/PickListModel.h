#pragma once

// The rows of the pick list for QML: the visible videos in order, with their estimates and the
// picked flag. Updated in place (moves, inserts, removes, dataChanged), never reset, so delegates
// keep their state and animate.

#include "AppModel/Estimates.h"
#include "AppModel/KeyedListModel.h"
#include "Models/VideoRecords.h"

#include <QList>
#include <QSet>
#include <QtQml/qqmlregistration.h>

namespace kbl {

class PickListModel : public kbl::KeyedListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        VideoRole = Qt::UserRole + 1, // VideoValue: the whole record
        KeyRole,                      // SourceRef.key
        TitleRole,
        FileNameRole,
        OriginRole,                   // raw value, e.g. "camera"
        FileBytesRole,                // qint64
        EstimateRole,                 // qint64: estimate at the defaults, samples included
        SavingRole,                   // double: saving at the defaults, samples ignored
        HasSampleRole,                // a size was measured on the compare screen
        SelectedRole,                 // the video is picked
        CloudOnlyRole,
    };
    Q_ENUM(Role)

    explicit PickListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const VideoItem &videoAt(int row) const { return m_rows.at(row).video; }

    // Brings the rows to `visible`, in its order, with figures from `estimator` and `selection`.
    void update(const QList<VideoItem> &visible, const Estimator &estimator, const QSet<QString> &selection);

private:
    struct Row {
        VideoItem video;
        QString key;
        qint64 estimate = 0;
        double saving = 0;
        bool hasSample = false;
        bool selected = false;
    };

    QList<Row> m_rows;
};

} // namespace kbl
