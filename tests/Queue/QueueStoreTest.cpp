/*
 * Checks how a QueueStore keeps one batch as queue.json in its folder: what it creates, replaces,
 * deletes, sets aside or refuses to touch. The tests that write do so in a temporary folder of
 * their own and judge save() by what is on disk or by what load() gives back afterwards. Many
 * compare raw bytes with the encoding of goldenBatch(), so they rely on that encoding being the
 * same on each call. The last two tests need no store, only the static functions.
 */
#include "Queue/QueueStore.h"
#include "QueueSamples.h"
#include "../support/FileContents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace kbl;
using namespace kbl::samples;
using kbl::testing::modeOf;
using kbl::testing::readAll;
using kbl::testing::write;

TEST(QueueStore, CreatesAPrivateFolderAndFile)
{
    QTemporaryDir root;
    const QString dir = root.filePath(QStringLiteral("deep/state"));
    QueueStore store(dir);
    EXPECT_TRUE(QFileInfo(dir).isDir());
    EXPECT_EQ(modeOf(dir), 0700u);
    // The missing parent is created along the way and must be just as private as the folder asked
    // for.
    EXPECT_EQ(modeOf(root.filePath(QStringLiteral("deep"))), 0700u);
    EXPECT_EQ(store.url(), dir + QStringLiteral("/queue.json"));
    // Building a store makes the folder only; the file appears with the first save.
    EXPECT_FALSE(QFileInfo::exists(store.url()));

    store.save(goldenBatch());
    EXPECT_EQ(modeOf(store.url()), 0600u);
    EXPECT_EQ(readAll(store.url()), *goldenBatch().encode());
    // Hidden files are listed too, so a temporary file left over from saving would show up here.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("queue.json")});

    // An existing folder keeps its own mode.
    const QString shared = root.filePath(QStringLiteral("shared"));
    QDir().mkdir(shared);
    // Owner 7 and group 5, which is the 0750 expected below. A store that applied its own 0700 to
    // folders it did not create would fail here.
    QFile::setPermissions(shared, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    QueueStore other(shared);
    EXPECT_EQ(modeOf(shared), 0750u);
}

TEST(QueueStore, SaveLoadAndDelete)
{
    QTemporaryDir root;
    QueueStore store(root.path());
    EXPECT_FALSE(store.load());
    store.save(std::nullopt); // nothing to delete: nothing happens
    EXPECT_FALSE(QFileInfo::exists(store.url()));

    store.save(goldenBatch());
    const auto loaded = store.load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->items, goldenBatch().items);
    EXPECT_EQ(loaded->batchID, goldenBatch().batchID);

    // Loading leaves converting items alone and does not touch the file.
    QueueFile converting = goldenBatch();
    // Putting converting items back is the separate step QueueStore::recovery(), so load() has to
    // hand this state back unchanged.
    converting.items[0].state = ItemState::converting;
    store.save(converting);
    const QByteArray before = readAll(store.url());
    EXPECT_EQ(store.load()->items[0].state, ItemState::converting);
    EXPECT_EQ(readAll(store.url()), before);

    store.save(std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(store.url()));
    EXPECT_FALSE(store.load());
}

TEST(QueueStore, ABatchThatCannotBeEncodedLeavesTheFileAsItWas)
{
    QTemporaryDir root;
    QueueStore store(root.path());
    store.save(goldenBatch());
    const QByteArray before = readAll(store.url());
    QueueFile bad = goldenBatch();
    // JSON cannot express infinity, so this batch has no encoding, and the bytes of the save
    // before it must survive.
    bad.activeSeconds = INFINITY;
    store.save(bad);
    EXPECT_EQ(readAll(store.url()), before);
}

TEST(QueueStore, FilesThatAreNoBatch)
{
    const QByteArray good = *goldenBatch().encode();
    QByteArray lacksKey = good;
    // Renames one key, which leaves well-formed JSON that lacks a title. It relies on the encoder
    // writing no space after the colon: otherwise nothing would be replaced, the text would still
    // be a good batch and the load below would succeed.
    lacksKey.replace("\"title\":\"Birthday\"", "\"name\":\"Birthday\"");
    // From not JSON at all to nearly a batch: empty, an open brace, a missing key, and a good text
    // cut after 100 bytes.
    for (const QByteArray &text : {QByteArray(), QByteArray("{"), lacksKey, good.left(100)}) {
        QTemporaryDir root;
        QueueStore store(root.path());
        write(store.url(), text);
        EXPECT_FALSE(store.load()) << text.left(40).constData();
        EXPECT_EQ(readAll(store.url()), text); // left on disk as it was
    }
}

