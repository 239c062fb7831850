/*
 * Keeps a photo library's assets, their resources, albums, access status and selection in an
 * SQLite database, through one named connection per Catalogue. The constructor opens the file, and
 * createSchema() must have succeeded on it before the tables can be used. Reads turn an
 * AssetFilter into a WHERE clause and run it once per chunk of identifiers. Apart from
 * createSchema(), the writers open no transaction, so a caller whose changes must stand or fall
 * together puts them between begin() and commit(), with rollback() when one fails. Errors passed
 * to fail() leave their text in m_error.
 */
#include "Photos/Catalogue.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QVariant>
#include <atomic>

namespace kbl::photos::detail {

namespace {

// Stored in the file as user_version. Raise it with any change to the statements below; since they
// use IF NOT EXISTS, an existing table keeps its old columns unless a statement alters it.
constexpr int schemaVersion = 2;
constexpr qsizetype chunkSize = 400; // well below SQLite's limit on bound parameters

// Run in this order. Deleting an asset also deletes its rows in resources and album_assets through
// the cascades; selection has no foreign key, so removeAssets() clears it itself. OR IGNORE on the
// last statement keeps an existing counter.
const char *const schema[] = {
    "CREATE TABLE IF NOT EXISTS assets ("
    " id TEXT PRIMARY KEY NOT NULL,"
    " created_ms INTEGER,"
    " added_ms INTEGER NOT NULL,"
    " duration REAL NOT NULL DEFAULT 0,"
    " pixel_width INTEGER NOT NULL DEFAULT 0,"
    " pixel_height INTEGER NOT NULL DEFAULT 0,"
    " subtypes INTEGER NOT NULL DEFAULT 0,"
    " source_type INTEGER NOT NULL DEFAULT 1,"
    " favorite INTEGER NOT NULL DEFAULT 0,"
    " hidden INTEGER NOT NULL DEFAULT 0,"
    " latitude REAL,"
    " longitude REAL,"
    " deleted_ms INTEGER)",
    "CREATE INDEX IF NOT EXISTS assets_by_date ON assets (created_ms)",
    "CREATE TABLE IF NOT EXISTS resources ("
    " asset_id TEXT NOT NULL REFERENCES assets (id) ON DELETE CASCADE,"
    " position INTEGER NOT NULL,"
    " type INTEGER NOT NULL,"
    " original_filename TEXT NOT NULL,"
    " file_size INTEGER,"
    " locally_available INTEGER,"
    " path TEXT NOT NULL,"
    " PRIMARY KEY (asset_id, position))",
    "CREATE TABLE IF NOT EXISTS albums ("
    " id TEXT PRIMARY KEY NOT NULL,"
    " title TEXT NOT NULL,"
    " accepts_content INTEGER NOT NULL DEFAULT 1)",
    "CREATE TABLE IF NOT EXISTS album_assets ("
    " album_id TEXT NOT NULL REFERENCES albums (id) ON DELETE CASCADE,"
    " asset_id TEXT NOT NULL REFERENCES assets (id) ON DELETE CASCADE,"
    " PRIMARY KEY (album_id, asset_id))",
    "CREATE TABLE IF NOT EXISTS access (client TEXT PRIMARY KEY NOT NULL, status INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS selection (asset_id TEXT PRIMARY KEY NOT NULL)",
    // One row: the count of changes stored so far, by any process.
    "CREATE TABLE IF NOT EXISTS changes (id INTEGER PRIMARY KEY CHECK (id = 1), sequence INTEGER NOT NULL)",
    "INSERT OR IGNORE INTO changes (id, sequence) VALUES (1, 0)",
};

// assets() reads these by position, 0 to 11, so a change of order must be made there too. The
// query must name the table a.
const QString assetColumns = QStringLiteral(
    "a.id, a.created_ms, a.duration, a.pixel_width, a.pixel_height, a.subtypes, a.source_type, a.favorite,"
    " a.hidden, a.latitude, a.longitude, a.deleted_ms");

const QString applicationClient = QStringLiteral("application");

// binds holds one value per question mark in sql, in the same order.
struct Where {
    QString sql;
    QVariantList binds;
};

QString placeholders(qsizetype n)
{
    QString text;
    for (qsizetype i = 0; i < n; ++i)
        text += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    return text;
}

// Builds conditions for a query that names assets as a. Each clause picks either deleted or live
// assets, never both. Identifiers are bound, not written into the text; a null chunk sets no limit
// on them.
Where whereClause(const AssetFilter &filter, const QStringList *chunk)
{
    QStringList parts{filter.deleted ? QStringLiteral("a.deleted_ms IS NOT NULL") : QStringLiteral("a.deleted_ms IS NULL")};
    if (!filter.includeHidden)
        parts << QStringLiteral("a.hidden = 0");
    if (filter.selectionOnly)
        parts << QStringLiteral("a.id IN (SELECT asset_id FROM selection)");
    Where where;
    if (chunk) {
        parts << QStringLiteral("a.id IN (") + placeholders(chunk->size()) + QLatin1Char(')');
        for (const QString &id : *chunk)
            where.binds << id;
    }
    where.sql = QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
    return where;
}

// The filter's identifier lists in chunks, or one pass without identifiers.
QList<std::optional<QStringList>> chunks(const AssetFilter &filter)
{
    // No list and an empty list differ: without a list there is one pass with no identifier limit,
    // while an empty one gives no chunk, so assets() and count() run no query and find nothing.
    if (!filter.identifiers)
        return {std::nullopt};
    QList<std::optional<QStringList>> out;
    // 1000 identifiers give chunks of 400, 400 and 200.
    for (qsizetype at = 0; at < filter.identifiers->size(); at += chunkSize)
        out << filter.identifiers->mid(at, chunkSize);
    return out;
}

std::optional<QDateTime> dateFrom(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(value.toLongLong(), QTimeZone::utc());
}

QVariant msFrom(const std::optional<QDateTime> &date)
{
    return date && date->isValid() ? QVariant(date->toMSecsSinceEpoch()) : QVariant(QMetaType::fromType<qint64>());
}

QVariant nullable(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<double>());
}

} // namespace

