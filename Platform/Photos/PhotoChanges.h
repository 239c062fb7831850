#pragma once

// The requests of one change: new assets from files, additions to albums, new albums and
// deletions into Recently Deleted. A change block fills a ChangeRequests; the store carries all
// of it out together or none of it.

#include "Photos/PhotoTypes.h"

#include <deque>

namespace kbl::photos {

struct ResourceOptions {
    bool shouldMoveFile = false; // move the file into the library instead of copying it
    QString originalFilename;    // empty: the file's own name
    bool cloudOnly = false;      // keep the data as if it were only in the cloud (for filling a store)
};

class AssetCreationRequest {
public:
    // Accepts a readable regular file (not a link); answers false and adds nothing otherwise.
    bool addResource(int type, const QString &file, const ResourceOptions &options = {});

    std::optional<QDateTime> creationDate;
    std::optional<Location> location;
    bool isFavorite = false;
    bool isHidden = false;
    quint32 mediaSubtypes = 0;
    quint32 sourceType = SourceType::userLibrary;

    // The identifier the new asset will have; none while no resource was accepted, and a
    // request without a resource creates nothing.
    std::optional<QString> placeholderForCreatedAsset() const;

private:
    friend class PhotoStore;
    struct PendingResource {
        int type = 0;
        QString file;
        ResourceOptions options;
    };
    QString m_identifier;
    QList<PendingResource> m_resources;
};

class AlbumChangeRequest {
public:
    // Existing assets or placeholders of this change.
    void addAssets(const QStringList &localIdentifiers) { m_added += localIdentifiers; }
    const QString &albumIdentifier() const { return m_album; }

private:
    friend class ChangeRequests;
    friend class PhotoStore;
    QString m_album;
    bool m_create = false;
    QString m_title;
    bool m_acceptsContent = true;
    QStringList m_added;
};

class ChangeRequests {
public:
    AssetCreationRequest &creationRequestForAsset();
    // None for an album that takes no new content (the store's owner may add to any album).
    AlbumChangeRequest *changeRequest(const Album &album);
    AlbumChangeRequest &creationRequestForAlbum(const QString &title, bool acceptsContent = true);
    // Into Recently Deleted; the user is asked first.
    void deleteAssets(const QList<Asset> &assets);

    bool isEmpty() const { return m_creations.empty() && m_albums.empty() && m_deletions.isEmpty(); }

private:
    friend class PhotoStore;
    explicit ChangeRequests(bool owner) : m_owner(owner) {}
    bool m_owner;
    std::deque<AssetCreationRequest> m_creations; // deques keep handed-out references valid
    std::deque<AlbumChangeRequest> m_albums;
    QStringList m_deletions;
};

} // namespace kbl::photos
