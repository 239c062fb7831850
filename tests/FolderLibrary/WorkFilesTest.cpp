/*
 * Follows work files from the moment workURL hands out a path until removeWorkFiles deletes its
 * folder. In between, the folder is listed in folder-work.json in the state folder, and the tests
 * read and rewrite that registry directly to plant entries the library would not write itself. An
 * entry alone does not permit deletion: the folder also has to pass as one of ours. One test needs
 * a second real volume and skips itself when there is none.
 */
#include "FolderTestSupport.h"

#include "Json/Json.h"
#include "Trash/Trash.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <sys/stat.h>

using namespace kbl;
using kbl::testing::await;
using kbl::testing::FaultyFiles;
using kbl::testing::FolderTest;

namespace {

// Uses lstat, so a link reports its own mode and not its target's. The special bits are kept, and
// -1 stands for a path that cannot be examined, which no real mode can equal.
int modeOf(const QString &p)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(p).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

class WorkFilesTest : public FolderTest {
protected:
    // A registry that does not parse or is not an array marks the test as failed but still gives
    // an empty list, so the caller can go on. Entries that are not strings come back as empty
    // strings.
    QStringList registry() const
    {
        QStringList list;
        const auto document = json::parse(contents(stateFolder() + QStringLiteral("/folder-work.json")));
        EXPECT_TRUE(document && document->isArray());
        if (document)
            for (const QJsonValue &value : document->toArray())
                list.append(value.toString());
        return list;
    }
    // Writes the bytes as given, so a test can plant broken JSON. The ASSERT leaves only this
    // method when it fails; the calling test goes on.
    void writeRegistry(const QByteArray &bytes) const
    {
        QDir().mkpath(stateFolder());
        QFile out(stateFolder() + QStringLiteral("/folder-work.json"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    }
};

TEST_F(WorkFilesTest, PrepareSource)
{
    const QString movie = file(QStringLiteral("V/a.mov"));
    const QString locked = file(QStringLiteral("V/locked.mov"));
    folder(QStringLiteral("V/dir.mov"));
    auto files = std::make_shared<FaultyFiles>();
    // The file exists and is readable in fact. Only these operations report it as unreadable,
    // which also works when the tests run as root.
    files->unreadable = {locked};
    auto lib = library({}, files);

    const auto ok = await(lib->prepareSource(doneItem(movie, std::nullopt)));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->url(), movie);
    ok->cleanup();
    EXPECT_TRUE(exists(movie)); // cleaning up a file of the user's does nothing

    QueueItem photo;
    photo.sourceRef = SourceRef::photos(QStringLiteral("ABC"));
    // A missing file, an unreadable one, a folder with a movie's name and a photo-library item all
    // have to give the same message, since it is worded for the user and not for the cause.
    for (const QueueItem &item : {doneItem(path(QStringLiteral("V/gone.mov")), std::nullopt), doneItem(locked, std::nullopt),
                                  doneItem(path(QStringLiteral("V/dir.mov")), std::nullopt), photo}) {
        const auto failed = await(lib->prepareSource(item));
        ASSERT_FALSE(failed) << item.id.toStdString();
        EXPECT_EQ(failed.error().errorDescription(), QStringLiteral("the original couldn't be found"));
    }
}

TEST_F(WorkFilesTest, WorkFilesAreFreshPrivateAndRegistered)
{
    const QString movie = file(QStringLiteral("V/a.mov"));
    auto lib = library();
    // workURL makes the folder but not the file in it. Two calls for the same movie get different
    // folders, so their results cannot overwrite each other.
    const QString first = lib->workURL(doneItem(movie, std::nullopt), QStringLiteral("mov"));
    const QString second = lib->workURL(doneItem(movie, std::nullopt), QStringLiteral("m4v"));

    // An upper-case UUID and the extension that was asked for; the original's name does not
    // appear.
    static const QRegularExpression name(QStringLiteral(
        "^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.(mov|m4v)$"));
    for (const QString &work : {first, second}) {
        const QFileInfo info(work);
        EXPECT_TRUE(name.match(info.fileName()).hasMatch()) << work.toStdString();
        EXPECT_FALSE(info.exists());
        // On the original's device, in the user's cache, never in the shared temporary folder.
        EXPECT_EQ(QFileInfo(info.path()).path(), cacheFolder() + QStringLiteral("/Kobalin/work"));
        EXPECT_EQ(modeOf(info.path()), 0700);
        // A rename works only within one file system, so the work folder has to be on the
        // original's device for the finished file to be moved into place without a copy.
        EXPECT_EQ(files::status(info.path())->device, files::status(movie)->device);
    }
    EXPECT_NE(QFileInfo(first).path(), QFileInfo(second).path());
    EXPECT_TRUE(first.endsWith(QLatin1String(".mov")));
    EXPECT_TRUE(second.endsWith(QLatin1String(".m4v")));

    // Entries are the folders, not the files, in the order they were handed out.
    EXPECT_EQ(registry(), (QStringList{QFileInfo(first).path(), QFileInfo(second).path()}));
    EXPECT_EQ(modeOf(stateFolder()), 0700);
    EXPECT_EQ(modeOf(lib->workRegistry()), 0600);
    // The stored form follows the file conventions.
    EXPECT_EQ(contents(lib->workRegistry()), json::encode(QJsonArray::fromStringList(registry())).value());
    // The literal stands for a bracket, a quote, a backslash and a slash: slashes are stored
    // escaped.
    EXPECT_TRUE(contents(lib->workRegistry()).startsWith("[\"\\/"));
}

// A state folder that is already there is the user's: registering work folders and trashing
// an original write into it but leave its mode as it was.
TEST_F(WorkFilesTest, AStateFolderThatIsThereKeepsItsMode)
{
    // Made before the library is used, because a missing state folder would be made with mode 0700
    // and there would be no earlier mode to keep.
    ASSERT_TRUE(QDir().mkpath(stateFolder()));
    ASSERT_EQ(::chmod(QFile::encodeName(stateFolder()).constData(), 0755), 0);
    const QString movie = file(QStringLiteral("V/a.mov"));
    auto lib = library();
    lib->workURL(doneItem(movie, std::nullopt), QStringLiteral("mov"));
    EXPECT_EQ(registry().size(), 1);
    EXPECT_EQ(modeOf(stateFolder()), 0755);

    files::SystemFileOperations system(stateFolder());
    const trash::Outcome trashed = trash::moveToTrash(movie, system, stateFolder());
    ASSERT_TRUE(trashed.ok()) << trashed.error.toStdString();
    EXPECT_EQ(modeOf(stateFolder()), 0755);
}

TEST_F(WorkFilesTest, SharedFallbackIsRegisteredOnce)
{
    // A source with no place on any volume gets the shared folder.
    auto lib = library();
    // A relative path cannot be placed on a volume, which leads to the fallback.
    const QueueItem nowhere = doneItem(QStringLiteral("relative/a.mov"), std::nullopt);
    const QString a = lib->workURL(nowhere, QStringLiteral("mov"));
    const QString b = lib->workURL(nowhere, QStringLiteral("mov"));
    const QString shared = cacheFolder() + QStringLiteral("/Kobalin/kbl-work");
    EXPECT_EQ(QFileInfo(a).path(), shared);
    EXPECT_EQ(QFileInfo(b).path(), shared);
    // Both files share one folder here, so their own names have to keep them apart.
    EXPECT_NE(a, b);
    EXPECT_EQ(modeOf(shared), 0700);
    EXPECT_EQ(registry(), QStringList{shared});

    // A photo-library source gets a fresh folder in the cache.
    QueueItem photo;
    photo.sourceRef = SourceRef::photos(QStringLiteral("ABC"));
    const QString c = lib->workURL(photo, QStringLiteral("mov"));
    EXPECT_EQ(QFileInfo(QFileInfo(c).path()).path(), cacheFolder() + QStringLiteral("/Kobalin/work"));
    // The shared folder, entered once in spite of two calls, and the photo's own folder.
    EXPECT_EQ(registry().size(), 2);
}

// Adding an entry means reading the list, extending it and writing it back. If two calls read the
// same list, the later write would drop the other's entry and fewer than 16 would remain.
TEST_F(WorkFilesTest, ConcurrentRegistrationsAreAllKept)
{
    const QString movie = file(QStringLiteral("V/a.mov"));
    auto lib = library();
    QList<QFuture<QString>> calls;
    for (int i = 0; i < 16; ++i)
        calls.append(QtConcurrent::run([&] { return lib->workURL(doneItem(movie, std::nullopt), QStringLiteral("mov")); }));
    QSet<QString> folders;
    // result waits for its call to finish, so the registry is read only after all registrations
    // are done.
    for (auto &call : calls)
        folders.insert(QFileInfo(call.result()).path());
    EXPECT_EQ(folders.size(), 16);
    const QStringList listed = registry();
    EXPECT_EQ(listed.size(), 16);
    // Compared as sets, because the order in which the threads register is not fixed. The size
    // check before it would catch duplicates that a set hides.
    EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()), folders);
}

