// One application per state folder: a second claim asks the first to show its window.

#include "App/SingleInstance.h"
#include "../support/FileContents.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kbl::shell;
using kbl::testing::modeOf;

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

// Claiming makes a missing state folder private, takes an existing one as it is, and refuses one
// that other users can write to without putting anything in it.
TEST(ShellSingleInstance, TheStateFolderIsMadePrivateAndNeverChanged)
{
    QTemporaryDir dir;
    const auto folder = [&](const char *name, mode_t mode) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(QDir().mkdir(path));
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        return path;
    };
    const QString made = dir.filePath(QStringLiteral("made/state"));
    SingleInstance fresh(made);
    EXPECT_EQ(fresh.claim(), SingleInstance::Claim::First);
    EXPECT_EQ(modeOf(made), 0700u);

    const QString kept = folder("kept", 0755);
    SingleInstance existing(kept);
    EXPECT_EQ(existing.claim(), SingleInstance::Claim::First);
    EXPECT_EQ(modeOf(kept), 0755u);

    const QString shared = folder("shared", 0775);
    SingleInstance refused(shared);
    EXPECT_EQ(refused.claim(), SingleInstance::Claim::Refused);
    EXPECT_EQ(refused.refusal(), QStringLiteral("state folder %1 refused: other users can write to it").arg(shared));
    EXPECT_EQ(modeOf(shared), 0775u);
    EXPECT_TRUE(QDir(shared).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}
