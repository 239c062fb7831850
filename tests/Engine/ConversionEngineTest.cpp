/*
 * Drives a ConversionEngine through starting, restoring, pausing, clearing, closing and quitting,
 * and checks its phase, item states, callbacks and saved batch. Most tests build an EngineRig, set
 * its processor scripts, device conditions or library answers, and then move its virtual clock,
 * which is what lets the engine's loop run. Commands return before the loop's first pass, so a
 * test calls settle() or advance() before it expects work to have begun. By default a video takes
 * 10 s in steps of 0.5 s and shrinks from 100,000,000 bytes to half. saved() reads the batch back
 * from disk through a fresh store, so it shows what a new process would find.
 */
#include "Bitrate/BitratePlanner.h"
#include "EngineHarness.h"

#include <QFileInfo>
#include <thread>
#include <gtest/gtest.h>

using namespace kbl;
using namespace kbl::testing;

namespace {

using Phase = ConversionEngine::Phase;

// The numbering starts at 0, so `videos(2)` has the ids "file:/v/clip0.mov" and
// "file:/v/clip1.mov". Tests use these ids as keys for scripts, estimates and refusals, so a
// change to the path pattern must be made there too. Two calls give the same ids, which the tests
// that start a second batch depend on.
QList<VideoItem> videos(int n, double duration = 30)
{
    QList<VideoItem> out;
    for (int i = 0; i < n; ++i)
        out.append(video(QStringLiteral("/v/clip%1.mov").arg(i), duration));
    return out;
}

// `n` videos of the folders and one of the photo library.
QList<VideoItem> filesAndAPhoto(int n)
{
    QList<VideoItem> out = videos(n);
    // The photo borrows the facts of the first video, so `n` must be at least 1. Its reference is
    // what sends it to the rig's photo library; its id is "photos:P1" and its index in the batch
    // is `n`.
    out.append(VideoItem{SourceRef::photos(QStringLiteral("P1")), QStringLiteral("p"), QStringLiteral("p.mov"), std::nullopt,
                         VideoOrigin::camera, out[0].facts, false, false, false});
    return out;
}

// Builds a batch as an earlier session could have left it on disk, without running an engine. It
// carries the default fast settings; a test that needs another speed changes the batch before
// saving it.
QueueFile savedBatch(QList<QueueItem> items, bool userPaused = false)
{
    QueueFile batch(settings(), std::move(items));
    batch.userPaused = userPaused;
    return batch;
}

// Sets the state directly, without the steps that lead to it in a run, so an item made `done` here
// has been through no processor and has no result from one.
QueueItem itemIn(ItemState::Value state, const QString &path)
{
    QueueItem item(video(path), settings());
    item.state = state;
    return item;
}

} // namespace

// Each block has its own rig and so its own temporary folder. A saved batch in one block can't be
// seen by the next.
TEST(ConversionEngine, RestoreTakesUpTheSavedBatch)
{
    {
        EngineRig rig; // no file: nothing happens
        rig.engine.restore();
        EXPECT_FALSE(rig.engine.batch());
        EXPECT_EQ(rig.engine.phase(), Phase::idle());
        EXPECT_EQ(rig.files.removeWorkFilesCalls, 0);
    }
    {
        EngineRig rig; // complete: finished, no loop, no callback
        // An item that was kept counts as dealt with just like one that is done, so this mix is a
        // complete batch and there is nothing left to take up.
        rig.store.save(savedBatch({itemIn(ItemState::done, QStringLiteral("/a")), itemIn(ItemState::kept, QStringLiteral("/b"))}));
        rig.engine.restore();
        EXPECT_EQ(rig.engine.phase(), Phase::finished());
        rig.clock.advance(10);
        EXPECT_TRUE(rig.finished.isEmpty());
        EXPECT_TRUE(rig.runningChanges.isEmpty());
        EXPECT_EQ(rig.processor.calls, 0);
    }
    {
        EngineRig rig; // a converting item goes back to waiting, work files go first
        // The batch is saved as paused by the user so that the item stays where restore() puts it.
        // Without the pause the loop would soon set it to converting again and the return to
        // waiting could not be told apart.
        rig.store.save(savedBatch({itemIn(ItemState::converting, QStringLiteral("/a"))}, true));
        rig.engine.restore();
        EXPECT_EQ(rig.files.removeWorkFilesCalls, 1);
        EXPECT_EQ(rig.photos.removeWorkFilesCalls, 1);
        EXPECT_EQ(rig.saved()->items[0].state, ItemState::waiting);
        EXPECT_EQ(rig.engine.phase(), Phase::paused(PauseReason::user()));
        rig.clock.advance(30);
        EXPECT_EQ(rig.processor.calls, 0); // paused batches wait for resume

        const auto before = rig.engine.batch()->batchID;
        rig.engine.restore(); // a second restore changes nothing
        EXPECT_EQ(rig.engine.batch()->batchID, before);
        EXPECT_EQ(rig.files.removeWorkFilesCalls, 1);

        rig.engine.resume();
        // The conversion begins anew from zero and needs 10 s; the other 5 s leave room for the
        // loop to wake up.
        rig.clock.advance(15);
        EXPECT_EQ(rig.stateOf(0), ItemState::done);
        EXPECT_EQ(rig.engine.phase(), Phase::finished());
    }
}

