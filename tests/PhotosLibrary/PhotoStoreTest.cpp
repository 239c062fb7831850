// The stand-in store itself: catalogue paths that leave the library, Recently Deleted, changes
// that fail as a whole, the change sequence, and use from several threads.

#include "PhotosFixture.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <vector>

namespace kbl::testing {
namespace {

using photos::Asset;

class PhotoStoreTest : public PhotosFixture {};

TEST_F(PhotoStoreTest, CataloguePathsThatLeaveTheLibraryAreRefused)
{
    // Lies next to the library folder and is a real video, so a refusal cannot be put down to a
    // missing or unreadable file.
    const QString outside = path(QStringLiteral("outside.mov"));
    ASSERT_TRUE(QFile::copy(clip(), outside));
    const struct {
        const char *what;
        std::function<QString(const QString &id)> path; // the catalogue's new path for the asset
    } cases[] = {
        {"parent steps", [](const QString &) { return QStringLiteral("../outside.mov"); }},
        {"steps inside a path", [](const QString &id) { return QStringLiteral("originals/") + id + QStringLiteral("/../../../outside.mov"); }},
        {"absolute", [&](const QString &) { return outside; }},
        {"the library folder itself", [](const QString &) { return QStringLiteral("."); }},
        {"a link inside pointing out",
         [&](const QString &id) {
             // The path's text stays inside the library; only following the link shows that it
             // ends outside. The asset was added before this runs, so its folder is there to hold
             // the link.
             const QString link = QStringLiteral("originals/") + id + QStringLiteral("/link.mov");
             EXPECT_TRUE(QFile::link(outside, root() + QLatin1Char('/') + link));
             return link;
         }},
    };
    for (const auto &c : cases) {
        // Each case gets an asset of its own; those spoiled by earlier cases stay in the library.
        const QString id = add({.cloudOnly = false});
        sql(QStringLiteral("UPDATE resources SET path = ? WHERE asset_id = ?"), {c.path(id), id});
        const Asset asset = this->asset(id);

        EXPECT_FALSE(store->requestVideo(asset, {})) << c.what;
        EXPECT_FALSE(store->requestImage(asset, QSize(64, 64), photos::ContentMode::aspectFit, {})) << c.what;
        const QString copy = path(QStringLiteral("copy.mov"));
        const auto error = store->writeData(asset.resources.first(), copy, {});
        // Stops the test here if there is no error, since the next line reads its code.
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->code, photos::ErrorCode::transferFailed) << c.what;
        // All cases share this file name, so a copy left by one would also spoil the check in the
        // next.
        EXPECT_FALSE(QFileInfo::exists(copy)) << c.what;

        // The library neither reads it in place nor exports it.
        const auto source = await(library->prepareSource(itemFor(id)));
        EXPECT_FALSE(source.hasValue()) << c.what;
        EXPECT_TRUE(workFiles().isEmpty()) << c.what;
    }
}

TEST_F(PhotoStoreTest, RecentlyDeletedKeepsVideosThirtyDays)
{
    QDateTime now = utc(2025, 1, 1);
    // The stores read now through the reference each time they ask, so assigning to it below moves
    // the time for both. The prompt has to be set after this call, because it belongs to the store
    // that was just made.
    openStores([&now] { return now; });
    store->setDeletionPrompt([](QList<Asset>) -> QCoro::Task<bool> { co_return true; });
    const QString album = addAlbum(QStringLiteral("Trips"));
    const QString early = add({.albums = {album}});
    const QString late = add({});
    auto remove = [&](const QString &id) {
        const auto error = QCoro::waitFor(store->performChanges(
            [&](photos::ChangeRequests &changes) { changes.deleteAssets({asset(id)}); }));
        EXPECT_FALSE(error);
    };
    remove(early);
    // The first video is thus deleted on 1 January and the second on 11 January.
    now = now.addDays(10);
    remove(late);
    EXPECT_TRUE(store->fetchVideoAssets().isEmpty());
    // Deleted videos vanish from the normal listing at once, while the owner can still list them.
    EXPECT_EQ(owner->deletedAssets().size(), 2);
    EXPECT_TRUE(store->deletedAssets().isEmpty()); // not the application's to see

    now = utc(2025, 1, 30); // 29 days after the first deletion
    EXPECT_EQ(owner->purge(), 0);
    now = utc(2025, 1, 31);
    // Exactly 30 days after the first deletion, at the same hour, so the limit itself counts as
    // over. The second video has been there for only 20 days and stays.
    EXPECT_EQ(owner->purge(), 1);
    EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/originals/") + early));
    EXPECT_TRUE(QFileInfo::exists(storedFile(late)));

    // Counts only what came back: the purged video is passed over without failing the call.
    EXPECT_EQ(owner->restore({late, early}), 1);
    ASSERT_EQ(store->fetchVideoAssets().size(), 1);
    EXPECT_EQ(store->fetchVideoAssets().first().localIdentifier, late);

    // The application's store tidies up when it opens.
    remove(late);
    // The deletion was on 31 January, so this is 12 March, well past the 30 days. Nothing calls
    // purge this time; opening the stores has to do it.
    now = now.addDays(40);
    openStores([&now] { return now; });
    EXPECT_TRUE(owner->deletedAssets().isEmpty());
}

TEST_F(PhotoStoreTest, AFailedChangeLeavesNothingBehind)
{
    const QString trips = addAlbum(QStringLiteral("Trips"));
    // A copy, because the change below asks for its file to be moved, and clip() hands out the
    // same file for the whole test.
    const QString work = path(QStringLiteral("work.mov"));
    ASSERT_TRUE(QFile::copy(clip(), work));
    const qint64 before = owner->fetchVideoAssetCount();
    // The new video is valid, but the album addition names an asset that does not exist.
    const auto error = QCoro::waitFor(store->performChanges([&](photos::ChangeRequests &changes) {
        auto &request = changes.creationRequestForAsset();
        photos::ResourceOptions move;
        move.shouldMoveFile = true;
        // A failed ASSERT here leaves only the lambda, not the test; the checks after the change
        // still run.
        ASSERT_TRUE(request.addResource(photos::ResourceType::video, work, move));
        // The placeholder stands for an asset of this same change, which can be put in an album
        // before it is stored.
        changes.changeRequest(photos::Album{trips, {}, true})->addAssets(
            {*request.placeholderForCreatedAsset(), QStringLiteral("00000000-0000-0000-0000-000000000000")});
    }));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, photos::ErrorCode::notFound);
    EXPECT_EQ(owner->fetchVideoAssetCount(), before);
    EXPECT_TRUE(QFileInfo::exists(work)); // moved back
    // No other video was added in this test, so a single folder here would be a leftover of the
    // failed change.
    EXPECT_TRUE(QDir(root() + QStringLiteral("/originals")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(PhotoStoreTest, ApplicationWithoutAccessChangesNothing)
{
    // Set through the owner and obeyed by the application's store, which is already open: the
    // status is shared through the library and not fixed at opening.
    ASSERT_TRUE(owner->setAuthorization(photos::AuthorizationStatus::denied));
    const auto error = QCoro::waitFor(
        store->performChanges([](photos::ChangeRequests &changes) { changes.creationRequestForAlbum(QStringLiteral("X")); }));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, photos::ErrorCode::notAuthorized);
    EXPECT_TRUE(owner->albums().isEmpty());
}

// Every stored change moves the sequence by one, whichever store or process stores it; reads,
// empty changes and changes that are declined or fail leave it.
TEST_F(PhotoStoreTest, EveryStoredChangeMovesTheSequence)
{
    const QString kept = add({});
    const QString gone = add({});
    // Captured by reference, so the prompt declines until the row for the allowed deletion sets it
    // to true.
    bool answer = false;
    store->setDeletionPrompt([&answer](QList<Asset>) -> QCoro::Task<bool> { co_return answer; });
    const auto removeThroughTheApplication = [&](const QString &id) {
        return QCoro::waitFor(store->performChanges([&](photos::ChangeRequests &changes) { changes.deleteAssets({asset(id)}); }));
    };
    // The rows build on each other and must keep their order: the declined deletion leaves the
    // video for the allowed one, restoring needs that deletion, and the purge finds nothing
    // because the video has been restored.
    const struct {
        const char *what;
        std::function<void()> act;
        qint64 moves;
    } cases[] = {
        {"a new video", [&] { add({}); }, 1},
        {"a new album", [&] { addAlbum(QStringLiteral("Trips")); }, 1},
        {"a change of access", [&] { owner->setAuthorization(photos::AuthorizationStatus::limited, {kept, gone}); }, 1},
        {"reading", [&] { store->fetchVideoAssets(); owner->albums(); store->changeSequence(); }, 0},
        {"an empty change", [&] { QCoro::waitFor(store->performChanges([](photos::ChangeRequests &) {})); }, 0},
        {"a deletion the user declined", [&] { EXPECT_TRUE(removeThroughTheApplication(gone)); }, 0},
        {"a deletion the user allowed",
         [&] {
             answer = true;
             EXPECT_FALSE(removeThroughTheApplication(gone));
         },
         1},
        {"restoring nothing", [&] { EXPECT_EQ(owner->restore({kept}), 0); }, 0},
        {"restoring", [&] { EXPECT_EQ(owner->restore({gone}), 1); }, 1},
        {"purging nothing", [&] { EXPECT_EQ(owner->purge(true), 0); }, 0},
        {"an import by another process", [&] { import({clip()}); }, 1},
        {"a listing by another process", [&] { EXPECT_EQ(tool({QStringLiteral("list")}).code, 0); }, 0},
    };
    for (const auto &c : cases) {
        // Read anew for each row, so the expected number is relative and the setup's own changes
        // do not matter. A row with 1 that starts at 7 must end at 8.
        const auto before = store->changeSequence();
        ASSERT_TRUE(before) << c.what;
        c.act();
        EXPECT_EQ(store->changeSequence(), *before + c.moves) << c.what;
        // Both stores must agree, whichever of them made the change and also when another process
        // did.
        EXPECT_EQ(owner->changeSequence(), store->changeSequence()) << c.what;
    }
}

TEST_F(PhotoStoreTest, ALibraryFromBeforeTheSequenceGainsIt)
{
    const QString id = add({});
    // Everything that has the library open is closed first, so the next opening meets the older
    // catalogue as it would on a fresh start.
    store.reset();
    owner.reset();
    library.reset();
    sql(QStringLiteral("DROP TABLE changes"));
    // SQLite keeps this number in the database file for the application's use; here it marks the
    // older layout that goes with the dropped table.
    sql(QStringLiteral("PRAGMA user_version = 1"));

    openStores();
    ASSERT_TRUE(store->isOpen()) << store->openError().toStdString();
    // Counting starts at the upgrade: the video added before it is kept but not counted, and the
    // next one makes it 1.
    EXPECT_EQ(store->changeSequence(), 0);
    EXPECT_EQ(asset(id).localIdentifier, id);
    add({});
    EXPECT_EQ(store->changeSequence(), 1);
}

TEST_F(PhotoStoreTest, SeveralThreadsAddAndFetchAtOnce)
{
    // Made before any thread starts, since clip() creates the file on first use; the threads then
    // only read it.
    const QString file = clip();
    const int writers = 8;
    QThreadPool threads; // its own threads, so the store's workers never wait for them
    // Room for all 8 writers and 8 readers at once, so none waits in the queue for another to
    // finish.
    threads.setMaxThreadCount(2 * writers);
    std::vector<QFuture<QString>> adds;
    for (int i = 0; i < writers; ++i) {
        adds.push_back(QtConcurrent::run(&threads, [this, file, i] {
            // Each thread runs its own change to the end, with an event loop of its own.
            QString id;
            const auto error = QCoro::waitFor(store->performChanges([&](photos::ChangeRequests &changes) {
                auto &request = changes.creationRequestForAsset();
                photos::ResourceOptions options;
                options.originalFilename = QStringLiteral("IMG_%1.MOV").arg(i);
                request.addResource(photos::ResourceType::video, file, options);
                id = request.placeholderForCreatedAsset().value_or(QString());
            }));
            // A failed change gives an empty identifier, which the check after the loops looks
            // for.
            return error ? QString() : id;
        }));
    }
    std::vector<QFuture<qint64>> reads;
    for (int i = 0; i < 8; ++i)
        reads.push_back(QtConcurrent::run(&threads, [this] { return qint64(store->fetchVideoAssets().size()); }));
    QStringList ids;
    for (auto &f : adds)
        ids << f.result();
    // A read may fall before, between or after the additions, so any count from 0 to 8 is right.
    for (auto &f : reads)
        EXPECT_LE(f.result(), writers);
    EXPECT_FALSE(ids.contains(QString()));
    // Two changes given the same identifier would leave fewer than 8 here.
    ids.removeDuplicates();
    EXPECT_EQ(ids.size(), writers);
    EXPECT_EQ(store->fetchVideoAssets().size(), writers);
}

} // namespace
} // namespace kbl::testing