Catalogue::Catalogue(const QString &file)
{
    // Qt finds connections by name, and adding a name again replaces the old connection. The
    // counter gives each Catalogue in the process its own name.
    static std::atomic<quint64> serial = 0;
    m_name = QStringLiteral("kbl-photos-%1").arg(++serial);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(file);
    // Must be set before open(). A locked database is then retried for up to 5000 ms instead of
    // failing at once.
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    m_open = m_db.open();
    if (!m_open) {
        m_error = m_db.lastError().text();
        return;
    }
    // SQLite normally leaves foreign keys off on a new connection, and the setting has no effect
    // inside a transaction; without it the cascades in the schema do nothing.
    QSqlQuery pragma(m_db);
    pragma.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
}

// removeDatabase() must find no QSqlDatabase still holding the connection, so the member is
// replaced by an empty one first.
Catalogue::~Catalogue()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

bool Catalogue::fail(const QString &what)
{
    m_error = what;
    return false;
}

bool Catalogue::write(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(m_db);
    q.prepare(sql);
    for (const QVariant &value : values)
        q.addBindValue(value);
    return q.exec() || fail(q.lastError().text());
}

bool Catalogue::createSchema()
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return fail(q.lastError().text());
    const int version = q.value(0).toInt();
    if (version > schemaVersion)
        return fail(QStringLiteral("the library was made by a newer version"));
    if (version == schemaVersion)
        return true;
    // Has to come before begin(), as SQLite can't switch to WAL inside a transaction. The mode
    // stays with the file.
    q.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    if (!begin())
        return false;
    for (const char *statement : schema) {
        if (!q.exec(QString::fromLatin1(statement))) {
            const QString error = q.lastError().text();
            rollback();
            return fail(error);
        }
    }
    // Set in the same transaction as the tables, so a failed setup doesn't leave this version
    // behind without them.
    if (!q.exec(QStringLiteral("PRAGMA user_version = %1").arg(schemaVersion))) {
        const QString error = q.lastError().text();
        rollback();
        return fail(error);
    }
    return commit();
}

std::optional<qint64> Catalogue::changeSequence()
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT sequence FROM changes WHERE id = 1")) || !q.next()) {
        fail(q.lastError().text());
        return std::nullopt;
    }
    return q.value(0).toLongLong();
}

// The addition happens in SQL, so two writers can't lose a count. Called within the transaction of
// the change itself, both are committed or undone together.
bool Catalogue::noteChange()
{
    return write(QStringLiteral("UPDATE changes SET sequence = sequence + 1 WHERE id = 1"), {});
}

