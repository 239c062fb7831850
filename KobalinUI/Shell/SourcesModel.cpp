#include "Shell/SourcesModel.h"

#include <algorithm>

namespace kbl {

void SourcesModel::setFolders(const QVariantList &folders)
{
    if (m_folders == folders)
        return;
    m_folders = folders;
    Q_EMIT foldersChanged();
}

void SourcesModel::setStandardFolders(const QVariantMap &folders)
{
    if (m_standardFolders == folders)
        return;
    m_standardFolders = folders;
    Q_EMIT standardFoldersChanged();
}

void SourcesModel::setUsePhotos(bool use)
{
    if (m_usePhotos == use)
        return;
    m_usePhotos = use;
    Q_EMIT usePhotosChanged();
}

void SourcesModel::setPhotosAccess(AppModel::Access access)
{
    if (m_photosAccess == access)
        return;
    m_photosAccess = access;
    Q_EMIT photosAccessChanged();
}

void SourcesModel::setVisibleVideoCount(int count)
{
    if (m_visibleVideoCount == count)
        return;
    m_visibleVideoCount = count;
    Q_EMIT visibleVideoCountChanged();
}

void SourcesModel::setDemo(bool demo)
{
    if (m_demo == demo)
        return;
    m_demo = demo;
    Q_EMIT demoChanged();
}

bool SourcesModel::hasFolder(const QString &standardFolder) const
{
    const auto path = m_standardFolders.constFind(standardFolder);
    if (path == m_standardFolders.cend())
        return true;
    return std::any_of(m_folders.cbegin(), m_folders.cend(), [&](const QVariant &folder) {
        return folder.toMap().value(QStringLiteral("path")).toString() == path->toString();
    });
}

} // namespace kbl