TEST_F(WorkFilesTest, RemovingTouchesOnlyOurOwnFolders)
{
    const QString movie = file(QStringLiteral("V/a.mov"));
    const QString precious = file(QStringLiteral("Precious/only copy.mov"));
    const QString throughLink = file(QStringLiteral("Elsewhere/keep.mov"));
    auto lib = library();
    const QString work = lib->workURL(doneItem(movie, std::nullopt), QStringLiteral("mov"));
    const QString ours = QFileInfo(work).path();
    // writeRandomBytes returns an error if it fails, so false means the file was written.
    ASSERT_FALSE(fixtures::writeRandomBytes(work, 10)); // a leftover work file
    // Deleting the work folder has to remove this link itself and not follow it into Elsewhere.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("Elsewhere")), ours + QStringLiteral("/link")));

    // A link dressed as one of ours, and folders that are not ours at all.
    const QString fakeOurs = cacheFolder() + QStringLiteral("/Kobalin/work/kbl-ABC123");
    ASSERT_TRUE(QFile::link(path(QStringLiteral("Precious")), fakeOurs));
    // Its name has the right form, but its parent is not Kobalin/work.
    const QString sameNameElsewhere = folder(QStringLiteral("Other/work/kbl-XYZ789"));
    // One true entry among six that must be refused. The last starts inside our folder, but its
    // two steps up lead to the Kobalin folder in the cache, so a check of the beginning of the
    // path alone would let it through.
    writeRegistry(json::encode(QJsonArray{ours, path(QStringLiteral("Precious")), fakeOurs, sameNameElsewhere,
                                          path(QStringLiteral("V")), QStringLiteral("/"), ours + QStringLiteral("/../..")})
                      .value());

    lib->removeWorkFiles();
    EXPECT_FALSE(exists(ours));
    // The registry goes even though most entries were refused, so they are not tried again next
    // time.
    EXPECT_FALSE(exists(lib->workRegistry()));
    EXPECT_EQ(contents(precious).size(), 100);
    EXPECT_EQ(contents(throughLink).size(), 100);
    EXPECT_EQ(contents(movie).size(), 100);
    // The link is neither followed nor deleted.
    EXPECT_TRUE(QFileInfo(fakeOurs).isSymLink());
    EXPECT_TRUE(exists(sameNameElsewhere));

    // The next work file starts a new registry.
    const QString next = lib->workURL(doneItem(movie, std::nullopt), QStringLiteral("mov"));
    EXPECT_EQ(registry(), QStringList{QFileInfo(next).path()});
}