bool Catalogue::begin()
{
    // IMMEDIATE takes the write lock at once, so two processes never deadlock upgrading.
    QSqlQuery q(m_db);
    return q.exec(QStringLiteral("BEGIN IMMEDIATE")) || fail(q.lastError().text());
}

bool Catalogue::commit()
{
    QSqlQuery q(m_db);
    if (q.exec(QStringLiteral("COMMIT")))
        return true;
    // A COMMIT that fails can leave the transaction open, so it is rolled back; otherwise the next
    // begin() would fail.
    const QString error = q.lastError().text();
    rollback();
    return fail(error);
}

void Catalogue::rollback()
{
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("ROLLBACK"));
}

// Runs two queries per chunk: the assets, then the resources of them all, matched to their owners
// through a table of positions in the result. Newest first holds within a chunk; chunks follow the
// order of the identifier list.
std::optional<QList<Asset>> Catalogue::assets(const AssetFilter &filter)
{
    QList<Asset> out;
    QHash<QString, qsizetype> at;
    for (const auto &chunk : chunks(filter)) {
        const Where where = whereClause(filter, chunk ? &*chunk : nullptr);
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        // Undated assets come last, as SQLite sorts NULL lowest; rowid puts the later inserted of
        // two equal dates first.
        q.prepare(QStringLiteral("SELECT ") + assetColumns + QStringLiteral(" FROM assets a") + where.sql
                  + QStringLiteral(" ORDER BY a.created_ms DESC, a.rowid DESC"));
        for (const QVariant &bind : where.binds)
            q.addBindValue(bind);
        if (!q.exec()) {
            fail(q.lastError().text());
            return std::nullopt;
        }
        while (q.next()) {
            Asset asset;
            asset.localIdentifier = q.value(0).toString();
            asset.creationDate = dateFrom(q.value(1));
            asset.duration = q.value(2).toDouble();
            asset.pixelWidth = q.value(3).toLongLong();
            asset.pixelHeight = q.value(4).toLongLong();
            asset.mediaSubtypes = quint32(q.value(5).toLongLong());
            asset.sourceType = quint32(q.value(6).toLongLong());
            asset.isFavorite = q.value(7).toLongLong() != 0;
            asset.isHidden = q.value(8).toLongLong() != 0;
            if (!q.value(9).isNull() && !q.value(10).isNull())
                asset.location = Location{q.value(9).toDouble(), q.value(10).toDouble()};
            asset.deletionDate = dateFrom(q.value(11));
            // The size before the append is the index this asset will get. An index stays valid
            // when the list grows, where a pointer might not. The identifier must be read before
            // the move below.
            at.insert(asset.localIdentifier, out.size());
            out << std::move(asset);
        }

        QSqlQuery r(m_db);
        r.setForwardOnly(true);
        r.prepare(QStringLiteral("SELECT r.asset_id, r.position, r.type, r.original_filename, r.file_size,"
                                 " r.locally_available FROM resources r JOIN assets a ON a.id = r.asset_id")
                  + where.sql + QStringLiteral(" ORDER BY r.asset_id, r.position"));
        for (const QVariant &bind : where.binds)
            r.addBindValue(bind);
        if (!r.exec()) {
            fail(r.lastError().text());
            return std::nullopt;
        }
        while (r.next()) {
            const auto owner = at.constFind(r.value(0).toString());
            // The two queries are separate reads, so outside a transaction another process may add
            // an asset in between; its resources have no owner here.
            if (owner == at.cend())
                continue;
            Resource resource;
            resource.assetIdentifier = r.value(0).toString();
            resource.index = r.value(1).toInt();
            resource.type = r.value(2).toInt();
            resource.originalFilename = r.value(3).toString();
            if (!r.value(4).isNull())
                resource.fileSize = r.value(4).toLongLong();
            if (!r.value(5).isNull())
                resource.locallyAvailable = r.value(5).toLongLong() != 0;
            out[*owner].resources << std::move(resource);
        }
    }
    return out;
}

// Uses the same clauses as assets() and adds up the chunks; an empty identifier list gives 0
// without a query.
std::optional<qint64> Catalogue::count(const AssetFilter &filter)
{
    qint64 total = 0;
    for (const auto &chunk : chunks(filter)) {
        const Where where = whereClause(filter, chunk ? &*chunk : nullptr);
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM assets a") + where.sql);
        for (const QVariant &bind : where.binds)
            q.addBindValue(bind);
        if (!q.exec() || !q.next()) {
            fail(q.lastError().text());
            return std::nullopt;
        }
        total += q.value(0).toLongLong();
    }
    return total;
}