// The commands that hand a batch to the run loop leave its phase and file as they set them; the
// loop's first pass, after the command has returned, starts the work and tells of it.
TEST(ConversionEngine, TheLoopsFirstPassComesAfterTheCommand)
{
    // `onReturn` is the phase seen right after the command, before the clock has let the loop run.
    // It is the phase from before the command, or the restored pause, and not yet running.
    const struct {
        const char *what;
        std::function<void(EngineRig &)> command;
        Phase onReturn;
    } cases[] = {
        {"start", [](EngineRig &rig) { rig.engine.start(videos(1), settings(), {}); }, Phase::idle()},
        {"start after a finished batch",
         [](EngineRig &rig) {
             rig.engine.start(videos(1), settings(), {});
             rig.clock.advance(11);
             // The first batch has left its own callbacks and call count behind. They are reset so
             // that the shared checks below see just what the second start causes.
             rig.runningChanges.clear();
             rig.processor.calls = 0;
             rig.engine.start(videos(1), settings(), {});
         },
         Phase::finished()},
        {"restore",
         [](EngineRig &rig) {
             rig.store.save(savedBatch({itemIn(ItemState::converting, QStringLiteral("/v/clip0.mov"))}));
             rig.engine.restore();
         },
         Phase::idle()},
        {"resume of a restored paused batch",
         [](EngineRig &rig) {
             rig.store.save(savedBatch({itemIn(ItemState::waiting, QStringLiteral("/v/clip0.mov"))}, true));
             rig.engine.restore();
             rig.clock.advance(5);
             rig.engine.resume();
         },
         Phase::paused(PauseReason::user())},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EngineRig rig;
        c.command(rig);
        EXPECT_EQ(rig.engine.phase(), c.onReturn);
        EXPECT_TRUE(rig.runningChanges.isEmpty());
        EXPECT_EQ(rig.processor.calls, 0);
        EXPECT_EQ(rig.stateOf(0), ItemState::waiting);
        EXPECT_EQ(rig.saved()->items[0].state, ItemState::waiting);

        // settle() runs what is already due without letting virtual time pass, so the item is
        // caught at the very start of its conversion.
        rig.clock.settle(); // the first pass, on the engine's clock
        EXPECT_EQ(rig.engine.phase(), Phase::running());
        EXPECT_EQ(rig.runningChanges, QList<bool>{true});
        EXPECT_EQ(rig.saved()->items[0].state, ItemState::converting);
    }

    // A start before the first pass (a double click, two commands in one go) changes nothing:
    // the batch that is about to run keeps its videos, its identity and its work files.
    const struct {
        const char *what;
        std::function<void(EngineRig &)> first;
    } pending[] = {
        {"start", [](EngineRig &rig) { rig.engine.start(videos(1), settings(), {}); }},
        {"restore",
         [](EngineRig &rig) {
             rig.store.save(savedBatch({itemIn(ItemState::waiting, QStringLiteral("/v/clip0.mov"))}));
             rig.engine.restore();
         }},
    };
    for (const auto &c : pending) {
        SCOPED_TRACE(c.what);
        EngineRig rig;
        c.first(rig);
        const QUuid batchID = rig.engine.batch()->batchID;
        // The count is taken after the first command, because that command may remove work files
        // itself. What matters is that the ignored start adds no removal, which could take files
        // the pending batch needs.
        const int workFileRemovals = rig.files.removeWorkFilesCalls;
        // Differs from the pending batch in both count and speed, so a start that got through even
        // partly would show as a total of 3 or as gentle settings.
        rig.engine.start(videos(3), settings(SpeedMode::gentle), {});
        EXPECT_EQ(rig.engine.batch()->batchID, batchID);
        EXPECT_EQ(rig.engine.total(), 1);
        EXPECT_EQ(rig.engine.batch()->settings, settings());
        EXPECT_EQ(rig.files.removeWorkFilesCalls, workFileRemovals);
        EXPECT_EQ(rig.saved()->batchID, batchID);
        rig.clock.advance(11);
        EXPECT_EQ(rig.engine.phase(), Phase::finished());
        EXPECT_EQ(rig.processor.calls, 1);
    }

    // A batch closed before its first pass never runs.
    EngineRig rig;
    rig.engine.start(videos(1), settings(), {});
    // Closing works here because the batch is not yet active. The loop's pass is already on its
    // way and has to cope with finding no batch when it comes.
    rig.engine.closeBatch();
    rig.clock.advance(30);
    EXPECT_FALSE(rig.engine.batch());
    EXPECT_EQ(rig.processor.calls, 0);
    EXPECT_TRUE(rig.runningChanges.isEmpty());
}