// The three texts are not JSON at all, JSON but no array, and an array with a number among its
// strings. None may stop the cleanup, and the broken file is removed each time.
TEST_F(WorkFilesTest, CorruptRegistryCountsAsEmpty)
{
    const QString movie = file(QStringLiteral("V/a.mov"));
    auto lib = library();
    const QString old = QFileInfo(lib->workURL(doneItem(movie, std::nullopt), QStringLiteral("mov"))).path();
    for (const QByteArray &corrupt : {QByteArray("{not json"), QByteArray("{\"a\":1}"), QByteArray("[\"\\/a\",3]")}) {
        writeRegistry(corrupt);
        lib->removeWorkFiles();
        EXPECT_TRUE(exists(old)) << corrupt.toStdString(); // forgotten, so left alone
        EXPECT_FALSE(exists(lib->workRegistry()));
    }
    // Registering over a broken file starts a new list with the fresh folder alone; the older
    // folder is not found again.
    writeRegistry("garbage");
    const QString fresh = QFileInfo(lib->workURL(doneItem(movie, std::nullopt), QStringLiteral("mov"))).path();
    EXPECT_EQ(registry(), QStringList{fresh});
}

TEST_F(WorkFilesTest, WorkFolderOnAnotherVolume)
{
    // /dev/shm is a separate memory file system on most machines: a stand-in for a USB disk.
    const auto shm = files::status(QStringLiteral("/dev/shm"));
    const auto here = files::status(path(QString()));
    if (!shm || !here || shm->device == here->device || !QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        GTEST_SKIP() << "no second writable volume";
    // Deletes itself at the end of the test, but the .kbl-work folder lies beside it in /dev/shm,
    // so that one is left for removeWorkFiles to clear.
    QTemporaryDir volume(QStringLiteral("/dev/shm/kbl-test-XXXXXX"));
    ASSERT_TRUE(volume.isValid());
    const QString movie = volume.filePath(QStringLiteral("a.mov"));
    ASSERT_FALSE(fixtures::writeRandomBytes(movie, 100));

    auto lib = library();
    // Other programs may write to the volume between the two measurements, so they may differ by
    // up to 1 MiB.
    EXPECT_NEAR(double(lib->freeSpace(doneItem(movie, std::nullopt))),
                double(QStorageInfo(volume.path()).bytesAvailable()), double(1 << 20));
    const QString work = lib->workURL(doneItem(movie, std::nullopt), QStringLiteral("mov"));
    const QString volumeFolder = QStringLiteral("/dev/shm/.kbl-work-%1").arg(::geteuid());
    EXPECT_EQ(QFileInfo(QFileInfo(work).path()).path(), volumeFolder);
    EXPECT_EQ(modeOf(volumeFolder), 0700);
    EXPECT_EQ(modeOf(QFileInfo(work).path()), 0700);

    // Saving there is a rename on that volume.
    ASSERT_FALSE(fixtures::writeRandomBytes(work, 50));
    // A rename keeps the inode and a copy gets a new one, so the same number after saving proves
    // that the file was moved.
    const quint64 inode = files::status(work)->inode;
    const auto saved = lib->saveSync(work, doneItem(movie, std::nullopt));
    ASSERT_TRUE(saved);
    EXPECT_EQ(files::status(saved->asFile()->path)->inode, inode);

    lib->removeWorkFiles();
    EXPECT_FALSE(exists(QFileInfo(work).path()));
    EXPECT_FALSE(exists(volumeFolder)); // left empty, so removed
}

TEST_F(WorkFilesTest, FreeSpace)
{
    auto lib = library();
    EXPECT_GT(lib->freeSpace(doneItem(file(QStringLiteral("V/a.mov")), std::nullopt)), 0);
    // Neither the file nor its folder exists, yet an amount above zero has to come back.
    EXPECT_GT(lib->freeSpace(doneItem(path(QStringLiteral("V/gone/b.mov")), std::nullopt)), 0);
    QueueItem photo;
    photo.sourceRef = SourceRef::photos(QStringLiteral("ABC"));
    EXPECT_GT(lib->freeSpace(photo), 0);
}

} // namespace
