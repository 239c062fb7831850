// A whole batch on real files: scan a folder of generated clips, convert them with the real
// engine and item processor, save the new files, clear the originals to the Trash.

#include "../support/AwaitTask.h"
#include "FolderRig.h"
#include "MediaFixtures.h"
#include "Probe/VideoProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kbl;
using namespace kbl::fixtures;
using namespace kbl::testing;

// Two clips drive the two outcomes: the high-rate MOV ends done with a new file beside it, the
// low-rate HEVC clip ends kept with none. Clearing may then act only on the first.
TEST(FolderBatch, ScanConvertSaveAndClearToTheTrash)
{
    // Declared first so that it is destroyed last, since the rig and engine work inside this
    // temporary folder. Its constructor also has to set HOME and the XDG variables before the rig
    // works out its paths.
    UserHome home;
    ASSERT_TRUE(home.isValid());
    const QString videos = home.folder(QStringLiteral("Videos"));
    const QString big = videos + QStringLiteral("/IMG_0001.MOV");
    const QString compact = videos + QStringLiteral("/clip.mp4");
    ASSERT_EQ(makeClip(big, ClipSpec{.width = 320, .height = 240, .seconds = 2, .sound = {SoundTrack{}}, .bitRate = 3'000'000}),
              std::nullopt);
    ASSERT_EQ(makeClip(compact, ClipSpec{.codec = VideoCodec::Hevc, .width = 160, .height = 90, .seconds = 1, .bitRate = 40'000}),
              std::nullopt);
    const QByteArray bigBytes = bytesOf(big);
    const QByteArray compactBytes = bytesOf(compact);

    FolderRig rig(home, videos);
    // The engine holds plain pointers to the rig's router, store and processor, so it must be
    // destroyed before the rig, which this order of declaration gives.
    auto engine = rig.makeEngine();

    auto scanned = awaitTask(rig.folders.scan(0, [](qint64) {}));
    // Two layers are checked before unwrapping: the value awaitTask hands back and the scan's own
    // result inside it.
    ASSERT_TRUE(scanned && *scanned);
    QList<VideoItem> items = **scanned;
    ASSERT_EQ(items.size(), 2);
    // The indexes 0 and 1 used down to the end rest on this order. "IMG_0001.MOV" sorts before
    // "clip.mp4" because the comparison is by character code and upper case comes first.
    std::sort(items.begin(), items.end(), [](const VideoItem &a, const VideoItem &b) { return a.fileName < b.fileName; });
    EXPECT_EQ(items[0].fileName, QStringLiteral("IMG_0001.MOV"));

    QList<QueueFile> finished;
    engine->onFinished = [&](const QueueFile &batch) { finished.append(batch); };
    engine->start(items, ConversionSettings::defaults(), {});
    ASSERT_TRUE(spinUntil([&] { return engine->phase() == EnginePhase::finished(); }, 120));
    ASSERT_EQ(finished.size(), 1);

    // Copies, not references: clearing later changes the engine's items, while these keep the
    // state and output name from before it.
    const QueueItem done = engine->items()[0];
    const QueueItem kept = engine->items()[1];
    ASSERT_EQ(done.state, ItemState::done) << qPrintable(done.reason.value_or(QString()));
    EXPECT_EQ(kept.state, ItemState::kept);
    EXPECT_EQ(kept.reason, QStringLiteral("it was already compact"));
    // The original still occupies its name, so the new file stands next to it under a suffix.
    const QString saved = videos + QStringLiteral("/IMG_0001 (HEVC).mov");
    ASSERT_EQ(done.outputRef, OutputRef::file(saved));
    EXPECT_EQ(done.outputBytes, QFileInfo(saved).size());
    EXPECT_EQ(VideoProbe::probeSync(saved)->videoCodec, QStringLiteral("hvc1"));
    EXPECT_EQ(bytesOf(big), bigBytes); // originals untouched until cleared
    EXPECT_EQ(bytesOf(compact), compactBytes);

    auto cleared = awaitTask(engine->clearOriginals());
    // One, not two: the kept item has no new file to take its original's place.
    ASSERT_EQ(cleared, 1);
    EXPECT_FALSE(engine->lastClearError()) << qPrintable(engine->lastClearError().value_or(QString()));

    // The original is in the Trash with its record; the new file took the original's base name.
    EXPECT_EQ(bytesOf(home.trashFiles() + QStringLiteral("/IMG_0001.MOV")), bigBytes);
    EXPECT_TRUE(QFileInfo::exists(home.path(QStringLiteral("data/Trash/info/IMG_0001.MOV.trashinfo"))));
    // This name and the renamed file's differ only in the case of the extension, so the check
    // needs a case-sensitive file system.
    EXPECT_FALSE(QFileInfo::exists(big));
    EXPECT_FALSE(QFileInfo::exists(saved));
    const QString renamed = videos + QStringLiteral("/IMG_0001.mov");
    EXPECT_EQ(VideoProbe::probeSync(renamed)->videoCodec, QStringLiteral("hvc1"));
    EXPECT_EQ(bytesOf(compact), compactBytes); // a kept original is never touched

    // Read back from disk rather than asked of the engine, which shows that clearing also saved
    // the new states and the renamed output.
    const auto file = rig.store.load();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->items[0].state, ItemState::cleared);
    EXPECT_EQ(file->items[0].outputRef, OutputRef::file(renamed));
    EXPECT_EQ(file->items[1].state, ItemState::kept);

    engine->closeBatch();
    EXPECT_FALSE(QFileInfo::exists(rig.store.url()));
}

// Clearing is taken up again after a kill that came before the batch was saved, and an original
// changed after its conversion stays where it is, whatever the choice.
TEST(FolderBatch, ClearingAfterAKillAndAfterAChange)
{
    UserHome home;
    ASSERT_TRUE(home.isValid());
    const QString videos = home.folder(QStringLiteral("Videos"));
    const QString changed = videos + QStringLiteral("/IMG_0001.MOV");
    const QString plain = videos + QStringLiteral("/IMG_0002.MOV");
    std::uint64_t seed = 0;
    for (const QString &path : {changed, plain})
        ASSERT_EQ(makeClip(path, ClipSpec{.width = 320, .height = 240, .seconds = 1, .bitRate = 3'000'000, .seed = ++seed}),
                  std::nullopt);

    FolderRig rig(home, videos);
    auto engine = rig.makeEngine();

    auto scanned = awaitTask(rig.folders.scan(0, [](qint64) {}));
    ASSERT_TRUE(scanned && *scanned);
    engine->start(**scanned, ConversionSettings::defaults(), {});
    ASSERT_TRUE(spinUntil([&] { return engine->phase() == EnginePhase::finished(); }, 120));
    ASSERT_EQ(engine->unclearedCount(), 2);
    // The queue file as it stood with both items done and neither cleared; it is put back below to
    // stage the kill.
    const QByteArray beforeClearing = bytesOf(rig.store.url());

    // Written to again after converting: same size, a later time.
    {
        // ReadWrite without Truncate keeps the content, so the modification time, moved on by 3600
        // seconds, is the only sign of a change.
        QFile f(changed);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QFileInfo(changed).lastModified().addSecs(3600), QFileDevice::FileModificationTime));
    }
    const QByteArray changedBytes = bytesOf(changed);

    // Only IMG_0002 goes. IMG_0001 is refused, so its converted file keeps the "(HEVC)" suffix.
    EXPECT_EQ(awaitTask(engine->clearOriginals()), 1);
    EXPECT_EQ(bytesOf(changed), changedBytes);
    EXPECT_TRUE(QFileInfo::exists(videos + QStringLiteral("/IMG_0001 (HEVC).mov")));
    EXPECT_TRUE(QFileInfo::exists(home.trashFiles() + QStringLiteral("/IMG_0002.MOV")));
    const QString renamed = videos + QStringLiteral("/IMG_0002.mov");
    ASSERT_EQ(VideoProbe::probeSync(renamed)->videoCodec, QStringLiteral("hvc1"));

    // Killed before anything was saved: the next launch finds both items done.
    engine.reset();
    {
        // The old engine is gone by now and can't write over the snapshot. The queue then lags
        // behind the disk: it calls IMG_0002 done, while its original is already in the Trash and
        // its new file renamed.
        QFile f(rig.store.url());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(beforeClearing);
    }
    engine = rig.makeEngine();
    engine->restore();
    ASSERT_EQ(engine->unclearedCount(), 2);

    // The count is again 1: the clearing of IMG_0002 is recognised as already carried out and
    // recorded with the renamed file. No error is expected although IMG_0001 is refused again,
    // since something was cleared.
    EXPECT_EQ(awaitTask(engine->clearOriginals()), 1);
    EXPECT_FALSE(engine->lastClearError());
    const auto file = rig.store.load();
    ASSERT_TRUE(file);
    // Matched by source path because this test doesn't sort the scanned items.
    for (const QueueItem &item : file->items) {
        if (item.sourceRef.filePath() == plain) {
            EXPECT_EQ(item.state, ItemState::cleared);
            EXPECT_EQ(item.outputRef, OutputRef::file(renamed));
        } else {
            EXPECT_EQ(item.state, ItemState::done);
        }
    }

    // Now the changed original is the only one left, so nothing is cleared and the reason is
    // reported.
    EXPECT_EQ(awaitTask(engine->clearOriginals()), 0);
    EXPECT_EQ(engine->lastClearError(),
              QStringLiteral("the original couldn't be cleared (the original has changed since it was converted)"));
    EXPECT_EQ(bytesOf(changed), changedBytes);
    // The exact list shows both that the repeated clearing put no second copy in the Trash and
    // that the changed original never got there.
    EXPECT_EQ(QDir(home.trashFiles()).entryList(QDir::Files), QStringList{QStringLiteral("IMG_0002.MOV")});
}
