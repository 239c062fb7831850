/*
 * Collects what a change block asks for and gives out the identifiers of new assets and albums at
 * once, so that one block can put a video it is still creating into an album it is still creating.
 */
#include "Photos/PhotoChanges.h"

#include "Photos/Identifiers.h"

#include <QFileInfo>

namespace kbl::photos {

bool AssetCreationRequest::addResource(int type, const QString &file, const ResourceOptions &options)
{
    const QFileInfo info(file);
    if (file.isEmpty() || info.isSymLink() || !info.isFile() || !info.isReadable())
        return false;
    // Made once, with the first accepted file, so that later resources join the same asset and the
    // placeholder doesn't change.
    if (m_identifier.isEmpty())
        m_identifier = detail::newIdentifier();
    // Absolute, because the file is only opened later, when the change is carried out.
    m_resources.append(PendingResource{type, info.absoluteFilePath(), options});
    return true;
}

std::optional<QString> AssetCreationRequest::placeholderForCreatedAsset() const
{
    if (m_resources.isEmpty())
        return std::nullopt;
    return m_identifier;
}

AssetCreationRequest &ChangeRequests::creationRequestForAsset()
{
    return m_creations.emplace_back();
}

AlbumChangeRequest *ChangeRequests::changeRequest(const Album &album)
{
    if (!album.canAddContent && !m_owner)
        return nullptr;
    AlbumChangeRequest &request = m_albums.emplace_back();
    request.m_album = album.localIdentifier;
    return &request;
}

AlbumChangeRequest &ChangeRequests::creationRequestForAlbum(const QString &title, bool acceptsContent)
{
    AlbumChangeRequest &request = m_albums.emplace_back();
    request.m_album = detail::newIdentifier();
    request.m_create = true;
    request.m_title = title;
    request.m_acceptsContent = acceptsContent;
    return request;
}

void ChangeRequests::deleteAssets(const QList<Asset> &assets)
{
    // Each identifier is kept once: deleting A, B, A leaves A, B.
    for (const Asset &asset : assets)
        if (!m_deletions.contains(asset.localIdentifier))
            m_deletions << asset.localIdentifier;
}

} // namespace kbl::photos
