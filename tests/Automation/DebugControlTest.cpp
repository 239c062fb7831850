/*
 * Drives DebugControl from end to end: bytes are appended to a real control file, a virtual clock
 * is advanced to the next poll, and the effects are read from the model's route, the recording
 * host's calls and the files beside the control file. A channel has to be started before lines are
 * appended, because starting empties the file. Lines run when a poll finds them finished, so a
 * test that appends without advancing the clock sees no change.
 */
#include "AutomationRig.h"
#include "../support/FileContents.h"
#include "Automation/DebugControl.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

namespace kbl::testing {
namespace {

using automation::DebugControl;

// A channel on a control file in a private folder, polled in virtual time; the lines it runs are
// seen through the route they set.
struct Channel {
    // The order of these members matters: the host refers to the rig's model and the control to
    // its clock, so the rig must be built first and destroyed last.
    ModelRig rig;
    RecordingHost host{*rig.model};
    DebugControl control{&rig.clock};
    QString path = rig.dir.filePath(QStringLiteral("control"));

    void start(QStringList arguments = {})
    {
        // An empty list stands for the usual arguments. A test of a start without a control file
        // therefore passes at least the program name.
        if (arguments.isEmpty())
            arguments = {QStringLiteral("/usr/bin/kobalin"), QStringLiteral("-KBLControl"), path};
        control.start(arguments, &host);
    }

    void append(const QByteArray &bytes)
    {
        // The file closes at the end of this function, which flushes the bytes before the next
        // poll looks for them. The function returns void because ASSERT_TRUE needs that.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(bytes);
    }

    void poll() { rig.clock.advance(DebugControl::pollSeconds); }