TEST(ConversionEngine, ARunFromStartToFinish)
{
    EngineRig rig;
    // Estimates are matched by item id. The one for clip1 replaces the planner's own figure, clip0
    // has none and gets the planner's, and the entry that matches no video has no effect.
    QHash<QString, qint64> estimates{{QStringLiteral("file:/v/clip1.mov"), 1234}, {QStringLiteral("file:/nowhere"), 9}};
    rig.engine.start(videos(3), settings(), estimates);
    EXPECT_EQ(rig.files.removeWorkFilesCalls, 1);
    ASSERT_TRUE(rig.saved());
    EXPECT_EQ(rig.engine.items()[1].estBytes, 1234);
    EXPECT_EQ(rig.engine.items()[0].estBytes, BitratePlanner::estimatedBytes(videos(1)[0].facts, settings()));
    rig.clock.settle();
    EXPECT_EQ(rig.engine.phase(), Phase::running());
    EXPECT_EQ(rig.stateOf(0), ItemState::converting);
    EXPECT_EQ(rig.engine.position(), 1);

    // Ten steps of 0.5 s out of a 10 s conversion give a progress of exactly one half.
    rig.clock.advance(5);
    EXPECT_NEAR(rig.engine.currentProgress(), 0.5, 1e-9);
    EXPECT_EQ(rig.engine.current()->id, QStringLiteral("file:/v/clip0.mov"));
    EXPECT_EQ(rig.saved()->items[0].state, ItemState::converting);

    // 35 s have now passed, enough for three videos of 10 s one after the other, since the fast
    // speed takes no rests between them.
    rig.clock.advance(30);
    EXPECT_EQ(rig.engine.phase(), Phase::finished());
    EXPECT_EQ(rig.engine.finishedCount(), 3);
    EXPECT_EQ(rig.engine.position(), 3);
    // Each source has 100,000,000 bytes and its new file half of that, so three videos save
    // 150,000,000.
    EXPECT_EQ(rig.engine.savedBytes(), 3 * 50'000'000);
    EXPECT_EQ(rig.engine.unclearedCount(), 3);
    ASSERT_EQ(rig.finished.size(), 1);
    EXPECT_TRUE(rig.finished[0].finishedAt);
    // Running is told once for the whole batch and not once per video: the change from one video
    // to the next must not make listeners see a stop and a start.
    EXPECT_EQ(rig.runningChanges, (QList<bool>{true, false}));
    const auto file = rig.saved();
    EXPECT_TRUE(file->finishedAt);
    EXPECT_EQ(file->items[2].state, ItemState::done);
    EXPECT_EQ(file->items[2].convertSeconds, 10);
    EXPECT_NEAR(file->activeSeconds, 30, 1.0);

    // A new start while active is ignored; once finished it is allowed again.
    rig.engine.start(videos(1), settings(), {});
    rig.clock.settle();
    EXPECT_EQ(rig.engine.phase(), Phase::running());
    const QUuid second = rig.engine.batch()->batchID;
    rig.engine.start(videos(2), settings(), {});
    EXPECT_EQ(rig.engine.batch()->batchID, second);
    EXPECT_EQ(rig.engine.total(), 1);
}

TEST(ConversionEngine, EmptyBatchFinishesAtItsFirstPass)
{
    EngineRig rig;
    // There is no shortcut for an empty batch in start(): it ends in the loop like any other, so
    // onFinished still fires. Running was never entered, so no running change is reported.
    rig.engine.start({}, settings(), {});
    rig.clock.settle();
    EXPECT_EQ(rig.engine.phase(), Phase::finished());
    EXPECT_EQ(rig.finished.size(), 1);
    EXPECT_TRUE(rig.runningChanges.isEmpty());
}

TEST(ConversionEngine, UserPauseHoldsTheConversionAndBanksTime)
{
    EngineRig rig;
    // The scale is applied when a stretch of work is banked, so the 2 s worked before the pause
    // become 2 × 45 = 90 s in the batch.
    rig.engine.clockScale = 45;
    rig.engine.start(videos(1), settings(), {});
    rig.clock.advance(2);
    EXPECT_NEAR(rig.engine.activeSeconds(), 2, 1e-9); // the live part is not scaled
    rig.engine.pause();
    EXPECT_EQ(rig.engine.phase(), Phase::paused(PauseReason::user()));
    EXPECT_NEAR(rig.engine.batch()->activeSeconds, 90, 1e-9);
    EXPECT_TRUE(rig.saved()->userPaused);
    const double progress = rig.engine.currentProgress();
    // A minute passes while paused. Neither the progress nor the active time may move, as the
    // processor counts just its unpaused steps and the stretch of work was closed by the pause.
    rig.clock.advance(60);
    EXPECT_EQ(rig.engine.currentProgress(), progress);
    EXPECT_NEAR(rig.engine.activeSeconds(), 90, 1e-9);
    rig.engine.resume();
    EXPECT_EQ(rig.engine.phase(), Phase::running());
    // 2 of the 10 s were done before the pause, so 8 remain and 9 are enough. Had the pause thrown
    // the work away, the batch would still be running here.
    rig.clock.advance(9);
    EXPECT_EQ(rig.engine.phase(), Phase::finished());
    EXPECT_EQ(rig.runningChanges, (QList<bool>{true, false, true, false}));

    // On a complete batch pause and resume do nothing.
    const auto before = rig.saved()->userPaused;
    rig.engine.pause();
    EXPECT_EQ(rig.saved()->userPaused, before);
    EXPECT_EQ(rig.engine.phase(), Phase::finished());
}

