// bench/kbl-convert run as a process on generated clips: its one JSON line, its exit status, and
// the output it leaves.

#include "Bitrate/BitratePlanner.h"
#include "Converter/ConversionError.h"
#include "Encode/Threads.h"
#include "MediaFixtures.h"
#include "Probe/VideoProbe.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

using namespace kbl;

// The defaults stand for a run that gave no usable result. Since the tests expect 0, 1 or 2, an
// exitCode left at -1 fails their checks on the status.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Googletest builds a new fixture for each test, so each one gets its own empty temporary folder
// and fixed names like clip.mov can't collide between tests. The folder is removed with the
// fixture.
class KblConvertTool : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifndef KBL_CONVERT_TOOL
        GTEST_SKIP() << "kbl-convert is built with the benchmarks (KBL_BUILD_BENCH)";
#else
        // A skip in SetUp also keeps the test body from running, so the bodies can take it that
        // the program exists.
        if (!QFileInfo(QStringLiteral(KBL_CONVERT_TOOL)).isExecutable())
            GTEST_SKIP() << "kbl-convert is not built";
#endif
        ASSERT_TRUE(m_dir.isValid());
    }

    // Runs the tool to its end and collects both streams. A run that can't start, crashes or takes
    // longer than two minutes comes back as a default ToolRun, with -1 and empty output.
    static ToolRun run(const QStringList &arguments)
    {
        ToolRun r;
#ifdef KBL_CONVERT_TOOL
        QProcess process;
        process.start(QStringLiteral(KBL_CONVERT_TOOL), arguments);
        // waitForFinished is false for a timeout and for a failed start, but true after a crash,
        // so the exit status kind has to be checked as well.
        if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit)
            return r;
        r.exitCode = process.exitCode();
        r.out = process.readAllStandardOutput();
        r.err = process.readAllStandardError();
#else
        (void)arguments;
