/*
 * Serves a flat list of videos to QML and edits it step by step into each new list. update() is
 * the one place that changes m_rows: it builds the target rows, drops those no longer wanted, then
 * moves, inserts or refreshes the rest until both lists match. Each structural change sits between
 * its begin and end call, which views rely on to follow the rows.
 */
#include "AppModel/PickListModel.h"

#include "AppModel/ModelValues.h"

namespace kbl {

PickListModel::PickListModel(QObject *parent) : QAbstractListModel(parent) {}

int PickListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PickListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return row.video.title;
    case VideoRole:
        return QVariant::fromValue(VideoValue(row.video));
    case KeyRole:
        return row.key;
    case FileNameRole:
        return row.video.fileName;
    case OriginRole:
        return row.video.origin.rawValue();
    case FileBytesRole:
        return row.video.facts.fileBytes;
    case EstimateRole:
        return row.estimate;
    case SavingRole:
        return row.saving;
    case HasSampleRole:
        return row.hasSample;
    case SelectedRole:
        return row.selected;
    case CloudOnlyRole:
        return row.video.isCloudOnly;
    default:
        return {};
    }
}

QHash<int, QByteArray> PickListModel::roleNames() const
{
    // These names replace the base class's own, so QML can't use "display" and reads "title"
    // instead.
    return {
        {VideoRole, "video"},       {KeyRole, "key"},         {TitleRole, "title"},
        {FileNameRole, "fileName"}, {OriginRole, "origin"},   {FileBytesRole, "fileBytes"},
        {EstimateRole, "estimate"}, {SavingRole, "saving"},   {HasSampleRole, "hasSample"},
        {SelectedRole, "selected"}, {CloudOnlyRole, "cloudOnly"},
    };
}

void PickListModel::update(const QList<VideoItem> &visible, const Estimator &estimator,
                           const QSet<QString> &selection)
{
    QList<Row> target;
    target.reserve(visible.size());
    QSet<QString> keys;
    for (const VideoItem &video : visible) {
        Row row{video, video.ref.key(), estimator.estimate(video), estimator.saving(video), estimator.hasSample(video),
                false};
        row.selected = selection.contains(row.key);
        keys.insert(row.key);
        target.append(std::move(row));
    }

    // Rows that go, in runs from the end.
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        if (keys.contains(m_rows.at(i).key))
            continue;
        // With rows A B C D and only A and D kept, the run is found at C: last is 2, i walks back
        // to 1, and both rows go in one removal. Working from the end leaves the indexes still to
        // be visited unchanged.
        const qsizetype last = i;
        while (i > 0 && !keys.contains(m_rows.at(i - 1).key))
            --i;
        beginRemoveRows({}, int(i), int(last));
        m_rows.remove(i, last - i + 1);
        endRemoveRows();
    }

    // Then every position in turn: keep, move up from further down, or insert.
    for (qsizetype i = 0; i < target.size(); ++i) {
        Row &wanted = target[i];
        if (i >= m_rows.size() || m_rows.at(i).key != wanted.key) {
            // Positions before i already match the target, so the row can only be further down.
            // Going from A B C to C A B, i is 0 and from is 2; after that one move A and B are in
            // place too.
            qsizetype from = -1;
            for (qsizetype j = i + 1; j < m_rows.size(); ++j)
                if (m_rows.at(j).key == wanted.key) {
                    from = j;
                    break;
                }
            if (from < 0) {
                beginInsertRows({}, int(i), int(i));
                m_rows.insert(i, std::move(wanted));
                endInsertRows();
                // The inserted row already has its final values and wanted has been moved from, so
                // the comparison below must not run.
                continue;
            }
            beginMoveRows({}, int(from), int(from), {}, int(i));
            m_rows.move(from, i);
            endMoveRows();
        }

        Row &current = m_rows[i];
        // An empty list tells views that every role may have changed. In the else branch it means
        // that nothing differs, so such a row leaves before the signal.
        QList<int> roles;
        if (!(current.video == wanted.video))
            roles = {}; // everything may differ
        else {
            if (current.estimate != wanted.estimate)
                roles.append(EstimateRole);
            if (current.saving != wanted.saving)
                roles.append(SavingRole);
            if (current.hasSample != wanted.hasSample)
                roles.append(HasSampleRole);
            if (current.selected != wanted.selected)
                roles.append(SelectedRole);
            if (roles.isEmpty())
                continue;
        }
        current = std::move(wanted);
        const QModelIndex at = index(int(i));
        Q_EMIT dataChanged(at, at, roles);
    }
}

} // namespace kbl
