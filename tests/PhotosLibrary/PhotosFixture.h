/*
 * Gives each test a fresh library with two photo stores open on it, one as the application and one
 * as the owner, and a PhotosLibrary working on the application's store. SetUp opens them through
 * openStores and grants access; a test then fills the library with add, addAlbum or import and
 * looks at the result through either store. The stores, the tool and the direct SQL meet only in
 * the files under root(), so a change made by one is seen by the others there. Calling openStores
 * again replaces all three objects, and anything set on the old ones, such as a deletion prompt,
 * must be set again.
 */
#pragma once

#include "../support/AwaitTask.h"

// A real photo store in a temporary folder: the application's view (with full access unless a
// test changes it), the owner's view for filling it, tiny clips to put in, direct SQL for
// catalogues that went wrong, and the kobalin-photos command run as a process of its own.

#include "MediaFixtures.h"
#include "Photos/PhotoStore.h"
#include "PhotosLibrary/PhotosLibrary.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <memory>

namespace kbl::testing {


// The defaults describe a plain visible video of the user's own library, so a test names only the
// fields it cares about and add({}) is enough for the rest.
struct NewVideo {
    QString name = QStringLiteral("clip.mov");
    std::optional<QDateTime> date;
    std::optional<photos::Location> location;
    bool favorite = false;
    bool hidden = false;
    quint32 subtypes = 0;
    quint32 source = photos::SourceType::userLibrary;
    bool cloudOnly = false;
    QList<int> extraResources; // types of further resources (copies of the clip)
    QStringList albums;        // identifiers
    QString clip;              // empty: the default clip
};

class PhotosFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir().mkpath(mediaDir());
        openStores();
        ASSERT_TRUE(store->isOpen()) << store->openError().toStdString();
        // The status is kept in the library, so a test that calls openStores again still has
        // access.
        ASSERT_TRUE(store->setAuthorization(photos::AuthorizationStatus::authorized));
    }

    void openStores(std::function<QDateTime()> now = {})
    {
        // Goes first because it refers to the store that the next line replaces. Each new store is
        // built before the old one in its pointer is destroyed, so on a second call both are open
        // for a moment.
        library.reset();
        store = std::make_unique<photos::PhotoStore>(root(), photos::PhotoStore::Options{photos::Client::application, now});
        owner = std::make_unique<photos::PhotoStore>(root(), photos::PhotoStore::Options{photos::Client::owner, now});
        library = std::make_unique<PhotosLibrary>(workDir(), *store);
    }

    // The clips and the work folder lie beside the library folder, not in it, so files there
    // cannot be mistaken for stored ones.
    QString root() const { return m_dir.filePath(QStringLiteral("Photos.kblphotos")); }
    QString workDir() const { return m_dir.filePath(QStringLiteral("work/kbl-work")); }
    QString mediaDir() const { return m_dir.filePath(QStringLiteral("media")); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A clip made once per test, 160×90 unless a spec is given.
    QString clip(const QString &name = QStringLiteral("default.mp4"),
                 const fixtures::ClipSpec &spec = fixtures::ClipSpec())
    {
        const QString file = mediaDir() + QLatin1Char('/') + name;
        // Only the name decides whether a file is reused: a second call with the same name and
        // another spec gets the first clip. Give each spec its own name.
        if (!QFileInfo::exists(file)) {
            const auto error = fixtures::makeClip(file, spec);
            // The message is evaluated only when the check fails, which is when there is an error
            // to read.
            EXPECT_FALSE(error) << error->toStdString();
        }
        return file;
    }

    // Adds a video through the owner, copying the clip; answers its identifier.
    QString add(const NewVideo &video)
    {
        const QString file = video.clip.isEmpty() ? clip() : video.clip;
        QString id;
        auto error = QCoro::waitFor(owner->performChanges([&](photos::ChangeRequests &changes) {
            photos::AssetCreationRequest &request = changes.creationRequestForAsset();
            photos::ResourceOptions options;
            options.originalFilename = video.name;
            options.cloudOnly = video.cloudOnly;
            EXPECT_TRUE(request.addResource(photos::ResourceType::video, file, options));
            for (int type : video.extraResources)
                request.addResource(type, file, options);
            // These fields belong to the asset and are set once, whereas name and cloudOnly go
            // with each resource, the extra ones included.
            request.creationDate = video.date;
            request.location = video.location;
            request.isFavorite = video.favorite;
            request.isHidden = video.hidden;
            request.mediaSubtypes = video.subtypes;
            request.sourceType = video.source;
            // The identifier is known before the change is stored, so the albums below can take
            // the video in the same change.
            id = request.placeholderForCreatedAsset().value_or(QString());
            for (const QString &album : video.albums)
                if (auto *change = changes.changeRequest(photos::Album{album, {}, false}))
                    change->addAssets({id});
        }));
        EXPECT_FALSE(error) << error->localizedDescription.toStdString();
        return id;
    }

    struct ToolResult {
        int code = -1;
        QString out;
        QString err;
    };

    // Blocks until the tool ends, without running the test's event loop. An empty library argument
    // means this fixture's own.
    ToolResult tool(const QStringList &args, const QString &library = {})
    {
        QProcess process;
        process.start(QStringLiteral(KBL_PHOTOS_TOOL),
                      QStringList{QStringLiteral("--library"), library.isEmpty() ? root() : library} + args);
        EXPECT_TRUE(process.waitForFinished(60000));
        // An exit code means something only after a normal exit, so a crash is given as -1.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }

    // Imports through the tool; answers the new identifier.
    QString import(const QStringList &args)
    {
        // The tool prints the identifier on a line of its own, hence the trimming. Further
        // arguments, such as an album, are passed on as they are.
        const ToolResult r = tool(QStringList{QStringLiteral("import")} + args);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        return r.out.trimmed();
    }

    QString addAlbum(const QString &title, bool acceptsContent = true)
    {
        QString id;
        auto error = QCoro::waitFor(owner->performChanges([&](photos::ChangeRequests &changes) {
            id = changes.creationRequestForAlbum(title, acceptsContent).albumIdentifier();
        }));
        EXPECT_FALSE(error);
        return id;
    }

    // Asks the owner, so it works whatever access the application has. An unknown identifier fails
    // the test but still gives an empty asset, so the caller runs on.
    photos::Asset asset(const QString &id) const
    {
        const auto found = owner->fetchAsset(id);
        EXPECT_TRUE(found) << id.toStdString();
        return found.value_or(photos::Asset());
    }

    // The file of the asset's first resource, as stored.
    QString storedFile(const QString &id, int index = 0)
    {
        // Paths in the catalogue are relative to the library folder. The index is the resource's
        // position, 0 being the first.
        return root() + QLatin1Char('/') + sqlValue(QStringLiteral("SELECT path FROM resources WHERE asset_id = ? AND position = ?"),
                                                    {id, index}).toString();
    }

    // A statement against the catalogue behind the store's back; bound values only.
    QVariant sqlValue(const QString &statement, const QVariantList &binds = {})
    {
        QVariant value;
        {
            // The inner block ends the query and the connection object before removeDatabase,
            // which must not be called while either is in use. The name is fixed, so calls must
            // not overlap.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
            db.setDatabaseName(root() + QStringLiteral("/library.sqlite"));
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.prepare(statement));
            for (const QVariant &b : binds)
                q.addBindValue(b);
            EXPECT_TRUE(q.exec()) << statement.toStdString();
            // Takes the first column of the first row. A statement without rows, such as an
            // UPDATE, leaves the value invalid, which is not an error.
            if (q.next())
                value = q.value(0);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
        return value;
    }
    void sql(const QString &statement, const QVariantList &binds = {}) { sqlValue(statement, binds); }

    // A queue item for an asset, as a scan would have made it.
    static QueueItem itemFor(const QString &id, const QString &fileName = QStringLiteral("clip.mov"), bool cloudOnly = false)
    {
        // Does not look the asset up, so an item can also be made for one that is missing or
        // spoiled.
        QueueItem item;
        item.sourceRef = SourceRef::photos(id);
        item.id = item.sourceRef.key();
        item.fileName = fileName;
        item.isCloudOnly = cloudOnly;
        item.state = ItemState::done;
        return item;
    }

    QStringList workFiles() const
    {
        // Hidden and system entries are listed too, so a leftover temporary file with a leading
        // dot is not missed. A folder that does not exist gives an empty list.
        return QDir(workDir()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    // The hour is noon unless given, so two dates made this way lie whole days apart.
    static QDateTime utc(int y, int m, int d, int h = 12) { return QDateTime(QDate(y, m, d), QTime(h, 0), QTimeZone::utc()); }

    // Members are destroyed in reverse order: the library before the stores, and the folder last,
    // when nothing has files open in it any more.
    QTemporaryDir m_dir;
    std::unique_ptr<photos::PhotoStore> store; // the application's view
    std::unique_ptr<photos::PhotoStore> owner; // the owner's view, for filling and checking
    std::unique_ptr<PhotosLibrary> library;
};

} // namespace kbl::testing