// Looks up one resource with its path, which assets() doesn't fetch. Resources of deleted assets
// count as absent. No row and a failed query both give nothing, and m_error isn't set.
std::optional<StoredResource> Catalogue::resource(const QString &asset, int index)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT r.type, r.original_filename, r.file_size, r.locally_available, r.path"
                             " FROM resources r JOIN assets a ON a.id = r.asset_id"
                             " WHERE r.asset_id = ? AND r.position = ? AND a.deleted_ms IS NULL"));
    q.addBindValue(asset);
    q.addBindValue(index);
    if (!q.exec() || !q.next())
        return std::nullopt;
    StoredResource stored;
    stored.resource.assetIdentifier = asset;
    stored.resource.index = index;
    stored.resource.type = q.value(0).toInt();
    stored.resource.originalFilename = q.value(1).toString();
    if (!q.value(2).isNull())
        stored.resource.fileSize = q.value(2).toLongLong();
    if (!q.value(3).isNull())
        stored.resource.locallyAvailable = q.value(3).toLongLong() != 0;
    stored.path = q.value(4).toString();
    return stored;
}

// Writes one asset row and a row per resource. A failure part way leaves the earlier rows in place
// unless the caller rolls back. The deletion date isn't written, so a new asset starts as live.
bool Catalogue::insertAsset(const StoredAsset &stored, qint64 addedMs)
{
    const Asset &a = stored.asset;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO assets (id, created_ms, added_ms, duration, pixel_width, pixel_height,"
                             " subtypes, source_type, favorite, hidden, latitude, longitude)"
                             " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(a.localIdentifier);
    q.addBindValue(msFrom(a.creationDate));
    q.addBindValue(addedMs);
    q.addBindValue(a.duration);
    q.addBindValue(a.pixelWidth);
    q.addBindValue(a.pixelHeight);
    q.addBindValue(qint64(a.mediaSubtypes));
    q.addBindValue(qint64(a.sourceType));
    q.addBindValue(a.isFavorite ? 1 : 0);
    q.addBindValue(a.isHidden ? 1 : 0);
    q.addBindValue(nullable(a.location ? std::optional(a.location->latitude) : std::nullopt));
    q.addBindValue(nullable(a.location ? std::optional(a.location->longitude) : std::nullopt));
    if (!q.exec())
        return fail(q.lastError().text());
    // Comes after the asset row, which the foreign key of each resource points to. Two resources
    // with the same index break the primary key and fail the call.
    for (const StoredResource &r : stored.resources) {
        QSqlQuery insert(m_db);
        insert.prepare(QStringLiteral("INSERT INTO resources (asset_id, position, type, original_filename, file_size,"
                                      " locally_available, path) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        insert.addBindValue(a.localIdentifier);
        insert.addBindValue(r.resource.index);
        insert.addBindValue(r.resource.type);
        insert.addBindValue(r.resource.originalFilename);
        insert.addBindValue(r.resource.fileSize ? QVariant(*r.resource.fileSize) : QVariant(QMetaType::fromType<qint64>()));
        insert.addBindValue(r.resource.locallyAvailable ? QVariant(*r.resource.locallyAvailable ? 1 : 0)
                                                        : QVariant(QMetaType::fromType<int>()));
        insert.addBindValue(r.path);
        if (!insert.exec())
            return fail(insert.lastError().text());
    }
    return true;
}

// Marks live assets and returns the identifiers it changed, leaving out unknown and already
// deleted ones and repeats. An asset deleted earlier keeps its first deletion time.
std::optional<QStringList> Catalogue::markDeleted(const QStringList &identifiers, qint64 deletedMs)
{
    QStringList done;
    for (const QString &id : identifiers) {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("UPDATE assets SET deleted_ms = ? WHERE id = ? AND deleted_ms IS NULL"));
        q.addBindValue(deletedMs);
        q.addBindValue(id);
        if (!q.exec()) {
            fail(q.lastError().text());
            return std::nullopt;
        }
        if (q.numRowsAffected() > 0)
            done << id;
    }
    return done;
}

std::optional<QStringList> Catalogue::restore(const QStringList &identifiers)
{
    QStringList done;
    for (const QString &id : identifiers) {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("UPDATE assets SET deleted_ms = NULL WHERE id = ? AND deleted_ms IS NOT NULL"));
        q.addBindValue(id);
        if (!q.exec()) {
            fail(q.lastError().text());
            return std::nullopt;
        }
        if (q.numRowsAffected() > 0)
            done << id;
    }
    return done;
}

std::optional<QStringList> Catalogue::deletedIdentifiers(std::optional<qint64> deletedBeforeMs)
{
    QSqlQuery q(m_db);
    if (deletedBeforeMs) {
        q.prepare(QStringLiteral("SELECT id FROM assets WHERE deleted_ms IS NOT NULL AND deleted_ms <= ?"));
        q.addBindValue(*deletedBeforeMs);
    } else {
        q.prepare(QStringLiteral("SELECT id FROM assets WHERE deleted_ms IS NOT NULL"));
    }
    if (!q.exec()) {
        fail(q.lastError().text());
        return std::nullopt;
    }
    QStringList ids;
    while (q.next())
        ids << q.value(0).toString();
    return ids;
}

// Deletes the rows for good, marked deleted or not; resources and album membership go by cascade,
// selection by the second statement. An unknown identifier is no error.
bool Catalogue::removeAssets(const QStringList &identifiers)
{
    for (const QString &id : identifiers)
        if (!write(QStringLiteral("DELETE FROM assets WHERE id = ?"), {id})
            || !write(QStringLiteral("DELETE FROM selection WHERE asset_id = ?"), {id}))
            return false;
    return true;
}

// Albums come in the order they were inserted. With an asset given, only albums that hold it, even
// if it is marked deleted, since membership lasts until its row is removed.
std::optional<QList<Album>> Catalogue::albums(const std::optional<QString> &containing)
{
    QSqlQuery q(m_db);
    if (containing) {
        q.prepare(QStringLiteral("SELECT l.id, l.title, l.accepts_content FROM albums l"
                                 " JOIN album_assets m ON m.album_id = l.id WHERE m.asset_id = ? ORDER BY l.rowid"));
        q.addBindValue(*containing);
    } else {
        q.prepare(QStringLiteral("SELECT id, title, accepts_content FROM albums ORDER BY rowid"));
    }
    if (!q.exec()) {
        fail(q.lastError().text());
        return std::nullopt;
    }
    QList<Album> out;
    while (q.next())
        out << Album{q.value(0).toString(), q.value(1).toString(), q.value(2).toLongLong() != 0};
    return out;
}

std::optional<Album> Catalogue::album(const QString &identifier)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT id, title, accepts_content FROM albums WHERE id = ?"));
    q.addBindValue(identifier);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return Album{q.value(0).toString(), q.value(1).toString(), q.value(2).toLongLong() != 0};
}

