// Starting a batch on the real engine, the clearing prompt, closing the done screen and thumbnails.

#include "Demo/DemoLibrary.h"
#include "ModelRig.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kbl;
using namespace kbl::testing;

namespace {

// The tests drive an AppModel through opening the sheet, starting a batch, clearing the originals
// and closing the done screen, and check the model's state against that of the engine behind it.
// Most build a ModelRig, whose libraries record what they are asked and whose clock moves only
// when the test moves it; the last one wires the demonstration library, the store and the engine
// together by hand. Results that arrive later are caught with finishInto(), which sets a local
// variable once they are there. Settling or advancing the clock lets pending work run, so it has
// to come before the checks that depend on it.
ConversionSettings at(Quality quality, bool shrink4K = false)
{
    ConversionSettings s = ConversionSettings::defaults();
    s.quality = quality;
    s.shrink4K = shrink4K;
    return s;
}

// Keyed by the queue item's id, which is the key of the video's source, so the tests can look a
// video up with ref.key().
QHash<QString, qint64> estimates(const ConversionEngine &engine)
{
    QHash<QString, qint64> out;
    for (const QueueItem &item : engine.items())
        out.insert(item.id, item.estBytes);
    return out;
}

} // namespace

// With no videos in the sheet start() must neither close it nor leave the home screen, and the
// engine gets no batch.
TEST(AppModelBatch, StartingAnEmptySheetChangesNothing)
{
    ModelRig rig;
    rig.model->openSheet({});
    rig.model->start();
    EXPECT_TRUE(rig.model->showSheet());
    EXPECT_EQ(rig.model->route(), AppModel::Route::Home);
    EXPECT_FALSE(rig.engine.batch());
}

