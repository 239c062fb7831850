/*
 * Answers views from stored rows and brings those rows to a new list of videos. update() computes
 * a wanted row for each visible video, and updateRows matches these with the current ones by key,
 * asking a callback which roles differ. data() computes no estimates, so its figures are those of
 * the last update().
 */
#include "AppModel/PickListModel.h"

#include "AppModel/ModelValues.h"

namespace kbl {

PickListModel::PickListModel(QObject *parent) : KeyedListModel(parent) {}

int PickListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PickListModel::data(const QModelIndex &index, int role) const
{
    // Turns away invalid, foreign and out-of-range indexes, which keeps the at() below within
    // bounds.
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
    for (const VideoItem &video : visible) {
        Row row{video, video.ref.key(), estimator.estimate(video), estimator.saving(video), estimator.hasSample(video),
                false};
        // Set once the row exists, so the key is built once and reused for the lookup.
        row.selected = selection.contains(row.key);
        target.append(std::move(row));
    }
    updateRows(m_rows, std::move(target), [](const Row &row) -> const QString & { return row.key; },
               [](const Row &current, const Row &wanted) -> std::optional<QList<int>> {
                   // The answer has three forms: nullopt for no change, an empty list for all
                   // roles, as dataChanged reads it, and otherwise the roles that differ. Picking
                   // a video changes just its flag, so the answer is SelectedRole alone.
                   if (!(current.video == wanted.video))
                       return QList<int>(); // everything may differ
                   QList<int> roles;
                   if (current.estimate != wanted.estimate)
                       roles.append(EstimateRole);
                   if (current.saving != wanted.saving)
                       roles.append(SavingRole);
                   if (current.hasSample != wanted.hasSample)
                       roles.append(HasSampleRole);
                   if (current.selected != wanted.selected)
                       roles.append(SelectedRole);
                   // An empty list would announce every role as changed, so an untouched row needs
                   // nullopt.
                   if (roles.isEmpty())
                       return std::nullopt;
                   return roles;
               });
}

} // namespace kbl
