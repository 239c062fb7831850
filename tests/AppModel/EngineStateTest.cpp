// The engine's observed state as the model's properties: values that follow the engine, and a
// change signal for each whenever the engine changes it.

#include "ModelRig.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kbl;
using namespace kbl::testing;

namespace {

// Drives a batch through start, pause, resume and finish on the rig's virtual clock and compares
// the model's properties with the engine after each step. Every step gets its own set of spies,
// created just before it, so signals from an earlier step can't satisfy it. The current item is
// read by name through the meta-object, which shows the absence of an item as an invalid QVariant.
// The last part makes clearing fail, and a second test starts a batch without free space to reach
// the other pause reason.
QVariant read(const AppModel &model, const char *name)
{
    const QMetaObject *meta = model.metaObject();
    return meta->property(meta->indexOfProperty(name)).read(&model);
}

// Counts the notify signal of every property while a step runs.
struct Notices {
    // The names have to be those of properties with a notify signal, since nothing here checks the
    // index. Spies can't be copied, so the vector holds them through pointers.
    explicit Notices(AppModel *model, QList<const char *> names)
    {
        const QMetaObject *meta = model->metaObject();
        for (const char *name : names)
            spies.emplace_back(name, std::make_unique<QSignalSpy>(
                                         model, meta->property(meta->indexOfProperty(name)).notifySignal()));
    }
    // True once each spy has seen at least one signal, however many more followed. An empty list
    // of names also gives true.
    bool all() const
    {
        return std::all_of(spies.cbegin(), spies.cend(), [](const auto &s) { return s.second->count() > 0; });
    }
    std::vector<std::pair<const char *, std::unique_ptr<QSignalSpy>>> spies;
};

} // namespace

TEST(AppModelEngineState, TheBatchIsFollowedThroughTheModel)
{
    ModelRig rig;
    AppModel &model = *rig.model;
    EXPECT_EQ(model.phase(), AppModel::Phase::Idle);
    EXPECT_EQ(model.pauseReason(), AppModel::Pause::None);
    EXPECT_FALSE(model.hasBatch());
    EXPECT_TRUE(model.batchItemValues().isEmpty());
    EXPECT_EQ(read(model, "currentItem"), QVariant());

    // "4.mov" is the demonstration processor's kept video.
    const VideoItem a = video(QStringLiteral("a.mov"), 300'000'000);
    const VideoItem kept = video(QStringLiteral("4.mov"), 300'000'000);
    // Placed before the sheet opens and the batch starts, so that signals sent during either call
    // are counted.
    Notices started(&model, {"phase", "isActive", "hasBatch", "batchItems", "total", "currentItem", "position",
                             "currentProgress", "batchSettings"});
    model.openSheet({a, kept});
    model.start();
    // Starting only sets the work going; a second of virtual time lets the first item make
    // progress, which the check for a value above 0 relies on.
    rig.clock.advance(1);
    EXPECT_TRUE(started.all());
    EXPECT_EQ(model.phase(), AppModel::Phase::Running);
    EXPECT_TRUE(model.isActive());
    EXPECT_EQ(model.total(), 2);
    EXPECT_EQ(model.position(), 1);
    EXPECT_EQ(read(model, "currentItem").value<QueueItemValue>().id(), a.ref.key());
    EXPECT_GT(model.currentProgress(), 0);

    Notices paused(&model, {"phase", "pauseReason", "pauseTitle"});
    // Paused on the engine, not through the model, so the signals must come from the model
    // following the engine.
    rig.engine.pause();
    EXPECT_TRUE(paused.all());
    EXPECT_EQ(model.phase(), AppModel::Phase::Paused);
    EXPECT_EQ(model.pauseReason(), AppModel::Pause::User);
    EXPECT_EQ(model.pauseTitle(), QStringLiteral("Paused"));
    // A paused batch still counts as active; only finishing it ends that.
    EXPECT_TRUE(model.isActive());

    Notices finished(&model, {"finishedCount", "savedBytes", "unclearedCount", "unclearedBytes", "doneItems",
                              "keptItems", "failedItems", "waitingCount"});
    rig.engine.resume();
    rig.clock.advanceUntil([&] { return rig.engine.phase().kind() == EnginePhase::Kind::finished; }, 3600, 1);
    EXPECT_TRUE(finished.all());
    EXPECT_EQ(model.phase(), AppModel::Phase::Finished);
    EXPECT_FALSE(model.isActive());
    EXPECT_EQ(model.pauseTitle(), QString());
    EXPECT_EQ(model.finishedCount(), 2);
    EXPECT_EQ(model.waitingCount(), 0);
    // Both items are finished, but only the converted one has an original left to clear.
    EXPECT_EQ(model.unclearedCount(), 1);
    EXPECT_GT(model.savedBytes(), 0);
    EXPECT_EQ(model.savedBytes(), rig.engine.savedBytes());
    EXPECT_EQ(model.unclearedBytes(), rig.engine.unclearedBytes());
    EXPECT_EQ(model.doneItemValues().size(), 1);
    EXPECT_EQ(model.keptItemValues().size(), 1);
    // The lists overlap: the batch has two items, one done and one kept, yet the failed list has
    // an entry too. Their sizes therefore don't add up to the total.
    EXPECT_EQ(model.failedItemValues().size(), 1);
    const QVariantList items = model.batchItemValues();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0).value<QueueItemValue>().state(), QStringLiteral("done"));
    EXPECT_EQ(items.at(1).value<QueueItemValue>().state(), QStringLiteral("kept"));

    Notices failed(&model, {"lastClearError"});
    // Set before the request, so the clearing itself fails; settling the clock lets the request
    // run to its end. The reason given here returns in brackets in the message.
    rig.files.clearError = LibraryError::clearFailed(QStringLiteral("busy"));
    model.requestClearOriginals();
    rig.clock.settle();
    EXPECT_TRUE(failed.all());
    EXPECT_EQ(model.lastClearError(), QStringLiteral("the original couldn't be cleared (busy)"));
}

TEST(AppModelEngineState, APauseForSpaceHasItsCaseAndTitle)
{
    ModelRig rig;
    const VideoItem big = video(QStringLiteral("big.mov"), 300'000'000);
    rig.files.free = 1'000; // no room for anything
    rig.model->openSheet({big});
    rig.model->start();
    rig.clock.advance(1);
    EXPECT_EQ(rig.model->pauseReason(), AppModel::Pause::NoSpace);
    EXPECT_EQ(rig.model->pauseTitle(), QStringLiteral("Not enough free space"));
    // Nothing has been converted yet, so there are no originals whose clearing could make room.
    EXPECT_EQ(rig.model->pauseClearCount(), 0);
}