bool Catalogue::insertAlbum(const Album &album)
{
    return write(QStringLiteral("INSERT INTO albums (id, title, accepts_content) VALUES (?, ?, ?)"),
                 {album.localIdentifier, album.title, album.canAddContent ? 1 : 0});
}

// Adding an asset twice succeeds and changes nothing. OR IGNORE doesn't cover foreign keys, so an
// unknown album or asset still fails.
bool Catalogue::addToAlbum(const QString &album, const QString &asset)
{
    return write(QStringLiteral("INSERT OR IGNORE INTO album_assets (album_id, asset_id) VALUES (?, ?)"), {album, asset});
}

std::optional<int> Catalogue::authorization()
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT status FROM access WHERE client = ?"));
    q.addBindValue(applicationClient);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return q.value(0).toInt();
}

// Replaces the status and the whole selection; an empty list leaves nothing selected. Run it
// inside a transaction, or another connection may see the selection empty or half filled between
// the steps.
bool Catalogue::setAuthorization(int status, const QStringList &selection)
{
    if (!write(QStringLiteral("INSERT OR REPLACE INTO access (client, status) VALUES (?, ?)"), {applicationClient, status}))
        return false;
    QSqlQuery clear(m_db);
    if (!clear.exec(QStringLiteral("DELETE FROM selection")))
        return fail(clear.lastError().text());
    return addToSelection(selection);
}

// Adds to what is selected already and ignores repeats. Identifiers aren't checked against assets;
// one without an asset simply matches nothing in whereClause().
bool Catalogue::addToSelection(const QStringList &identifiers)
{
    for (const QString &id : identifiers)
        if (!write(QStringLiteral("INSERT OR IGNORE INTO selection (asset_id) VALUES (?)"), {id}))
            return false;
    return true;
}

} // namespace kbl::photos::detail
