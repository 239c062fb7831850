/*
 * Checks the demonstration processor in virtual time: which result an item gets, how its progress
 * is paced, and how it answers pausing and cancelling. A run bundles a clock, a processor set to
 * 1.2 s per item, a control and the collected reports. A test starts an item, moves the clock by
 * hand, and then reads the progress list and the result, which stays empty until the task has
 * ended.
 */
#include "Demo/DemoLibrary.h"
#include "Demo/DemoProcessor.h"
#include "DemoSupport.h"

#include <gtest/gtest.h>

using namespace kbl;
using namespace kbl::testing;

namespace {

// The estimate is what the expected output size is worked out from, and `sourceBytes` comes back
// as the original size in a done result.
QueueItem itemFor(const SourceRef &ref, qint64 estBytes, qint64 sourceBytes = 2'000'000'000, double duration = 300)
{
    VideoItem video;
    video.ref = ref;
    video.title = QStringLiteral("Video");
    video.facts.duration = duration;
    video.facts.fileBytes = sourceBytes;
    return QueueItem(video, ConversionSettings::defaults(), estBytes);
}

// A processor run with its control and what it reported.
struct ProcessorRun {
    VirtualClock clock;
    DemoProcessor processor{1.2, &clock};
    std::shared_ptr<ProcessControl> control = std::make_shared<ProcessControl>();
    QList<double> progress;
    std::optional<ProcessResult> result;

    void start(const QueueItem &item)
    {
        // The task writes to `result` and, through `this`, to `progress`, so the run must stay in
        // place until the task has ended.
        collect(processor.process(item, ConversionSettings::defaults(), nullptr, control,
                                  [this](double p) { progress.append(p); }),
                result);
    }
    // Lets a task still under way end while the members it writes to exist, for example when a
    // failed ASSERT leaves the test early.
    ~ProcessorRun() { clock.advanceUntil([this] { return result.has_value(); }, 3600, 1); }
};

} // namespace

TEST(DemoProcessor, ResultsFollowTheItem)
{
    // The numbers 4 and 14 appear both as a file and as a photo, and differ only in the output
    // path, which is "/demo/out/" followed by the item's key. The output size is 97% of the
    // estimate: 1,000,000,000 gives 970,000,000.
    const struct {
        SourceRef ref;
        qint64 estBytes;
        ProcessResult expected;
    } cases[] = {
        {SourceRef::file(QStringLiteral("/demo/4.mov")), 500'000'000,
         ProcessResult::kept(QStringLiteral("its sound came out a different length"), false, 1.2)},
        {SourceRef::photos(QStringLiteral("demo-4")), 500'000'000,
         ProcessResult::kept(QStringLiteral("its sound came out a different length"), false, 1.2)},
        {SourceRef::file(QStringLiteral("/demo/14.mov")), 1'000'000'000,
         ProcessResult::done(OutputRef::file(QStringLiteral("/demo/out/file:/demo/14.mov")), 970'000'000,
                             2'000'000'000, 100)},
        {SourceRef::photos(QStringLiteral("demo-14")), 1'000'000'000,
         ProcessResult::done(OutputRef::file(QStringLiteral("/demo/out/photos:demo-14")), 970'000'000,
                             2'000'000'000, 100)},
        // 97,000,048.5 is truncated, not rounded.
        {SourceRef::file(QStringLiteral("/demo/7.mov")), 100'000'050,
         ProcessResult::done(OutputRef::file(QStringLiteral("/demo/out/file:/demo/7.mov")), 97'000'048,
                             2'000'000'000, 100)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ref.key().toStdString());
        ProcessorRun run;
        run.start(itemFor(c.ref, c.estBytes));
        run.clock.advance(1.3);
        ASSERT_TRUE(run.result);
        EXPECT_EQ(*run.result, c.expected);
    }
}

TEST(DemoProcessor, ThirtyPacedStepsOverTheSecondsPerItem)
{
    ProcessorRun run;
    run.start(itemFor(SourceRef::file(QStringLiteral("/demo/0.mov")), 1'000'000'000));
    EXPECT_TRUE(run.progress.isEmpty()); // the first step is slept before it is reported

    // One step is 1.2 / 30 = 0.04 s, so 41 ms cover just the first.
    run.clock.advance(0.041);
    EXPECT_EQ(run.progress, (QList<double>{1.0 / 30}));
    // Step 29 ends at 1.16 s and step 30 at 1.2 s, so this stops between the two.
    run.clock.advance(1.15); // 1.191 s
    EXPECT_EQ(run.progress.size(), 29);
    EXPECT_FALSE(run.result);
    run.clock.advance(0.01);
    ASSERT_TRUE(run.result);
    ASSERT_EQ(run.progress.size(), 30);
    for (int step = 1; step <= 30; ++step)
        EXPECT_DOUBLE_EQ(run.progress.at(step - 1), step / 30.0);
}

// The control is looked at before a step is slept, not after it. A step under way therefore still
// ends and reports, and a cancel that arrives during the last one comes too late.
TEST(DemoProcessor, ControlPausesAndCancels)
{
    const QueueItem item = itemFor(SourceRef::file(QStringLiteral("/demo/0.mov")), 1'000'000'000);
    {
        SCOPED_TRACE("cancelled before it starts");
        ProcessorRun run;
        run.control->cancel();
        run.start(item);
        ASSERT_TRUE(run.result); // at once, without sleeping
        EXPECT_EQ(*run.result, ProcessResult::interrupted());
        EXPECT_TRUE(run.progress.isEmpty());
    }
    {
        SCOPED_TRACE("paused before it starts");
        ProcessorRun run;
        run.control->setPaused(true);
        run.start(item);
        run.clock.advance(30);
        EXPECT_TRUE(run.progress.isEmpty());
        run.control->setPaused(false);
        run.clock.advance(1.3); // up to one 50 ms look late
        ASSERT_TRUE(run.result);
        EXPECT_TRUE(run.result->as<ProcessResult::Done>());
        EXPECT_EQ(run.progress.size(), 30);
    }
    {
        SCOPED_TRACE("paused halfway");
        ProcessorRun run;
        run.start(item);
        // Step 15 ended at 0.60 s and step 16 sleeps until 0.64 s, so the pause lands inside a
        // step.
        run.clock.advance(0.61);
        const qsizetype before = run.progress.size();
        run.control->setPaused(true);
        run.clock.advance(20);
        EXPECT_LE(run.progress.size(), before + 1); // the step under way still ends
        EXPECT_FALSE(run.result);
        run.control->setPaused(false);
        run.clock.advance(1.3);
        ASSERT_TRUE(run.result);
        EXPECT_TRUE(run.result->as<ProcessResult::Done>());
    }
    {
        SCOPED_TRACE("cancelled halfway");
        ProcessorRun run;
        run.start(item);
        run.clock.advance(0.61);
        run.control->cancel();
        // The sleeping step ends at 0.64 s, and the cancel is seen before the next one.
        run.clock.advance(0.05);
        ASSERT_TRUE(run.result);
        EXPECT_EQ(*run.result, ProcessResult::interrupted());
        EXPECT_LT(run.progress.size(), 30);
    }
    {
        SCOPED_TRACE("cancelled while paused");
        ProcessorRun run;
        run.control->setPaused(true);
        run.start(item);
        run.clock.advance(1);
        run.control->cancel();
        // There is no resume here, so the looks taken while paused have to notice the cancel as
        // well.
        run.clock.advance(0.2);
        ASSERT_TRUE(run.result);
        EXPECT_EQ(*run.result, ProcessResult::interrupted());
    }
    {
        SCOPED_TRACE("cancelled during the last step");
        ProcessorRun run;
        run.start(item);
        run.clock.advance(1.181); // 29 steps reported, the last one sleeping
        ASSERT_EQ(run.progress.size(), 29);
        run.control->cancel();
        run.clock.advance(0.05);
        ASSERT_TRUE(run.result);
        EXPECT_TRUE(run.result->as<ProcessResult::Done>());
    }
}