// Several cases hold two reasons at once to fix which one is shown: the user's pause comes before
// heat, and heat and a missing charger come before lack of room. The battery limit is strict, so
// 0.19 pauses and 0.2 does not, and a device without a battery level is never low.
TEST(ConversionEngine, PauseReasonsAndTheirPrecedence)
{
    using T = DeviceConditions::Thermal;
    const struct {
        const char *what;
        DeviceConditions device;
        SpeedMode::Value speed;
        bool userPaused;
        qint64 free;
        Phase expected;
    } cases[] = {
        {"warm and user-paused", {T::critical, std::nullopt, true}, SpeedMode::fast, true, 1'000'000'000'000, Phase::paused(PauseReason::user())},
        {"warm with no room", {T::critical, std::nullopt, true}, SpeedMode::fast, false, 0, Phase::paused(PauseReason::warm())},
        {"gentle unplugged", {T::nominal, 0.9, false}, SpeedMode::gentle, false, 0, Phase::paused(PauseReason::waitingForCharger())},
        {"battery below a fifth", {T::nominal, 0.19, false}, SpeedMode::fast, false, 1'000'000'000'000, Phase::paused(PauseReason::lowBattery())},
        {"battery at a fifth", {T::nominal, 0.2, false}, SpeedMode::fast, false, 1'000'000'000'000, Phase::running()},
        {"no battery unplugged", {T::nominal, std::nullopt, false}, SpeedMode::fast, false, 1'000'000'000'000, Phase::running()},
        {"low battery plugged in", {T::nominal, 0.05, true}, SpeedMode::fast, false, 1'000'000'000'000, Phase::running()},
        {"no room", {T::nominal, std::nullopt, true}, SpeedMode::fast, false, 0, Phase::paused(PauseReason::noSpace())},
    };
    for (const auto &c : cases) {
        EngineRig rig;
        rig.device = c.device;
        rig.files.free = c.free;
        rig.store.save(savedBatch({itemIn(ItemState::waiting, QStringLiteral("/a"))}, c.userPaused));
        // savedBatch() has no parameter for the speed, so the file is read back, changed and saved
        // again before the engine restores it.
        QueueFile batch = *rig.saved();
        batch.settings.speed = c.speed;
        rig.store.save(batch);
        rig.engine.restore();
        // Long enough for the loop to settle on a phase, yet shorter than the 10 s of a
        // conversion, so the cases that may run are still running and not finished.
        rig.clock.advance(3);
        EXPECT_EQ(rig.engine.phase(), c.expected) << c.what;
        if (c.speed == SpeedMode::gentle) {
            EXPECT_EQ(rig.files.ownsCalls, 0) << "the planner is never asked while the charger is missing";
        }
    }
}

TEST(ConversionEngine, HeatPausesTheConversionInProgressThroughTheWatcher)
{
    EngineRig rig;
    rig.engine.start(videos(1, 30), settings(), {});
    // A script set after start() still counts, because the processor looks it up when the loop
    // hands it the item, and that happens once the clock moves. The 20 s keep the video in
    // progress when the heat comes.
    rig.processor.scripts[QStringLiteral("file:/v/clip0.mov")] = {20, std::nullopt};
    rig.clock.advance(2);
    rig.device.thermal = DeviceConditions::Thermal::serious;
    rig.clock.advance(2.1);
    EXPECT_EQ(rig.engine.phase(), Phase::paused(PauseReason::warm()));
    const double progress = rig.engine.currentProgress();
    rig.device.thermal = DeviceConditions::Thermal::nominal;
    rig.clock.advance(100);
    EXPECT_EQ(rig.engine.phase(), Phase::paused(PauseReason::warm())); // cooling down for 120 s
    EXPECT_EQ(rig.engine.currentProgress(), progress);
    // 125 s after the device cooled, past the 120 s it must stay cool. At 100 s the batch was
    // still held although the reading was nominal.
    rig.clock.advance(25);
    EXPECT_EQ(rig.engine.phase(), Phase::running());
}

TEST(ConversionEngine, BalancedRestsBetweenVideosButNotAfterTheLast)
{
    EngineRig rig;
    rig.engine.start(videos(2), settings(SpeedMode::balanced), {});
    // The first video ends at 10 s and the rest begins. At 24.2 s the second has not started and
    // at 26.2 s it has, so the rest lasts about 15 s. The last video is followed by no rest, so
    // the batch is finished at once.
    rig.clock.advance(10.2);
    EXPECT_EQ(rig.stateOf(0), ItemState::done);
    EXPECT_EQ(rig.engine.phase(), Phase::paused(PauseReason::resting()));
    EXPECT_EQ(rig.processor.calls, 1);
    rig.clock.advance(14);
    EXPECT_EQ(rig.processor.calls, 1);
    rig.clock.advance(2);
    EXPECT_EQ(rig.processor.calls, 2);
    rig.clock.advance(10.5);
    EXPECT_EQ(rig.engine.phase(), Phase::finished());
}

TEST(ConversionEngine, GentleRestsAfterAMinuteOfWorkEvenMidVideo)
{
    EngineRig rig;
    // The video must last longer than the minute of work that brings on a rest, so that the rest
    // falls inside it. It comes between 58 and 62 s, still holds at 172 s and is over by 184 s.
    rig.processor.defaultSeconds = 100;
    rig.engine.start(videos(1), settings(SpeedMode::gentle), {});
    rig.clock.advance(58);
    EXPECT_EQ(rig.engine.phase(), Phase::running());
    rig.clock.advance(4);
    EXPECT_EQ(rig.engine.phase(), Phase::paused(PauseReason::resting()));
    rig.clock.advance(110);
    EXPECT_EQ(rig.engine.phase(), Phase::paused(PauseReason::resting()));
    rig.clock.advance(12);
    EXPECT_EQ(rig.engine.phase(), Phase::running());
}

