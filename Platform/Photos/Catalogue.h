#pragma once

// The store's SQLite catalogue. One Catalogue is one connection for the calling thread, for the
// length of one operation (Qt's connections belong to the thread that made them). Every value
// goes in through a bound parameter.

#include "Photos/PhotoTypes.h"

#include <QSqlDatabase>

namespace kbl::photos::detail {

struct StoredResource {
    Resource resource;
    QString path; // relative to the library folder
};

struct StoredAsset {
    Asset asset;
    QList<StoredResource> resources;
};

struct AssetFilter {
    bool deleted = false;            // the deleted ones instead of the others
    bool includeHidden = true;
    bool selectionOnly = false;      // only the application's limited selection
    std::optional<QStringList> identifiers;
};

class Catalogue {
public:
    explicit Catalogue(const QString &file);
    ~Catalogue();
    Catalogue(const Catalogue &) = delete;
    Catalogue &operator=(const Catalogue &) = delete;

    bool isOpen() const { return m_open; }
    QString lastError() const { return m_error; }

    // Makes the tables, or adds what an older library lacks.
    bool createSchema();
    bool begin();
    bool commit();
    void rollback();

    // Newest first, undated last; with identifiers in no particular order.
    std::optional<QList<Asset>> assets(const AssetFilter &filter);
    std::optional<qint64> count(const AssetFilter &filter);
    std::optional<StoredResource> resource(const QString &asset, int index);

    bool insertAsset(const StoredAsset &stored, qint64 addedMs);
    // Answers the identifiers it moved into Recently Deleted.
    std::optional<QStringList> markDeleted(const QStringList &identifiers, qint64 deletedMs);
    std::optional<QStringList> restore(const QStringList &identifiers);
    // Deleted at or before `deletedBeforeMs` (all deleted ones when none).
    std::optional<QStringList> deletedIdentifiers(std::optional<qint64> deletedBeforeMs);
    bool removeAssets(const QStringList &identifiers);

    std::optional<QList<Album>> albums(const std::optional<QString> &containing);
    std::optional<Album> album(const QString &identifier);
    bool insertAlbum(const Album &album);
    bool addToAlbum(const QString &album, const QString &asset);

    // Grows by one in every transaction that stores a change, whichever process makes it.
    std::optional<qint64> changeSequence();
    bool noteChange();

    // None when never set.
    std::optional<int> authorization();
    bool setAuthorization(int status, const QStringList &selection);
    bool addToSelection(const QStringList &identifiers);

private:
    bool fail(const QString &what);
    // Runs one statement with its values bound in order; a failure is kept as the last error.
    bool write(const QString &sql, const QVariantList &values);

    QString m_name;
    QSqlDatabase m_db;
    bool m_open = false;
    QString m_error;
};

} // namespace kbl::photos::detail