    QString route() const { return AppModel::routeName(rig.model->route()); }
};

TEST(DebugControl, StaysOffWithoutAControlFileArgument)
{
    // The second case has the option but no path after it. In the third the option only begins
    // with the right name, and it must match as a whole.
    const QStringList cases[] = {
        {QStringLiteral("/usr/bin/kobalin")},
        {QStringLiteral("/usr/bin/kobalin"), QStringLiteral("-KBLControl")},
        {QStringLiteral("/usr/bin/kobalin"), QStringLiteral("-KBLControlFile"), QStringLiteral("/tmp/x")},
    };
    for (const QStringList &arguments : cases) {
        Channel channel;
        channel.start(arguments);
        EXPECT_FALSE(channel.control.isOn()) << arguments.join(u' ').toStdString();
        EXPECT_EQ(channel.rig.clock.pendingEvents(), 0u);
    }
}

TEST(DebugControl, TakesTheFirstControlFileAndEmptiesIt)
{
    Channel channel;
    const QString second = channel.rig.dir.filePath(QStringLiteral("second"));
    write(channel.path, "route done\n");

    channel.start({QStringLiteral("kobalin"), QStringLiteral("-KBLControl"), channel.path, QStringLiteral("-KBLControl"),
                   second});
    EXPECT_TRUE(channel.control.isOn());
    EXPECT_EQ(channel.control.path(), channel.path);
    EXPECT_EQ(readAll(channel.path), QByteArray());
    // The second option is ignored completely: its file is not even created.
    EXPECT_FALSE(QFile::exists(second));

    channel.poll();
    EXPECT_EQ(channel.route(), QStringLiteral("home")); // the old line is gone
}

TEST(DebugControl, RunsCompleteLinesOnlyOnceTheirLineFeedArrives)
{
    Channel channel;
    channel.start();

    channel.append("route pi");
    channel.poll();
    EXPECT_EQ(channel.route(), QStringLiteral("home"));

    // The file now reads "route pick\nroute do". The first line is complete but waits, since the
    // bytes read do not end with a line feed.
    channel.append("ck\nroute do"); // a complete line before an unfinished one: still nothing
    channel.poll();
    EXPECT_EQ(channel.route(), QStringLiteral("home"));

    channel.append("ne\n");
    channel.host.calls.clear();
    // Half an interval brings no poll, so the finished lines stay unread. The second half
    // completes the interval and both routes run, ending at "done".
    channel.rig.clock.advance(DebugControl::pollSeconds / 2);
    EXPECT_EQ(channel.route(), QStringLiteral("home")); // between two polls
    channel.rig.clock.advance(DebugControl::pollSeconds / 2);
    EXPECT_EQ(channel.route(), QStringLiteral("done"));
}

TEST(DebugControl, RunsEveryLineOfAPollInOrderAndSkipsEmptyOnes)
{
    Channel channel;
    channel.start();
    channel.append("\n\ndark\n\nroute pick\nlight\n");
    channel.poll();
    // The route line goes to the model and leaves no call at the host, so two calls are expected
    // from the three commands.
    EXPECT_EQ(channel.host.calls, QStringList({QStringLiteral("dark"), QStringLiteral("light")}));
    EXPECT_EQ(channel.route(), QStringLiteral("pick"));

    channel.poll(); // consumed lines never run again
    EXPECT_EQ(channel.host.calls.size(), 2);
}

TEST(DebugControl, ReadsUtf8AcrossPollsAndSpoilsOnlyLinesWithInvalidText)
{
    Channel channel;
    channel.start();
    // The letter é is the two bytes c3 a9 in UTF-8, and one arrives with each poll. Decoding each
    // chunk by itself would spoil it, so bytes must be joined before they become text.
    channel.append("snap /tmp/caf\xc3"); // a character cut in two by the writer
    channel.poll();
    channel.append("\xa9.png\n");
    channel.poll();
    EXPECT_EQ(channel.host.calls, QStringList(QStringLiteral("snap /tmp/café.png")));

    // The byte ff never occurs in valid UTF-8. The line after it comes in the same read and must
    // still run.
    channel.append("route d\xffone\nroute pick\n");
    channel.poll();
    EXPECT_EQ(channel.route(), QStringLiteral("pick"));
}

TEST(DebugControl, AQuitEndsThePoll)
{
    Channel channel;
    channel.start();
    // Both lines arrive in the same poll, so the route stays at "home" only if the lines after
    // quit are dropped.
    channel.append("quit\nroute done\n");
    channel.poll();
    EXPECT_EQ(channel.host.calls, QStringList(QStringLiteral("quit")));
    EXPECT_EQ(channel.route(), QStringLiteral("home"));
}

TEST(DebugControl, AfterTruncationOnlyBytesBeyondTheOldLengthAreRead)
{
    Channel channel;
    channel.start();
    channel.append("route pick\n"); // 11 bytes
    channel.poll();
    ASSERT_EQ(channel.route(), QStringLiteral("pick"));

    QFile::resize(channel.path, 0);
    // The channel has consumed 11 bytes and the new file is 11 bytes long, so nothing lies beyond
    // its position. The next append fills bytes 11 to 21, and those are read.
    channel.append("route done\n"); // the same length: silent
    channel.poll();
    EXPECT_EQ(channel.route(), QStringLiteral("pick"));

    channel.append("route home\n");
    channel.poll();
    EXPECT_EQ(channel.route(), QStringLiteral("home"));
}

TEST(DebugControl, WritesTheWindowNumberAtEveryPollAndKeepsItWhileNoWindowShows)
{
    Channel channel;
    channel.start();
    const QString wid = channel.path + QStringLiteral(".wid");
    channel.poll();
    EXPECT_FALSE(QFile::exists(wid));

    channel.host.windowNumber = 62914565;
    channel.poll();
    EXPECT_EQ(readAll(wid), QByteArray("62914565"));

    // Without a visible window the last number stays in the file; it is neither emptied nor
    // removed.
    channel.host.windowNumber = std::nullopt;
    channel.poll();
    EXPECT_EQ(readAll(wid), QByteArray("62914565"));

    QFile::remove(channel.path); // an unreadable control file still leaves the number written
    // Zero is a number to write, unlike nullopt, which leaves the file alone.
    channel.host.windowNumber = 0;
    channel.poll();
    EXPECT_EQ(readAll(wid), QByteArray("0"));
}

TEST(DebugControl, DumpIsWrittenBesideTheControlFile)
{
    Channel channel;
    channel.start();
    channel.append("route pick\ndump\n");
    channel.poll();
    // The route line ran earlier in the same poll, so the dump already shows "pick".
    EXPECT_TRUE(readAll(channel.path + QStringLiteral(".dump")).startsWith("route=pick phase=idle scan=idle found=0\n"));
}

TEST(DebugControl, AControlFileThatBecomesALinkSwitchesTheChannelOff)
{
    Channel channel;
    channel.start();
    const QString other = channel.rig.dir.filePath(QStringLiteral("other"));
    // The link's target holds a complete line, so following the link would move the route to
    // "done".
    write(other, "route done\n");
    QFile::remove(channel.path);
    QFile::link(other, channel.path);

    channel.poll();
    EXPECT_FALSE(channel.control.isOn());
    EXPECT_EQ(channel.route(), QStringLiteral("home"));
    EXPECT_EQ(channel.rig.clock.pendingEvents(), 0u); // no more polls
}

TEST(DebugControl, ARefusedControlFileLeavesTheChannelOffWithOneMessage)
{
    // The makers return whether the link was made, and the test asserts it. A link that failed to
    // appear would otherwise leave an ordinary start without a refusal.
    const std::pair<const char *, bool (*)(const QString &, const QString &)> cases[] = {
        {"symbolic link", [](const QString &target, const QString &path) { return QFile::link(target, path); }},
        {"hard link",
         [](const QString &target, const QString &path) {
             return ::link(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0;
         }},
    };
    for (const auto &[name, makeLink] : cases) {
        SCOPED_TRACE(name);
        Channel channel;
        const QString target = channel.rig.dir.filePath(QStringLiteral("target"));
        write(target, "keep");
        ASSERT_TRUE(makeLink(target, channel.path));

        ::testing::internal::CaptureStderr();
        channel.start();
        const QString message = QString::fromStdString(::testing::internal::GetCapturedStderr());
        EXPECT_FALSE(channel.control.isOn());
        EXPECT_EQ(readAll(target), QByteArray("keep"));
        // One line feed means one message, and it names the control file.
        EXPECT_EQ(message.count(u'\n'), 1);
        EXPECT_TRUE(message.startsWith(QStringLiteral("control file %1 refused: ").arg(channel.path)))
            << message.toStdString();
    }
}

// Names planted beside the control file, as anyone who can write to its folder could: the files
// they lead to stay as they were, however often the channel writes.
TEST(DebugControl, LinksAtTheWindowNumberAndDumpNamesAreReplacedNotWrittenThrough)
{
    Channel channel;
    channel.start();
    const QString suffixes[] = {QStringLiteral(".wid"), QStringLiteral(".dump")};
    for (const QString &suffix : suffixes) {
        const QString target = channel.rig.dir.filePath(QStringLiteral("target") + suffix);
        write(target, "keep");
        ASSERT_TRUE(QFile::link(target, channel.path + suffix));
    }
    channel.host.windowNumber = 62914565;
    channel.append("dump\n");
    channel.poll();
    // The window number is written at both polls: first over the planted link, then over the plain
    // file that took its place.
    channel.poll();

    for (const QString &suffix : suffixes) {
        SCOPED_TRACE(suffix.toStdString());
        EXPECT_EQ(readAll(channel.rig.dir.filePath(QStringLiteral("target") + suffix)), QByteArray("keep"));
        EXPECT_FALSE(QFileInfo(channel.path + suffix).isSymLink());
    }
    EXPECT_EQ(readAll(channel.path + QStringLiteral(".wid")), QByteArray("62914565"));
    EXPECT_TRUE(readAll(channel.path + QStringLiteral(".dump")).startsWith("route=home "));
}

// Reading goes on from where the last poll stopped: bytes already read are not read again, even
// when they have changed since.
TEST(DebugControl, ReadsOnFromWhereTheLastPollStopped)
{
    Channel channel;
    channel.start();
    channel.append("route pi");
    channel.poll();

    QFile file(channel.path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // "route do" is as long as "route pi", so the file keeps its length and the append still lands
    // at byte 8. Reading from the start again would give "route dock".
    file.write("route do"); // over the bytes read already
    file.close();
    channel.append("ck\n");
    channel.poll();
    EXPECT_EQ(channel.route(), QStringLiteral("pick"));
}

// A line that never ends does not hold up the channel: once past 64 KiB it is dropped, with one
// message, up to its line feed, and the lines around it run as usual.
TEST(DebugControl, DropsLinesLongerThan64KiBWithOneMessage)
{
    Channel channel;
    channel.start();
    // "snap /" is 6 bytes, so with 65530 letters the line is exactly 65536 bytes without its line
    // feed. That is still within the limit and must run.
    const QByteArray longest = "snap /" + QByteArray(64 * 1024 - 6, 'a'); // just short enough

    ::testing::internal::CaptureStderr();
    channel.append("dark\n");
    // Each append adds 30726 bytes without a line feed. Two make 61452, below the limit, and the
    // third brings the line to 92178, past it.
    for (int i = 0; i < 4; ++i) { // 120 KiB without a line feed, over several polls
        channel.append("snap /" + QByteArray(30 * 1024, 'x'));
        channel.poll();
    }
    // "dark" has been complete since the first poll, but it is held back like any line read before
    // an unfinished one.
    EXPECT_TRUE(channel.host.calls.isEmpty()); // a line is still unfinished
    // The "xxx" still belongs to the overlong line and goes with it. Its line feed ends the
    // dropping, so "light" runs.
    channel.append("xxx\nlight\n" + longest + "\n");
    channel.poll();
    channel.append("snap /" + QByteArray(100 * 1024, 'y') + "\nroute done\n"); // dropped whole, in one poll
    channel.poll();
    const QString messages = QString::fromStdString(::testing::internal::GetCapturedStderr());

    EXPECT_EQ(channel.host.calls,
              QStringList({QStringLiteral("dark"), QStringLiteral("light"), QString::fromLatin1(longest)}));
    EXPECT_EQ(channel.route(), QStringLiteral("done"));
    const QString message =
        QStringLiteral("control file %1: a line longer than 64 KiB was dropped\n").arg(channel.path);
    // Two lines were dropped, one spread over several polls and one within a single poll, and each
    // is reported once.
    EXPECT_EQ(messages, message + message);
}

} // namespace
} // namespace kbl::testing
