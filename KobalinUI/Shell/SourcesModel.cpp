/*
 * Finds a standard folder's path by name and compares it with each saved path as text, so
 * "/a/Movies/" does not match "/a/Movies".
 */
#include "Shell/SourcesModel.h"

#include <algorithm>

namespace kbl {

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
