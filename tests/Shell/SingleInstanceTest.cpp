// One application per state folder: a second claim asks the first to show its window.

#include "App/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kbl::shell;

// Both claims are made in one process, so the first instance hears of the second only when the
// event loop runs; hence the wait before the count is checked.
TEST(ShellSingleInstance, ASecondClaimAsksTheFirstToShow)
{
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("state"));
    SingleInstance first(state);
    ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
    QSignalSpy shown(&first, &SingleInstance::showRequested);

    SingleInstance second(state);
    EXPECT_EQ(second.claim(), SingleInstance::Claim::AskedFirst);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.count() == 1; }, 20'000));

    // Another state folder is another application.
    SingleInstance elsewhere(dir.filePath(QStringLiteral("other")));
    EXPECT_EQ(elsewhere.claim(), SingleInstance::Claim::First);
    EXPECT_NE(SingleInstance::serverName(state), SingleInstance::serverName(dir.filePath(QStringLiteral("other"))));
}

// A run that crashed leaves its lock file and its socket behind.
TEST(ShellSingleInstance, ALockLeftByACrashedRunIsTakenOver)
{
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("state"));
    // Opening a QFile for writing doesn't create missing folders, so the state folder has to exist
    // first.
    QDir().mkpath(state);
    QFile lock(state + QStringLiteral("/kobalin.lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // Written by hand and closed again, so no live SingleInstance holds the lock when `next`
    // claims it.
    lock.write("4194000\nkobalin\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    // A plain file takes the socket's place. Nothing listens behind it, so its mere existence must
    // not count as a running first instance.
    QFile socket(SingleInstance::serverName(state));
    ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
    socket.close();

    SingleInstance next(state);
    EXPECT_EQ(next.claim(), SingleInstance::Claim::First);
    // First alone would not show that the leftover socket was replaced; the second claim proves
    // that `next` can be reached under that name.
    QSignalSpy shown(&next, &SingleInstance::showRequested);
    SingleInstance second(state);
    EXPECT_EQ(second.claim(), SingleInstance::Claim::AskedFirst);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.count() == 1; }, 20'000));
}