TEST(ConversionEngine, NoRoomWaitsForClearingThenGoesOn)
{
    EngineRig rig;
    rig.files.free = 2'000'000'000;
    // The first video fits in the 2 GB that are free, the second with its estimate of 5 GB does
    // not. When the first is done its original can be cleared, hence the 1 in the phase.
    rig.engine.start(videos(2), settings(), {{QStringLiteral("file:/v/clip1.mov"), 5'000'000'000}});
    rig.clock.advance(10.5);
    EXPECT_EQ(rig.engine.phase(), Phase::paused(PauseReason::needsClearing(1)));
    // The scripted library doesn't change its free space when it clears, so the test raises the
    // figure itself, as a real volume would show it afterwards.
    rig.files.free = 10'000'000'000;

    EXPECT_EQ(rig.clear(), 1);
    EXPECT_EQ(rig.stateOf(0), ItemState::cleared);
    EXPECT_EQ(rig.files.lastChoice, OriginalsChoice::trash);
    EXPECT_EQ(rig.engine.phase(), Phase::running()); // the space block is dropped at once
    rig.clock.advance(2.1);                          // and the loop's next pass finds room
    EXPECT_EQ(rig.stateOf(1), ItemState::converting);
}

// Clearing that frees nothing where the next video needs room (a Trash or Recently Deleted on
// the same volume, or a deleted original on another volume) is never offered.
TEST(ConversionEngine, NoRoomOffersClearingOnlyWhereItFreesSpace)
{
    // `freedByFiles` is the volume on which clearing a folder original frees space, with none for
    // no gain at all. Clearing is offered where it matches the volume the next video needs;
    // otherwise the batch just reports lack of room.
    const struct {
        const char *what;
        std::optional<VolumeID> freedByFiles;
        bool nextIsPhoto;
        Phase expected;
    } cases[] = {
        {"clearing frees space where it is needed", 1, false, Phase::paused(PauseReason::needsClearing(1))},
        {"clearing frees nothing", std::nullopt, false, Phase::paused(PauseReason::noSpace())},
        {"clearing frees space on another volume", 2, false, Phase::paused(PauseReason::noSpace())},
        {"a folder original freed where a photo's work file goes", 1, true, Phase::paused(PauseReason::needsClearing(1))},
    };
    for (const auto &c : cases) {
        EngineRig rig;
        rig.files.free = rig.photos.free = 2'000'000'000;
        rig.files.freedVolume = c.freedByFiles;
        QList<VideoItem> list = videos(2);
        if (c.nextIsPhoto)
            list[1] = VideoItem{SourceRef::photos(QStringLiteral("P1")), QStringLiteral("p"), QStringLiteral("p.mov"),
                                std::nullopt, VideoOrigin::camera, list[0].facts, false, false, false};
        // The key is taken from the item in the list, so the 5 GB estimate goes to the second item
        // whether it is a folder video or the photo.
        rig.engine.start(list, settings(), {{list[1].ref.key(), 5'000'000'000}});
        rig.clock.advance(10.5);
        EXPECT_EQ(rig.engine.phase(), c.expected) << c.what;
    }
}

// A new file that ran out of room puts its video back to waiting, and the batch waits for room
// as when nothing fits, even when the volume at once reports enough again; the video converts
// once there is room.
TEST(ConversionEngine, RoomThatRanOutIsWaitedFor)
{
    // `freeAfter` is set while the second video is converting, after the planner let it start with
    // plenty of room. The first case reports plenty throughout, so there the failure alone has to
    // make the batch wait.
    const struct {
        const char *what;
        qint64 freeAfter;
        std::optional<VolumeID> freedByClearing;
        Phase waiting;
    } cases[] = {
        {"the volume reports room again", 1'000'000'000'000, 1, Phase::paused(PauseReason::noSpace())},
        {"the volume reports no room", 0, std::nullopt, Phase::paused(PauseReason::noSpace())},
        {"clearing would make room", 0, 1, Phase::paused(PauseReason::needsClearing(1))},
    };
    const QString first = QStringLiteral("file:/v/clip0.mov");
    const QString second = QStringLiteral("file:/v/clip1.mov");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EngineRig rig;
        rig.files.freedVolume = c.freedByClearing;
        rig.processor.scripts[first] = {1, std::nullopt};
        rig.processor.scripts[second] = {1, ProcessResult::outOfSpace()};
        rig.engine.start(videos(2), settings(), {});
        // The first video takes 1 s, so at 1.5 s the second is halfway through its own second and
        // fails at about 2 s.
        rig.clock.advance(1.5); // the second video converts
        rig.files.free = c.freeAfter;
        rig.clock.advance(0.6); // and runs out of room
        ASSERT_EQ(rig.processor.calls, 2);
        EXPECT_EQ(rig.stateOf(1), ItemState::waiting);
        EXPECT_EQ(rig.engine.items()[1].reason, std::nullopt);
        EXPECT_EQ(rig.saved()->items[1].state, ItemState::waiting);
        EXPECT_EQ(rig.engine.phase(), c.waiting);

        // From here on another try would succeed, so it is the waiting alone that keeps the video
        // from being done.
        rig.processor.scripts[second] = {1, std::nullopt};
        rig.clock.advance(4);
        EXPECT_EQ(rig.processor.calls, 2); // never tried again at once
        EXPECT_EQ(rig.engine.phase(), c.waiting);
        rig.files.free = 1'000'000'000'000;
        rig.clock.advance(5.5);
        EXPECT_EQ(rig.processor.calls, 3);
        rig.clock.advance(1);
        EXPECT_EQ(rig.stateOf(1), ItemState::done);
        EXPECT_EQ(rig.finished.size(), 1);
    }
}

TEST(ConversionEngine, AnItemWithoutALibrary)
{
    EngineRig rig;
    // This router has no library for a folder video. The engine treats that as no free space and
    // waits, and doesn't mark the item as kept.
    LibraryRouter onlyPhotos({&rig.photos});
    ConversionEngine engine(&onlyPhotos, &rig.store, &rig.processor, [&] { return rig.device; }, &rig.clock);
    // Never picked: its free space is 0.
    engine.start({video(QStringLiteral("/orphan.mov"))}, settings(), {});
    rig.clock.advance(6);
    EXPECT_EQ(engine.phase(), Phase::paused(PauseReason::noSpace()));
    EXPECT_EQ(rig.processor.calls, 0);
}

TEST(ConversionEngine, ALibraryGoneWhenTheItemComesUpKeepsIt)
{
    // Owned when the planner asks, gone when processing looks.
    EngineRig rig;
    int asks = 0;
    // Owns the item the first time it is asked and never after. The planner's question lets the
    // video through and the next one, when it is about to be processed, finds no library. An extra
    // question before that point would change what this test covers.
    FakeLibrary fickle([&](const SourceRef &) { return ++asks <= 1; });
    fickle.free = 1'000'000'000'000;
    LibraryRouter router({&fickle});
    ConversionEngine engine(&router, &rig.store, &rig.processor, [&] { return rig.device; }, &rig.clock);
    engine.start(videos(1), settings(SpeedMode::balanced), {});
    rig.clock.settle();
    EXPECT_EQ(engine.items()[0].state, ItemState::kept);
    EXPECT_EQ(engine.items()[0].reason, QStringLiteral("its library isn't available"));
    EXPECT_FALSE(engine.items()[0].finishedAt);
    EXPECT_EQ(rig.processor.calls, 0);
}

TEST(ConversionEngine, KeptAndInterruptedResults)
{
    EngineRig rig;
    // A kept item counts as failed and is told through onItemFinished. An interrupted one is
    // neither: it goes back in the queue, so the callback count stays at 1 to the end.
    rig.processor.scripts[QStringLiteral("file:/v/clip0.mov")] = {1, ProcessResult::kept(QStringLiteral("it has no length"), false, 1)};
    rig.processor.scripts[QStringLiteral("file:/v/clip1.mov")] = {1, ProcessResult::interrupted()};
    QList<QueueItem> finishedItems;
    rig.engine.onItemFinished = [&](const QueueItem &item) { finishedItems.append(item); };
    rig.engine.start(videos(2), settings(), {});
    rig.clock.advance(1.1);
    EXPECT_EQ(rig.stateOf(0), ItemState::kept);
    EXPECT_EQ(rig.engine.items()[0].reason, QStringLiteral("it has no length"));
    EXPECT_EQ(rig.engine.failedItems().size(), 1);
    ASSERT_EQ(finishedItems.size(), 1);

    // An interruption nobody asked for puts the item back, and the loop waits before trying again.
    rig.clock.advance(1.1);
    EXPECT_EQ(rig.stateOf(1), ItemState::waiting);
    EXPECT_EQ(rig.processor.calls, 2);
    // The interruption came at about 2 s. Nothing is tried at 5.2 s and a third call has been made
    // by 8.2 s; a loop without this wait would call the processor over and over.
    rig.clock.advance(3);
    EXPECT_EQ(rig.processor.calls, 2);
    rig.clock.advance(3);
    EXPECT_EQ(rig.processor.calls, 3);
    EXPECT_EQ(finishedItems.size(), 1);
}

TEST(ConversionEngine, StopForQuitWaitsForTheConversionAndSavesAResumableBatch)
{
    EngineRig rig;
    rig.engine.start(videos(2), settings(), {});
    rig.clock.advance(4);
    // The result is read right after this returns, with no advance by the test, so stopForQuit()
    // has to see the conversion through to its end and save before it returns. The video was 4 s
    // into its 10 and goes back to waiting.
    rig.engine.stopForQuit();
    const auto file = rig.saved();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->items[0].state, ItemState::waiting);
    EXPECT_NEAR(file->activeSeconds, 4, 1.0);
    rig.clock.advance(60);
    EXPECT_EQ(rig.processor.calls, 1); // nothing runs after quitting

    // A video that finishes while quitting is recorded as done, never converted twice.
    EngineRig late;
    // The processor now takes no notice of the cancel and answers done at its normal end, 2 s
    // after the quit. The engine must record that answer and not assume that a cancelled video was
    // interrupted.
    late.processor.ignoresCancel = true;
    late.engine.start(videos(1), settings(), {});
    late.clock.advance(8);
    late.engine.stopForQuit();
    EXPECT_EQ(late.saved()->items[0].state, ItemState::done);

    // However long the processor takes to end, quitting waits for it.
    EngineRig slow;
    slow.processor.ignoresCancel = true;
    slow.processor.defaultSeconds = 100;
    slow.engine.start(videos(1), settings(), {});
    slow.clock.advance(1);
    slow.engine.stopForQuit();
    EXPECT_EQ(slow.saved()->items[0].state, ItemState::done);
}

TEST(ConversionEngine, CloseBatchOnlyWhenNotActive)
{
    EngineRig rig;
    rig.engine.start(videos(1), settings(), {});
    rig.clock.settle();
    // Ignored while a video converts, since the loop still works on this batch. After the finish
    // the same call drops the batch and its file, and the queries answer zero or none.
    rig.engine.closeBatch();
    EXPECT_TRUE(rig.engine.batch());
    rig.clock.advance(11);
    ASSERT_EQ(rig.engine.phase(), Phase::finished());
    rig.engine.closeBatch();
    EXPECT_FALSE(rig.engine.batch());
    EXPECT_EQ(rig.engine.phase(), Phase::idle());
    EXPECT_FALSE(QFileInfo::exists(rig.store.url()));
    EXPECT_EQ(rig.engine.total(), 0);
    EXPECT_EQ(rig.engine.position(), 0);
    EXPECT_FALSE(rig.engine.current());
    EXPECT_FALSE(rig.engine.secondsLeft());
}

TEST(ConversionEngine, ClearingOriginals)
{
    EngineRig rig;
    rig.engine.start(filesAndAPhoto(3), settings(), {});
    rig.clock.advance(41);
    ASSERT_EQ(rig.engine.unclearedCount(), 4);

    // The photo library refuses, the folder library clears only some.
    rig.photos.clearError = LibraryError::declined();
    // clip0 and clip2 are cleared, clip1 and the photo stay done, so the count is 2. With
    // something cleared and the photo merely declined there is no error to show.
    rig.files.refuseIds = {QStringLiteral("file:/v/clip1.mov")};
    EXPECT_EQ(rig.clear(), 2);
    EXPECT_FALSE(rig.engine.lastClearError());
    EXPECT_EQ(rig.stateOf(0), ItemState::cleared);
    EXPECT_EQ(rig.stateOf(1), ItemState::done);
    EXPECT_EQ(rig.stateOf(3), ItemState::done);
    EXPECT_EQ(rig.saved()->items[0].state, ItemState::cleared);

    // A failure other than a refusal leaves its text.
    rig.photos.clearError = LibraryError::clearFailed(QStringLiteral("busy"));
    rig.files.refuseIds.clear();
    // clip1 is cleared now while the photo fails, so the count is 1 and there is still a message:
    // success in one library doesn't hide a failure in the other.
    EXPECT_EQ(rig.clear(), 1);
    EXPECT_EQ(rig.engine.lastClearError(), QStringLiteral("the original couldn't be cleared (busy)"));
    EXPECT_EQ(rig.stateOf(1), ItemState::cleared);

    // Nothing left done at the folders: the message stays, nothing is saved again.
    rig.photos.clearError.reset();
    EXPECT_EQ(rig.clear(), 1);
    EXPECT_EQ(rig.clear(), 0);
    EXPECT_FALSE(rig.engine.lastClearError());
}

// A clearing cut short keeps what its library had done: each item is saved as it is reported.
TEST(ConversionEngine, ClearingSavesEachItemAsItsLibraryReportsIt)
{
    EngineRig rig;
    // The library reports clip0 at once and then waits 600 s before it fails, so there is a long
    // stretch in which its final answer is not known.
    rig.files.reportedAtOnce = 1; // then a long wait, then a failure
    rig.files.clearDelay = 600;
    rig.files.clearError = LibraryError::clearFailed(QStringLiteral("busy"));
    rig.engine.start(videos(3), settings(), {});
    rig.clock.advance(31);
    ASSERT_EQ(rig.engine.unclearedCount(), 3);
    const auto check = [&] {
        const auto file = rig.saved();
        ASSERT_TRUE(file);
        EXPECT_EQ(file->items[0].state, ItemState::cleared);
        // The processor's output was named after the item with " (HEVC)" added. Clearing replaces
        // that reference by the one the library reports, here the original's path, and both must
        // be saved together with the state.
        EXPECT_EQ(file->items[0].outputRef, OutputRef::file(QStringLiteral("/v/clip0.mov")));
        EXPECT_EQ(file->items[1].state, ItemState::done);
        EXPECT_EQ(rig.engine.unclearedCount(), 2);
    };

    std::optional<qsizetype> count;
    // Uses collect() and not rig.clear(), which lets no time pass and would return long before
    // this library answers.
    collect(rig.engine.clearOriginals(), count);
    rig.clock.advance(300); // the library has not answered yet, and a kill now would lose nothing
    EXPECT_TRUE(rig.engine.isClearing());
    check();

    rig.clock.advance(300);
    // The item reported before the failure still counts, and the failure neither takes it back nor
    // is hidden by it.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(rig.engine.lastClearError(), QStringLiteral("the original couldn't be cleared (busy)"));
    check();
}

TEST(ConversionEngine, AClearingThatClearsNothingSaysWhy)
{
    EngineRig rig;
    rig.engine.start(filesAndAPhoto(2), settings(), {});
    rig.clock.advance(31);
    ASSERT_EQ(rig.engine.unclearedCount(), 3);

    // Both libraries leave every item, without an error: their new files are not there.
    rig.files.refuseIds = {QStringLiteral("file:/v/clip0.mov"), QStringLiteral("file:/v/clip1.mov")};
    // No library gives an error here, so the engine has to supply a reason of its own for a count
    // of 0.
    rig.photos.refuseIds = {QStringLiteral("photos:P1")};
    EXPECT_EQ(rig.clear(), 0);
    EXPECT_EQ(rig.engine.lastClearError(), QStringLiteral("the new files are missing"));
    EXPECT_EQ(rig.engine.unclearedCount(), 3);

    // A library's own failure is the reason; the user's refusal needs none.
    rig.photos.clearError = LibraryError::clearFailed(QStringLiteral("busy"));
    EXPECT_EQ(rig.clear(), 0);
    EXPECT_EQ(rig.engine.lastClearError(), QStringLiteral("the original couldn't be cleared (busy)"));
    // The folder library still clears nothing, but once the user has declined, the message about
    // missing files is not shown either.
    rig.photos.clearError = LibraryError::declined();
    EXPECT_EQ(rig.clear(), 0);
    EXPECT_FALSE(rig.engine.lastClearError());
}

TEST(ConversionEngine, ClearingIsSingleFlightAndStaysWithItsBatch)
{
    EngineRig rig;
    rig.files.clearDelay = 5;
    rig.engine.start(videos(1), settings(), {});
    rig.clock.advance(11);
    std::optional<qsizetype> first, second;
    collect(rig.engine.clearOriginals(), first);
    collect(rig.engine.clearOriginals(), second);
    rig.clock.settle();
    // The second call finds a clearing under way and answers 0 at once, without asking the library
    // again.
    EXPECT_EQ(second, 0);
    EXPECT_EQ(rig.files.clearCalls, 1);

    // The batch is closed and a new one started before the library answers.
    rig.engine.closeBatch();
    // The new batch has a video with the same id as the old one, so the late answer would fit it
    // by id. The engine has to tell the batches apart, or it would mark a video as cleared that is
    // still converting.
    rig.engine.start(videos(1), settings(), {});
    rig.clock.advance(6);
    EXPECT_EQ(first, 0);
    EXPECT_NE(rig.stateOf(0), ItemState::cleared);
}

TEST(ConversionEngine, TimeEstimates)
{
    EngineRig rig;
    // One done item of 30 s converted in 20 s, a current item of 50 s at 0.5 started 10 s ago,
    // one waiting item of 60 s.
    QList<VideoItem> list{video(QStringLiteral("/a"), 30), video(QStringLiteral("/b"), 50), video(QStringLiteral("/c"), 60)};
    rig.processor.scripts[QStringLiteral("file:/a")] = {20, std::nullopt};
    rig.processor.scripts[QStringLiteral("file:/b")] = {20, std::nullopt};
    rig.processor.scripts[QStringLiteral("file:/c")] = {100, std::nullopt};
    rig.engine.start(list, settings(), {});
    rig.clock.advance(30);
    EXPECT_NEAR(rig.engine.currentProgress(), 0.5, 1e-9);
    // The media still to do is half of 50 s plus 60 s, so 85 s. So far 30 + 25 = 55 s of media
    // took 30 s of work, a rate of about 1.83, which leaves about 46.4 s.
    EXPECT_NEAR(*rig.engine.secondsLeft(), 85.0 / (55.0 / 30.0), 1e-6);
    EXPECT_FALSE(rig.engine.finishEstimate()); // under a minute of active time
    rig.clock.advance(31);
    ASSERT_TRUE(rig.engine.finishEstimate());
    // The estimate is the wall time now plus the seconds left, rounded to milliseconds; the test
    // rounds the same way so that it can compare for equality.
    EXPECT_EQ(*rig.engine.finishEstimate(), rig.clock.wallNow().addMSecs(qint64(std::llround(*rig.engine.secondsLeft() * 1000))));

    // Nothing measured: rate 3.
    for (auto [speed, expected] : {std::pair{SpeedMode::fast, 30.0}, {SpeedMode::balanced, 135.0}, {SpeedMode::gentle, 90.0}}) {
        EngineRig idle;
        idle.device.isPluggedIn = false;
        idle.device.batteryLevel = 0.1; // holds the batch before its first item
        idle.engine.start(videos(3), settings(speed), {});
        EXPECT_NEAR(*idle.engine.secondsLeft(), expected, 1e-9) << speed;
    }
}

TEST(ConversionEngine, ProgressReportsAfterTheItemEndedAreDropped)
{
    EngineRig rig;
    rig.engine.start(videos(2), settings(), {});
    // The first video ended at 10 s and the second has begun, so the processor has been given one
    // progress function for each, in that order.
    rig.clock.advance(10.2);
    ASSERT_EQ(rig.processor.progressFunctions.size(), 2);
    EXPECT_EQ(rig.engine.currentID(), QStringLiteral("file:/v/clip1.mov"));
    const double progress = rig.engine.currentProgress();
    // A late report of the first item, from another thread.
    std::thread([&] { rig.processor.progressFunctions[0](0.99); }).join();
    rig.clock.settle();
    EXPECT_EQ(rig.engine.currentProgress(), progress);
    std::thread([&] { rig.processor.progressFunctions[1](0.75); }).join();
    rig.clock.settle();
    EXPECT_EQ(rig.engine.currentProgress(), 0.75);
}