TEST(QueueStore, AnUnreadableFileIsSetAsideBeforeANewBatchReplacesIt)
{
    // The blocks below share this folder and run in order, so the names of set-aside files add up:
    // .unreadable, then -2, then -3, and the last block checks that no -4 appears.
    QTemporaryDir root;
    const QByteArray damaged = goldenBatch().encode()->left(300);
    {
        QueueStore store(root.path());
        write(store.url(), damaged);
        EXPECT_FALSE(store.load());
        store.save(goldenBatch());
        EXPECT_EQ(readAll(store.url() + QStringLiteral(".unreadable")), damaged);
        EXPECT_EQ(readAll(store.url()), *goldenBatch().encode());
    }
    {
        // Also without a load first, and never over an earlier set-aside file.
        QueueStore store(root.path());
        // Overwrites the good batch the first block left. This store has loaded nothing, so save()
        // itself has to find out that the file does not read.
        write(store.url(), "garbage");
        store.save(goldenBatch());
        EXPECT_EQ(readAll(store.url() + QStringLiteral(".unreadable")), damaged);
        EXPECT_EQ(readAll(store.url() + QStringLiteral(".unreadable-2")), QByteArray("garbage"));
        EXPECT_EQ(readAll(store.url()), *goldenBatch().encode());
    }
    {
        // Closing a batch never deletes a file that did not read.
        QueueStore store(root.path());
        write(store.url(), "more garbage");
        // For a good file this call means delete; for one that does not read, it has to mean set
        // aside.
        store.save(std::nullopt);
        EXPECT_FALSE(QFileInfo::exists(store.url()));
        EXPECT_EQ(readAll(store.url() + QStringLiteral(".unreadable-3")), QByteArray("more garbage"));
    }
    {
        // A good file written by someone else is simply replaced.
        QueueStore writer(root.path());
        writer.save(goldenBatch());
        // A second store that knows nothing of the first one's save. The file decodes, so there is
        // nothing to preserve and no set-aside copy is made.
        QueueStore store(root.path());
        QueueFile next = goldenBatch();
        next.userPaused = false;
        store.save(next);
        EXPECT_FALSE(QFileInfo::exists(store.url() + QStringLiteral(".unreadable-4")));
        EXPECT_FALSE(store.load()->userPaused);
    }
}

// A file that cannot be read for lack of access may still be the record of a batch: it is neither
// set aside nor replaced, and reads again once it can be read.
TEST(QueueStore, AFileThatCannotBeReadIsLeftAlone)
{
    struct NoAccess final : files::SystemFileOperations {
        QString denied;
        // Refuses one path and leaves everything else to the real file system. An empty `denied`
        // equals no real path, so clearing it gives access back.
        bool isReadable(const QString &path) override { return path != denied && SystemFileOperations::isReadable(path); }
    };
    QTemporaryDir root;
    auto files = std::make_shared<NoAccess>();
    QueueStore store(root.path(), files);
    write(store.url(), *goldenBatch().encode());
    files->denied = store.url();
    EXPECT_FALSE(store.load());

    QueueFile next = goldenBatch();
    next.userPaused = false;
    // Neither replacing nor deleting may go through while the file is unreadable; the listing
    // below also rules out a set-aside copy.
    store.save(next);
    store.save(std::nullopt);
    EXPECT_EQ(readAll(store.url()), *goldenBatch().encode());
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("queue.json")});

    files->denied.clear();
    const auto loaded = store.load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->items, goldenBatch().items);
    // The same store saves again once access is back, so an earlier refusal must not stick.
    store.save(next);
    EXPECT_FALSE(store.load()->userPaused);
}

TEST(QueueStore, ConcurrentSavesAndLoadsNeverSeeAMixture)
{
    QTemporaryDir root;
    QueueStore store(root.path());
    QueueFile a = goldenBatch();
    QueueFile b = goldenBatch();
    // Doubles the list, so `a` has two items and `b` has four. Any other count in a loaded batch
    // would be a mixture of the two.
    b.items.append(b.items);
    // The file must exist before the threads start. Otherwise the reader could load ahead of the
    // first save, get nothing and count that as a failure.
    store.save(a);
    std::atomic<bool> bad = false;
    std::thread writer([&] {
        // Even rounds save the four items of `b`, odd rounds the two of `a`, so the file's length
        // keeps changing under the reader.
        for (int i = 0; i < 200; ++i)
            store.save(i % 2 ? a : b);
    });
    std::thread reader([&] {
        for (int i = 0; i < 200; ++i) {
            const auto loaded = store.load();
            // Finding no batch is as bad as a wrong count: a replacement must not leave a moment
            // without a readable file. The thread only sets a flag, which is checked after both
            // have been joined.
            if (!loaded || (loaded->items.size() != 2 && loaded->items.size() != 4))
                bad = true;
        }
    });
    writer.join();
    reader.join();
    EXPECT_FALSE(bad);
}

TEST(QueueStore, RecoveryPutsConvertingItemsBackOnly)
{
    QueueFile batch = goldenBatch();
    // The fully filled item of the sample, so a recovery that dropped its reason, output or times
    // would show in the comparison.
    QueueItem converting = batch.items[1];
    converting.state = ItemState::converting;
    batch.items = {item(QStringLiteral("/w"), ItemState::waiting), converting, item(QStringLiteral("/d"), ItemState::done),
                   item(QStringLiteral("/k"), ItemState::kept), item(QStringLiteral("/c"), ItemState::cleared)};
    const QueueFile recovered = QueueStore::recovery(batch);
    ASSERT_EQ(recovered.items.size(), 5);
    EXPECT_EQ(recovered.items[1].state, ItemState::waiting);
    QueueItem expected = converting;
    expected.state = ItemState::waiting;
    EXPECT_EQ(recovered.items[1], expected); // reason and outputRef stay
    // The other states, waiting, done, kept and cleared, have to come through unchanged in every
    // field.
    for (int i : {0, 2, 3, 4})
        EXPECT_EQ(recovered.items[i], batch.items[i]);
    EXPECT_EQ(recovered.batchID, batch.batchID);
    EXPECT_EQ(recovered.activeSeconds, batch.activeSeconds);
    EXPECT_EQ(recovered.userPaused, batch.userPaused);
    EXPECT_EQ(batch.items[1].state, ItemState::converting); // the original is untouched
}

TEST(QueueStore, DefaultDirectoryIsUnderTheUserDataFolder)
{
    const QString dir = QueueStore::defaultDirectory();
    EXPECT_TRUE(dir.endsWith(QStringLiteral("/Kobalin"))) << qPrintable(dir);
    EXPECT_TRUE(dir.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
}
