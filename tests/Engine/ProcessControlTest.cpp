/*
 * Checks that a pause or cancel reaches a conversion whether it was set before or after attaching,
 * and that results compare by their contents. A recorder takes the conversion's place and logs the
 * calls it gets. One test goes step by step on a single thread, another races attaching against a
 * second thread.
 */
#include "Engine/ItemProcessor.h"

#include <gtest/gtest.h>
#include <thread>

using namespace kbl;

namespace {

struct Recorder final : Interruptible {
    // Calls can come from the toggling thread and from attach at once; the tests read the fields
    // unlocked only after joining.
    std::mutex lock;
    QList<QString> calls;
    bool paused = false;
    bool cancelled = false;
    void setPaused(bool p) override
    {
        std::lock_guard g(lock);
        paused = p;
        calls.append(p ? QStringLiteral("pause") : QStringLiteral("go"));
    }
    void cancel() override
    {
        std::lock_guard g(lock);
        cancelled = true;
        calls.append(QStringLiteral("cancel"));
    }
};

} // namespace

TEST(ProcessControl, HandsItsFlagsToTheAttachedConversion)
{
    {
        ProcessControl control;
        control.cancel();
        auto conversion = std::make_shared<Recorder>();
        control.attach(conversion);
        EXPECT_TRUE(conversion->cancelled);
    }
    {
        ProcessControl control;
        control.setPaused(true);
        auto conversion = std::make_shared<Recorder>();
        control.attach(conversion);
        EXPECT_TRUE(conversion->paused);
        control.setPaused(false);
        EXPECT_FALSE(conversion->paused);
        control.cancel();
        control.setPaused(false);
        EXPECT_TRUE(control.isCancelled());
        // The first pause is attach passing on the earlier flag; the last go shows that changes
        // still get through after a cancel.
        EXPECT_EQ(conversion->calls, (QList<QString>{"pause", "go", "cancel", "go"}));
    }
    {
        ProcessControl control;
        EXPECT_FALSE(control.isPaused());
        control.setPaused(true);
        EXPECT_TRUE(control.isPaused());
        EXPECT_FALSE(control.isCancelled());
    }
}

TEST(ProcessControl, NoUpdateIsLostWhileAttaching)
{
    for (int round = 0; round < 200; ++round) {
        ProcessControl control;
        auto conversion = std::make_shared<Recorder>();
        std::thread toggler([&] {
            for (int i = 0; i < 20; ++i)
                control.setPaused(i % 2 == 0);
            // The loop ends on false at i = 19, so a stale false from attach, or this true missing
            // the conversion, would leave it unpaused.
            control.setPaused(true);
        });
        control.attach(conversion);
        toggler.join();
        EXPECT_TRUE(conversion->paused);
    }
}

TEST(ProcessResult, Equality)
{
    EXPECT_NE(ProcessResult::kept(QStringLiteral("x"), true, 1), ProcessResult::kept(QStringLiteral("x"), false, 1));
    EXPECT_EQ(ProcessResult::interrupted(), ProcessResult::interrupted());
    EXPECT_EQ(ProcessResult::done(OutputRef::file(QStringLiteral("/a")), 1, 2, 3),
              ProcessResult::done(OutputRef::file(QStringLiteral("/a")), 1, 2, 3));
    // Path and numbers match, so the kind of reference alone must tell them apart.
    EXPECT_NE(ProcessResult::done(OutputRef::file(QStringLiteral("/a")), 1, 2, 3),
              ProcessResult::done(OutputRef::photos(QStringLiteral("/a")), 1, 2, 3));
}