// A measured sample replaces the planned size only if it was taken at the sheet's quality. Both
// samples here are for the smallest quality, so a sheet at "smaller" falls back to the planned
// size for each. Shrinking rules out the sample of the 3840 by 2160 video alone: the other one
// keeps its 11,111 bytes.
TEST(AppModelBatch, StartPassesMeasuredEstimatesAtTheSheetsSettings)
{
    const VideoItem plain = video(QStringLiteral("plain.mov"), 300'000'000);
    const VideoItem sampled = video(QStringLiteral("sampled.mov"), 300'000'000);
    const VideoItem uhd = video(QStringLiteral("uhd.mov"), 900'000'000, VideoOrigin::camera, std::nullopt, 3840, 2160);
    struct Case {
        const char *name;
        ConversionSettings sheet;
        qint64 sampledEstimate; // 0: the planned size
        qint64 uhdEstimate;
    };
    const std::vector<Case> cases{
        {"sample of the sheet's quality", at(Quality::smallest), 11'111, 22'222},
        {"sample of another quality", at(Quality::smaller), 0, 0},
        {"shrinking skips the 4K sample", at(Quality::smallest, true), 11'111, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, so that no sample or batch carries over from the one before.
        ModelRig rig;
        rig.model->recordSamples({{Quality::smallest, 11'111}}, sampled);
        rig.model->recordSamples({{Quality::smallest, 22'222}}, uhd);
        rig.model->setRoute(AppModel::Route::Pick);
        rig.model->openSheet({uhd, plain, sampled});
        rig.model->setSheetSettings(c.sheet);
        rig.model->start();

        EXPECT_FALSE(rig.model->showSheet());
        EXPECT_EQ(rig.model->route(), AppModel::Route::Converting);
        ASSERT_TRUE(rig.engine.batch());
        EXPECT_EQ(rig.engine.batch()->settings, c.sheet);
        QStringList ids;
        for (const QueueItem &item : rig.engine.items())
            ids.append(item.id);
        // The queue keeps the order in which the sheet was given the videos.
        EXPECT_EQ(ids, keys({uhd, plain, sampled}));
        const QHash<QString, qint64> est = estimates(rig.engine);
        EXPECT_EQ(est.value(plain.ref.key()), Estimator::plannedSize(plain, c.sheet));
        EXPECT_EQ(est.value(sampled.ref.key()),
                  c.sampledEstimate ? c.sampledEstimate : Estimator::plannedSize(sampled, c.sheet));
        EXPECT_EQ(est.value(uhd.ref.key()), c.uhdEstimate ? c.uhdEstimate : Estimator::plannedSize(uhd, c.sheet));
    }
}

// The engine ignores a start while its batch is active; the model still closes the sheet and shows
// the converting screen of the batch that runs, rather than leave the sheet open over it.
TEST(AppModelBatch, StartWhileABatchIsActiveShowsTheRunningBatch)
{
    ModelRig rig;
    const VideoItem running = video(QStringLiteral("running.mov"), 300'000'000);
    const VideoItem next = video(QStringLiteral("next.mov"), 300'000'000);
    rig.model->openSheet({running});
    rig.model->start();
    // Far enough for the batch to be under way but not finished, as the next line makes sure.
    rig.clock.advance(1);
    ASSERT_TRUE(rig.engine.isActive());
    const QUuid batchID = rig.engine.batch()->batchID;

    // A paused batch counts as active too, so the second round must end just like the first.
    for (bool paused : {false, true}) {
        if (paused)
            rig.engine.pause();
        rig.model->setRoute(AppModel::Route::Pick);
        rig.model->openSheet({next});
        rig.model->start();
        EXPECT_FALSE(rig.model->showSheet()) << paused;
        EXPECT_EQ(rig.model->route(), AppModel::Route::Converting) << paused;
        // The same batch with still one item shows that the new video was neither started nor
        // added to the queue.
        EXPECT_EQ(rig.engine.batch()->batchID, batchID);
        EXPECT_EQ(rig.engine.items().size(), 1);
    }

    // Once the batch has finished a start begins a new one.
    rig.engine.resume();
    // The loop left the engine paused, hence the resume before the clock is driven on to the end
    // of the batch.
    rig.clock.advanceUntil([&] { return !rig.engine.isActive(); }, 600, 1);
    rig.model->setRoute(AppModel::Route::Pick);
    rig.model->openSheet({next});
    rig.model->start();
    EXPECT_EQ(rig.model->route(), AppModel::Route::Converting);
    EXPECT_NE(rig.engine.batch()->batchID, batchID);
    EXPECT_EQ(rig.engine.items().first().id, next.ref.key());
}

// The signal goes out on each call and not only when the route changes: the second call finds the
// done screen already showing and still counts.
TEST(AppModelBatch, AFinishedBatchShowsTheDoneScreen)
{
    ModelRig rig;
    QSignalSpy success(rig.model.get(), &AppModel::successHaptic);
    rig.model->batchFinished();
    rig.model->batchFinished();
    EXPECT_EQ(rig.model->route(), AppModel::Route::Done);
    EXPECT_EQ(success.count(), 2);
}

// A batch with a folder original opens the question and clears nothing until it is answered. The
// photo beside it doesn't change that, and both originals are cleared together by the one answer.
TEST(AppModelBatch, FolderOriginalsAskFirstOncePerBatch)
{
    ModelRig rig;
    rig.runBatch({video(QStringLiteral("a.mov"), 300'000'000), photo(QStringLiteral("p"), 300'000'000)});
    ASSERT_EQ(rig.engine.unclearedCount(), 2);
    EXPECT_TRUE(rig.model->needsInAppConfirm());

    rig.model->autoPromptIfNeeded();
    EXPECT_TRUE(rig.model->confirmClear());
    // Neither library has been asked to clear anything while the question is open.
    EXPECT_EQ(rig.files.clearCalls + rig.photos.clearCalls, 0);

    rig.model->setConfirmClear(false); // dismissed
    // The batch has had its automatic question, so a dismissed one must not come back by itself.
    rig.model->autoPromptIfNeeded();
    EXPECT_FALSE(rig.model->confirmClear());

    const int probes = rig.probes;
    // Opening the question by hand still works after it was dismissed; only the automatic prompt
    // is limited to once.
    rig.model->setConfirmClear(true);
    bool cleared = false;
    finishInto(rig.model->clearOriginals(), cleared);
    rig.clock.settle();
    EXPECT_TRUE(cleared);
    EXPECT_FALSE(rig.model->confirmClear());
    EXPECT_EQ(rig.engine.unclearedCount(), 0);
    // Clearing adds exactly one to the count, which is why it was read just before.
    EXPECT_EQ(rig.probes, probes + 1);
    EXPECT_FALSE(rig.model->needsInAppConfirm());
}

TEST(AppModelBatch, PhotoOriginalsAreClearedWithoutAnInAppQuestion)
{
    ModelRig rig;
    // "4.mov" is the demonstration processor's kept video: a kept folder file asks nothing.
    rig.runBatch({photo(QStringLiteral("p"), 300'000'000), video(QStringLiteral("4.mov"), 300'000'000)});
    // Makes sure that the folder video really was kept; had it been converted, the model would
    // have a folder original to ask about and the test would check the wrong case.
    ASSERT_EQ(rig.engine.items().at(1).state, ItemState::kept);
    EXPECT_FALSE(rig.model->needsInAppConfirm());
    // Watches the signal rather than the final value, so a question that opened and closed again
    // would be noticed as well.
    QSignalSpy confirm(rig.model.get(), &AppModel::confirmClearChanged);
    rig.model->autoPromptIfNeeded();
    rig.clock.settle();
    EXPECT_EQ(confirm.count(), 0);
    EXPECT_EQ(rig.photos.clearCalls, 1);
    EXPECT_EQ(rig.engine.unclearedCount(), 0);

    // Everything cleared: nothing more to offer.
    rig.model->autoPromptIfNeeded();
    rig.clock.settle();
    EXPECT_EQ(rig.photos.clearCalls, 1);
}

// The automatic prompt runs once per batch, but a call that comes while nothing can be cleared
// must not use up that one time. Otherwise the second call, after the batch has finished, would do
// nothing and the photo would stay uncleared.
TEST(AppModelBatch, ABatchWithNothingToClearYetIsNotRemembered)
{
    ModelRig rig;
    rig.model->openSheet({photo(QStringLiteral("p"), 300'000'000)});
    rig.model->start();
    rig.model->autoPromptIfNeeded(); // still converting
    EXPECT_EQ(rig.photos.clearCalls, 0);
    rig.clock.advanceUntil([&] { return rig.engine.phase() == EnginePhase::finished(); }, 600, 1);
    rig.model->autoPromptIfNeeded();
    rig.clock.settle();
    EXPECT_EQ(rig.photos.clearCalls, 1);
}

TEST(AppModelBatch, AFailedClearingLeavesItsMessageOnTheEngine)
{
    ModelRig rig;
    rig.runBatch({photo(QStringLiteral("p"), 300'000'000)});
    // Set after the batch has run, so it is the clearing that meets the error and not the
    // conversion.
    rig.photos.clearError = LibraryError::clearFailed(QStringLiteral("busy"));
    const int probes = rig.probes;
    rig.model->requestClearOriginals();
    rig.clock.settle();
    EXPECT_EQ(rig.engine.lastClearError(), QStringLiteral("the original couldn't be cleared (busy)"));
    // The count goes up by one after a failed clearing too, just as after a successful one.
    EXPECT_EQ(rig.probes, probes + 1);
    // The original that couldn't be cleared is still counted as waiting.
    EXPECT_EQ(rig.engine.unclearedCount(), 1);
}

// The choice made for the batch decides between the delete and the Trash wording, and the count
// between "original" and "originals". Without a batch the texts fall back to the Trash wording
// with a count of 0.
TEST(AppModelBatch, TheConfirmationTextsFollowTheBatch)
{
    struct Case {
        const char *name;
        int files;
        std::optional<OriginalsChoice> originals; // none: no batch
        const char *title, *message, *button;
    };
    const std::vector<Case> cases{
        {"one to delete", 1, OriginalsChoice::deleteAfterCheck, "Delete 1 original?",
         "Their new files passed the check. This can't be undone.", "Delete"},
        {"three to the Trash", 3, OriginalsChoice::trash, "Move 3 originals to the Trash?",
         "Their new files passed the check. The new files take their names.", "Move to Trash"},
        {"no batch", 0, std::nullopt, "Move 0 originals to the Trash?",
         "Their new files passed the check. The new files take their names.", "Move to Trash"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ModelRig rig;
        QSignalSpy prompt(rig.model.get(), &AppModel::clearPromptChanged);
        if (c.originals) {
            QList<VideoItem> items;
            for (int i = 0; i < c.files; ++i)
                items.append(video(QStringLiteral("v%1.mov").arg(i), 300'000'000));
            rig.runBatch(items, *c.originals);
            // The texts depend on the batch, so whoever shows them needs this signal to read them
            // again.
            EXPECT_GT(prompt.count(), 0);
        }
        EXPECT_EQ(rig.model->clearConfirmTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(rig.model->clearConfirmMessage(), QString::fromUtf8(c.message));
        EXPECT_EQ(rig.model->clearConfirmButton(), QString::fromUtf8(c.button));
    }
}

TEST(AppModelBatch, ClosingTheDoneScreenGoesHomeAndWaitsForANewScan)
{
    ModelRig rig;
    rig.model->openSheet({video(QStringLiteral("a.mov"), 300'000'000)});
    rig.model->start();
    rig.clock.advance(1);
    ASSERT_TRUE(rig.engine.isActive());

    // Holds the folder scan open, so that the state between closing the screen and the end of the
    // scan can be looked at.
    rig.files.gated = true;
    bool closed = false;
    finishInto(rig.model->closeDone(), closed);
    EXPECT_TRUE(rig.engine.batch()); // still running: left alone
    EXPECT_EQ(rig.model->route(), AppModel::Route::Home);
    EXPECT_EQ(rig.model->scanState(), AppModel::ScanState::Scanning);
    // The route has changed at once, but the call itself counts as finished only when the scan is.
    EXPECT_FALSE(closed);
    rig.files.finish();
    EXPECT_TRUE(closed);

    rig.files.gated = false;
    // The first closing left the batch running, so it has to reach its end before a closing can
    // drop it.
    rig.clock.advanceUntil([&] { return !rig.engine.isActive(); }, 600, 1);
    rig.model->setRoute(AppModel::Route::Done);
    rig.model->requestCloseDone();
    // A finished batch is dropped on closing, unlike the running one above.
    EXPECT_FALSE(rig.engine.batch());
    EXPECT_EQ(rig.model->route(), AppModel::Route::Home);
    // One entry for each of the two closings.
    EXPECT_EQ(rig.files.floors.size(), 2);
}

TEST(AppModelBatch, ThumbnailsAreCachedOnlyWhenTheyExist)
{
    ModelRig rig;
    const SourceRef file = SourceRef::file(QStringLiteral("/videos/a.mov"));
    // Two layers: the outer one is filled when the answer arrives, the inner one only if there is
    // an image. An answer without an image is therefore different from no answer yet. It is reset
    // before each request, so that an old answer can't pass for a new one.
    std::optional<std::optional<QImage>> got;

    finishInto(rig.model->thumbnail(file, file.key()), got);
    ASSERT_TRUE(got);
    EXPECT_FALSE(*got);
    got.reset();
    finishInto(rig.model->thumbnail(file, file.key()), got);
    EXPECT_EQ(rig.files.thumbnailRequests.size(), 2); // a missing image is asked for again
    EXPECT_EQ(rig.files.thumbnailRequests.first(), std::make_pair(file.key(), qint64(160)));

    QImage image(160, 90, QImage::Format_ARGB32);
    image.fill(Qt::red);
    rig.files.image = image;
    got.reset();
    finishInto(rig.model->thumbnail(file, file.key()), got);
    EXPECT_EQ(**got, image);
    got.reset();
    finishInto(rig.model->thumbnail(file, file.key()), got);
    EXPECT_EQ(**got, image);
    // Two requests without an image and one with it; the fourth call was answered from the cache.
    EXPECT_EQ(rig.files.thumbnailRequests.size(), 3);
    EXPECT_EQ(rig.model->cachedThumbnail(file.key()), image);
    EXPECT_EQ(rig.model->cachedThumbnail(QStringLiteral("other")), std::nullopt);

    // With no library for photos the answer is still given, but empty, and the photo library is
    // never asked.
    rig.photosOwned = false;
    got.reset();
    finishInto(rig.model->thumbnail(SourceRef::photos(QStringLiteral("x")), QStringLiteral("x")), got);
    EXPECT_FALSE(*got);
    EXPECT_TRUE(rig.photos.thumbnailRequests.isEmpty());
}

// QML asks by key for a video the model knows, and hears when the load has ended.
TEST(AppModelBatch, ThumbnailsByKeyLoadVideosTheModelKnows)
{
    ModelRig rig;
    const VideoItem found = video(QStringLiteral("found.mov"), 300'000'000);
    const VideoItem queued = photo(QStringLiteral("queued"), 300'000'000);
    // One video is known from the scan and the other only from the queue of the batch; a lookup by
    // key has to find both.
    rig.scanNow({found});
    rig.runBatch({queued});
    QImage image(16, 9, QImage::Format_ARGB32);
    image.fill(Qt::red);
    rig.files.image = rig.photos.image = image;

    QSignalSpy loaded(rig.model.get(), &AppModel::thumbnailLoaded);
    for (const VideoItem &item : {found, queued}) {
        const QString key = item.ref.key();
        EXPECT_TRUE(rig.model->cachedThumbnailFor(key).isNull());
        rig.model->loadThumbnail(key);
        rig.clock.settle();
        // Taking the last entry of an empty list is not allowed, so the test stops here if no
        // signal came.
        ASSERT_FALSE(loaded.isEmpty());
        EXPECT_EQ(loaded.takeLast(), (QVariantList{key, true}));
        EXPECT_EQ(rig.model->cachedThumbnailFor(key), image);
    }
    // An unknown key is reported as not loaded within the call itself, with no settling of the
    // clock, and no library is asked: the total below stays at one request for each known video.
    rig.model->loadThumbnail(QStringLiteral("file:/unknown.mov"));
    EXPECT_EQ(loaded.takeLast(), (QVariantList{QStringLiteral("file:/unknown.mov"), false}));
    EXPECT_EQ(rig.files.thumbnailRequests.size() + rig.photos.thumbnailRequests.size(), 2);
}

// Fixed fault: the cache grew for the life of the process.
TEST(AppModelBatch, TheThumbnailCacheIsBounded)
{
    ModelRig rig;
    QImage image(1024, 1024, QImage::Format_ARGB32); // 4 MiB
    image.fill(Qt::blue);
    rig.files.image = image;
    // Eight images more than the bound can hold. An image takes 1024 x 1024 x 4 = 4,194,304 bytes,
    // so a bound of 64 MiB, for example, would make 16 + 8 = 24.
    const int count = int(AppModel::thumbnailCacheBytes / image.sizeInBytes()) + 8;
    for (int i = 0; i < count; ++i) {
        std::optional<std::optional<QImage>> got;
        finishInto(rig.model->thumbnail(SourceRef::file(QStringLiteral("/v/%1").arg(i)), QString::number(i)), got);
        ASSERT_TRUE(got && *got) << i;
    }
    int kept = 0;
    for (int i = 0; i < count; ++i)
        kept += rig.model->cachedThumbnail(QString::number(i)) ? 1 : 0;
    // The bound is on bytes and not on the number of images, so the survivors are multiplied by
    // their size.
    EXPECT_LE(qint64(kept) * image.sizeInBytes(), AppModel::thumbnailCacheBytes);
    // The first image stored has made room, while the last one stored is still there.
    EXPECT_FALSE(rig.model->cachedThumbnail(QStringLiteral("0")));
    EXPECT_TRUE(rig.model->cachedThumbnail(QString::number(count - 1)));

    // An evicted image is loaded again.
    const auto requests = rig.files.thumbnailRequests.size();
    std::optional<std::optional<QImage>> again;
    finishInto(rig.model->thumbnail(SourceRef::file(QStringLiteral("/v/0")), QStringLiteral("0")), again);
    EXPECT_EQ(rig.files.thumbnailRequests.size(), requests + 1);
}

TEST(AppModelBatch, ADemonstrationBatchRunsFromScanToClosingTheDoneScreen)
{
    // The order of these locals matters: they are destroyed in reverse, so the model and the
    // engine go before the clock, the libraries and the store they were given pointers to, and the
    // flags outlast the calls that set them.
    bool scanned = false, cleared = false, closed = false;
    QTemporaryDir dir;
    VirtualClock clock;
    DemoLibrary demo(false, &clock, dir.path() + QStringLiteral("/work"));
    LibraryRouter router({&demo});
    QueueStore store(dir.path());
    DemoProcessor processor(10, &clock);
    ConversionEngine engine(&router, &store, &processor,
                            [] { return DeviceConditions{DeviceConditions::Thermal::nominal, std::nullopt, true}; },
                            &clock);
    settings::MemorySettings defaults;
    AppModel model(PlatformCopy::mac(), &router, &engine, LibraryAccess::full, &defaults,
                   [&] { return QList<MediaLibrary *>{&demo}; },
                   [] { return StorageFigures{DemoLibrary::storage.total, DemoLibrary::storage.free}; }, &clock);

    finishInto(model.scan(), scanned);
    // The scan ends only as the virtual clock moves; running out of the limit stops the test here.
    ASSERT_TRUE(clock.advanceUntil([&] { return scanned; }, 60));
    EXPECT_EQ(model.scanFound(), model.allItems().size());
    // Nothing in the test selects a video, so the scan itself must have made a selection. It is
    // kept for the comparison at the end.
    const QList<VideoItem> picked = model.selectedItems();
    ASSERT_FALSE(picked.isEmpty());

    model.openSheetWithSelection();
    model.start();
    EXPECT_EQ(model.route(), AppModel::Route::Converting);
    ASSERT_TRUE(clock.advanceUntil([&] { return engine.phase().kind() == EnginePhase::Kind::finished; }, 36000, 1));
    // The test tells the model about the end of the batch itself, once the engine has reached its
    // finished phase.
    model.batchFinished();
    const qsizetype done = engine.unclearedCount();
    EXPECT_GT(done, 0);
    // The plural is fixed in the expected text, so the demonstration batch has to leave at least
    // two originals to clear; a single one would read "1 original".
    EXPECT_EQ(model.clearConfirmTitle(), QStringLiteral("Move %1 originals to the Trash?").arg(done));

    model.autoPromptIfNeeded();
    EXPECT_TRUE(model.confirmClear()); // demonstration videos are folder files
    finishInto(model.clearOriginals(), cleared);
    ASSERT_TRUE(clock.advanceUntil([&] { return cleared; }, 60));
    EXPECT_EQ(engine.unclearedCount(), 0);

    finishInto(model.closeDone(), closed);
    ASSERT_TRUE(clock.advanceUntil([&] { return closed; }, 60));
    EXPECT_FALSE(engine.batch());
    EXPECT_EQ(model.route(), AppModel::Route::Home);
    // The scan that follows the closing has to arrive at the same selection in the same order as
    // the first one.
    EXPECT_EQ(keys(model.selectedItems()), keys(picked));
}