#endif
        return r;
    }

    // The output holds exactly one line, a JSON object with exactly the tool's keys.
    static QJsonObject line(const ToolRun &r)
    {
        // These are EXPECT checks because the ASSERT macros need a function that returns void. The
        // two belong together: a newline at the end and only one newline overall rule out both a
        // second line and an unfinished one.
        EXPECT_TRUE(r.out.endsWith('\n'));
        EXPECT_EQ(r.out.count('\n'), 1) << r.out.toStdString();
        // Text that isn't valid JSON gives an empty object here, so it shows up as a difference in
        // the key list below.
        const QJsonObject object = QJsonDocument::fromJson(r.out).object();
        QStringList keys = object.keys();
        keys.sort();
        // The expected names are in sorted order, to match the sorted keys. A key added to the
        // tool's line must be put in its alphabetical place here.
        EXPECT_EQ(keys, (QStringList{"audioPassthrough", "encoder", "outputBytes", "reason", "seconds", "speed",
                                     "targetBitrate", "verification"}))
            << r.out.toStdString();
        return object;
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

TEST_F(KblConvertTool, ConvertsVerifiesAndLeavesTheOutput)
{
    fixtures::ClipSpec spec = fixtures::ClipSpec::sdr709(fixtures::VideoCodec::H264);
    spec.seconds = 1.5;
    spec.bitRate = 4'000'000; // far above the target, so the new file is clearly smaller
    // One default sound track, so that the audioPassthrough check below has sound to speak of.
    spec.sound = {fixtures::SoundTrack{}};
    const QString source = path(QStringLiteral("clip.mov"));
    const QString output = path(QStringLiteral("new.mov"));
    ASSERT_EQ(fixtures::makeClip(source, spec), std::nullopt);

    const ToolRun r = run({source, output, QStringLiteral("--quality"), QStringLiteral("smallest"),
                       QStringLiteral("--speed"), QStringLiteral("fast")});
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    const QJsonObject l = line(r);
    EXPECT_EQ(l.value(u"verification").toString(), u"passed");
    EXPECT_EQ(l.value(u"reason").toString(), u"");
    EXPECT_EQ(l.value(u"encoder").toString(), u"libx265");
    EXPECT_TRUE(l.value(u"audioPassthrough").toBool());
    ASSERT_TRUE(QFileInfo::exists(output));
    // The reported size is compared with the file on disk, so the tool must count the bytes of the
    // finished file.
    EXPECT_EQ(l.value(u"outputBytes").toInteger(), QFileInfo(output).size());
    EXPECT_GT(l.value(u"seconds").toDouble(), 0);
    EXPECT_GT(l.value(u"speed").toDouble(), 0);

    // The bit rate asked for follows the quality given on the command line.
    const ProbeResult facts = VideoProbe::probeSync(source);
    // The facts are dereferenced below, so the test has to stop here if the probe gave an error.
    ASSERT_TRUE(facts.hasValue());
    ConversionSettings smallest = ConversionSettings::defaults();
    smallest.quality = Quality::smallest;
    const double expected = BitratePlanner::targetBitrate(*facts, smallest);
    // Guards the check after it: if both qualities gave this clip the same target, a tool that
    // ignored --quality would pass too.
    ASSERT_NE(expected, BitratePlanner::targetBitrate(*facts, ConversionSettings::defaults()));
    // The comparison is exact, so the number must survive the trip through JSON without rounding.
    EXPECT_EQ(l.value(u"targetBitrate").toDouble(), expected);
}

// Exit status 1 comes with a JSON line that carries the reason. That sets it apart from status 2,
// where standard output stays empty.
TEST_F(KblConvertTool, AFailedRunStillPrintsItsLine)
{
    // Refused by the probe.
    const QString noise = path(QStringLiteral("noise.mp4"));
    ASSERT_EQ(fixtures::writeRandomBytes(noise, 50'000), std::nullopt);
    const ToolRun unreadable = run({noise, path(QStringLiteral("new.mp4"))});
    ASSERT_EQ(unreadable.exitCode, 1) << unreadable.err.toStdString();
    QJsonObject l = line(unreadable);
    EXPECT_EQ(l.value(u"verification").toString(), u"failed");
    EXPECT_FALSE(l.value(u"reason").toString().isEmpty());
    // The keys stay in the line even when there is nothing to report: the encoder is an empty
    // string and the size is 0.
    EXPECT_EQ(l.value(u"encoder").toString(), u"");
    EXPECT_EQ(l.value(u"outputBytes").toInteger(), 0);

    // Refused by the converter: the reason is the error's full description, and nothing is left.
    fixtures::ClipSpec spec = fixtures::ClipSpec::sdr709(fixtures::VideoCodec::H264);
    spec.width = 161;
    // Chroma stored at half width doesn't fit an odd number of columns, so a clip 161 wide is made
    // with full chroma.
    spec.chroma444 = true;
    const QString source = path(QStringLiteral("clip.mp4"));
    ASSERT_EQ(fixtures::makeClip(source, spec), std::nullopt);
    const qint64 sourceBytes = QFileInfo(source).size();
    const ToolRun refused = run({source, path(QStringLiteral("odd.mp4"))});
    ASSERT_EQ(refused.exitCode, 1) << refused.err.toStdString();
    l = line(refused);
    EXPECT_EQ(l.value(u"verification").toString(), u"failed");
    // The expected text is built by ConversionError itself, so a change of wording there needs no
    // change here. The size in it is the clip's own, 161 wide and 90 high.
    EXPECT_EQ(l.value(u"reason").toString(),
              ConversionError::unencodableSize(QStringLiteral("161 \u00D7 90")).errorDescription());
    EXPECT_EQ(QFileInfo(source).size(), sourceBytes);
    // Hidden files are listed too, so a leftover under a dotted name would be counted. Had either
    // run left its output, new.mp4 or odd.mp4, the count would be 3 or more.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // noise.mp4, clip.mp4
}

// The new file appears under its name only once it has passed the check, and never in place of
// a file that was there.
TEST_F(KblConvertTool, NamesTheOutputOnlyWhenCheckedAndNeverReplacesOne)
{
    fixtures::ClipSpec spec = fixtures::ClipSpec::sdr709(fixtures::VideoCodec::H264);
    spec.bitRate = 4'000'000;
    const QString source = path(QStringLiteral("clip.mov"));
    ASSERT_EQ(fixtures::makeClip(source, spec), std::nullopt);

    const QString taken = path(QStringLiteral("taken.mov"));
    ASSERT_EQ(fixtures::writeRandomBytes(taken, 1000), std::nullopt);
    const QString folder = path(QStringLiteral("folder.mov"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // Three kinds of name already in use: a file, a folder, and the source itself. Each is turned
    // down with status 2 and a message on standard error, with no JSON line.
    for (const QString &output : {taken, folder, source}) {
        SCOPED_TRACE(output.toStdString());
        const ToolRun r = run({source, output});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.contains("is already there")) << r.err.toStdString();
    }
    // The file in the way still has the 1000 bytes written above, so the refused run didn't
    // replace or empty it.
    EXPECT_EQ(QFileInfo(taken).size(), 1000);

    // A missing folder is reported differently from a name in use: status 1 and a JSON line with a
    // reason, where the loop above got status 2 and no line.
    const ToolRun noFolder = run({source, path(QStringLiteral("missing/new.mov"))});
    EXPECT_EQ(noFolder.exitCode, 1);
    EXPECT_EQ(line(noFolder).value(u"reason").toString(),
              ConversionError::cannotWrite(QStringLiteral("the folder for the new file doesn't exist")).errorDescription());

    const QString output = path(QStringLiteral("new.mov"));
    // The same source now converts under a free name, which shows that the refusals above were
    // about the output path and not the clip.
    const ToolRun r = run({source, output, QStringLiteral("--speed"), QStringLiteral("fast")});
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_EQ(line(r).value(u"outputBytes").toInteger(), QFileInfo(output).size());
    // After a successful run no file ending in .part may remain, hidden ones included.
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden), QStringList());
}

// Under a process limit too low for the encoder's threads, the run ends with a reason instead of
// waiting forever in the encoder's start-up. Run as another user: the limit does not bind root.
// That user may not reach the build folder (a home folder of mode 0700), so it runs a copy of the
// tool from a folder of its own under /tmp.
TEST_F(KblConvertTool, ALowThreadLimitFailsClearly)
{
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        GTEST_SKIP() << "needs root, setpriv and prlimit to run under another user's limit";
#ifdef KBL_CONVERT_TOOL
    // Starts a command as user and group 65534 with no other groups. The process is held by
    // pointer because a QProcess can't be copied or moved, and the caller has to wait for it.
    const auto asNobody = [](const QStringList &command) {
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                                              QStringLiteral("--clear-groups")}
                                                      + command);
        return process;
    };
    // Mode 0705: everything for the owner, read and execute for others. User 65534 doesn't own
    // these files, so the bits for others are the ones that let it in.
    constexpr auto reachable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                               | QFileDevice::ReadOther | QFileDevice::ExeOther;
    QTemporaryDir place(QStringLiteral("/tmp/kbl-convert-XXXXXX"));
    const QString tool = place.filePath(QStringLiteral("kbl-convert"));
    const QString work = place.filePath(QStringLiteral("work"));
    // The steps run left to right and stop at the first that fails, so the copy is made only in a
    // valid folder and its mode is set only once it exists. QTemporaryDir makes its folder for the
    // owner alone, hence the change of mode. Only the work folder is writable for others, as the
    // tool has to create its output there.
    if (!place.isValid() || !QFile::setPermissions(place.path(), reachable)
        || !QFile::copy(QStringLiteral(KBL_CONVERT_TOOL), tool) || !QFile::setPermissions(tool, reachable)
        || !QDir().mkdir(work) || !QFile::setPermissions(work, reachable | QFileDevice::WriteOther))
        GTEST_SKIP() << "no folder under /tmp for a copy of the tool";
    // Without arguments the tool only prints its usage.
    const auto probe = asNobody({tool});
    // Status 2 is the tool's own answer to bad arguments, so seeing it proves that the copy really
    // starts under that user. Anything else is a matter of the machine, and skips the test.
    if (!probe->waitForFinished(30'000) || probe->exitCode() != 2)
        GTEST_SKIP() << "user 65534 cannot run a copy of the tool in " << place.path().toStdString() << ": "
                     << probe->readAllStandardError().trimmed().toStdString();

    const QString source = work + QStringLiteral("/clip.mov");
    const QString output = work + QStringLiteral("/new.mov");
    ASSERT_EQ(fixtures::makeClip(source, fixtures::ClipSpec::sdr709()), std::nullopt);
    // The user is changed first and the limit set after that. On Linux this limit counts threads
    // as well as processes, over everything the user is running, so 20 is an upper bound for the
    // tool's own threads.
    const auto process = asNobody({QStringLiteral("prlimit"), QStringLiteral("--nproc=20"), tool, source, output});
    // This wait is what catches a hang: a run stuck in the encoder's start-up fails here after two
    // minutes.
    ASSERT_TRUE(process->waitForFinished(120'000)) << "the run did not end";
    ToolRun r;
    r.exitCode = process->exitCode();
    r.out = process->readAllStandardOutput();
    // A machine with few cores needs fewer threads than that and converts.
    if (encode::pictureDecoderThreads() + encode::x265PoolThreads() < 20) {
        // With 4 and 8 threads, say, the sum of 12 is under 20 and the run must succeed. With 16
        // and 16 it is 32, and the checks below apply.
        EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
        return;
    }
    ASSERT_EQ(r.exitCode, 1) << r.out.toStdString() << process->readAllStandardError().toStdString();
    EXPECT_EQ(line(r).value(u"reason").toString(),
              ConversionError::cannotWrite(QStringLiteral("the system allows too few threads")).errorDescription());
    EXPECT_FALSE(QFileInfo::exists(output));
#endif
}

TEST_F(KblConvertTool, BadArgumentsPrintUsageAndExitWithTwo)
{
    // Neither file is created, so the usage has to come from the arguments alone, before any clip
    // is read.
    const QString source = path(QStringLiteral("clip.mp4"));
    const QString output = path(QStringLiteral("new.mp4"));
    // In order: no output path, an option without its value, an unknown quality, an unknown speed,
    // an unknown option, and a third path.
    for (const QStringList &arguments : {QStringList{source}, QStringList{source, output, QStringLiteral("--quality")},
                                         QStringList{source, output, QStringLiteral("--quality"), QStringLiteral("tiny")},
                                         QStringList{source, output, QStringLiteral("--speed"), QStringLiteral("slow")},
                                         QStringList{source, output, QStringLiteral("--shrink")},
                                         QStringList{source, output, output}}) {
        const ToolRun r = run(arguments);
        EXPECT_EQ(r.exitCode, 2) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.startsWith("usage: kbl-convert")) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(output));
    }
}

} // namespace
