#include "../support/AwaitTask.h"
#include "../support/FakeLibrary.h"
#include "Engine/HEVCItemProcessor.h"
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

namespace {

// Serves real files: the source is the item's path, work files go to a folder of the test, saving
// moves the work file into an "out" folder. Each step can be made to fail.
class FileLibrary final : public FakeLibrary {
public:
    explicit FileLibrary(QString root)
        : FakeLibrary([](const SourceRef &r) { return r.isFile(); })
        , m_root(std::move(root))
    {
        QDir().mkpath(m_root + QStringLiteral("/work"));
        QDir().mkpath(m_root + QStringLiteral("/out"));
    }

    QCoro::Task<Expected<PreparedSource, LibraryError>> prepareSource(QueueItem item) override
    {
        if (prepareError)
            co_return *prepareError;
        co_return PreparedSource(*item.sourceRef.filePath(), [this] { ++cleanups; });
    }
    QString workURL(const QueueItem &, const QString &extension) override
    {
        workAsked = m_root + QStringLiteral("/work/new.") + extension;
        return workAsked;
    }
    QCoro::Task<Expected<OutputRef, LibraryError>> save(QString work, QueueItem item) override
    {
        if (saveError)
            co_return *saveError;
        const QString target = m_root + QStringLiteral("/out/") + QFileInfo(item.fileName).completeBaseName()
                               + QStringLiteral(" (HEVC).") + QFileInfo(work).suffix();
        if (!QFile::rename(work, target))
            co_return LibraryError::saveFailed(QStringLiteral("rename failed"));
        co_return OutputRef::file(target);
    }

    std::optional<LibraryError> prepareError;
    std::optional<LibraryError> saveError;
    QString workAsked;
    int cleanups = 0;

private:
    QString m_root;
};

class HEVCItemProcessorTest : public ::testing::Test {
protected:
    QString clip(const QString &name, ClipSpec spec)
    {
        const QString path = dir.filePath(name);
        EXPECT_EQ(makeClip(path, spec), std::nullopt) << qPrintable(name);
        return path;
    }

    QueueItem itemFor(const QString &path, qint64 sourceBytes = 0)
    {
        auto facts = VideoProbe::probeSync(path);
        VideoItem video{SourceRef::file(path), QFileInfo(path).fileName(), QFileInfo(path).fileName(), std::nullopt,
                        VideoOrigin::other, facts ? *facts : VideoFacts{}, false, false, false};
        QueueItem item(video, ConversionSettings::defaults());
        if (sourceBytes)
            item.sourceBytes = sourceBytes;
        return item;
    }

    ProcessResult run(const QueueItem &item, std::shared_ptr<ProcessControl> control = std::make_shared<ProcessControl>(),
                      ConversionSettings settings = ConversionSettings::defaults())
    {
        auto result = awaitTask(processor.process(item, settings, &library, control, [](double) {}), 120);
        EXPECT_TRUE(result);
        return result.value_or(ProcessResult::interrupted());
    }

    // A clip big enough that the HEVC copy passes the size rule.
    ClipSpec big() { return ClipSpec{.width = 320, .height = 240, .seconds = 2, .sound = {SoundTrack{}}, .bitRate = 3'000'000}; }

    QTemporaryDir dir;
    FileLibrary library{dir.filePath(QStringLiteral("lib"))};
    HEVCItemProcessor processor;
};

} // namespace

TEST_F(HEVCItemProcessorTest, ConvertsChecksAndSaves)
{
    const QString source = clip(QStringLiteral("IMG_0001.MOV"), big());
    const QByteArray original = [&] { QFile f(source); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    const QueueItem item = itemFor(source);
    const ProcessResult result = run(item);
    const auto *done = result.as<ProcessResult::Done>();
    ASSERT_TRUE(done) << (result.as<ProcessResult::Kept>() ? qPrintable(result.as<ProcessResult::Kept>()->reason) : "interrupted");
    const QString saved = done->output.asFile()->path;
    EXPECT_TRUE(saved.endsWith(QStringLiteral("IMG_0001 (HEVC).mov")));
    EXPECT_EQ(done->outputBytes, QFileInfo(saved).size());
    EXPECT_EQ(done->sourceBytes, QFileInfo(source).size());
    EXPECT_GT(done->seconds, 0);
    EXPECT_EQ(VideoProbe::probeSync(saved)->videoCodec, QStringLiteral("hvc1"));
    EXPECT_EQ(library.cleanups, 1);
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), original); // the source is never written
}

TEST_F(HEVCItemProcessorTest, EveryFailureIsAWordedResult)
{
    const QString source = clip(QStringLiteral("a.mp4"), big());

    // Preparing fails: kept, or interrupted when the control was cancelled meanwhile.
    library.prepareError = LibraryError::downloadFailed(QStringLiteral("offline"));
    const ProcessResult unprepared = run(itemFor(source));
    const auto *notPrepared = unprepared.as<ProcessResult::Kept>();
    ASSERT_TRUE(notPrepared);
    EXPECT_EQ(notPrepared->reason, QStringLiteral("it couldn't be downloaded (offline)"));
    auto cancelled = std::make_shared<ProcessControl>();
    cancelled->cancel();
    EXPECT_EQ(run(itemFor(source), cancelled), ProcessResult::interrupted());
    EXPECT_EQ(library.cleanups, 0);
    library.prepareError.reset();

    // Cancelled after preparing: interrupted, cleaned up, nothing converted.
    EXPECT_EQ(run(itemFor(source), cancelled), ProcessResult::interrupted());
    EXPECT_EQ(library.cleanups, 1);
    EXPECT_TRUE(library.workAsked.isEmpty());

    // A source that does not probe.
    const QString text = dir.filePath(QStringLiteral("notes.mov"));
    ASSERT_EQ(writeTextFile(text, QStringLiteral("#EXTM3U\n")), std::nullopt);
    QueueItem textItem = itemFor(source);
    textItem.sourceRef = SourceRef::file(text);
    const ProcessResult unprobed = run(textItem);
    const auto *kept = unprobed.as<ProcessResult::Kept>();
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->reason.startsWith(QStringLiteral("it can't be opened ("))) << qPrintable(kept->reason);
    EXPECT_FALSE(kept->alreadyCompact);
    EXPECT_EQ(library.cleanups, 2);
    EXPECT_TRUE(library.workAsked.isEmpty());

    // Saving fails: the library's text, and no work file is left.
    library.saveError = LibraryError::saveFailed(QStringLiteral("disk full"));
    const ProcessResult unsaved = run(itemFor(source));
    const auto *notSaved = unsaved.as<ProcessResult::Kept>();
    ASSERT_TRUE(notSaved);
    EXPECT_EQ(notSaved->reason, QStringLiteral("the new file couldn't be saved (disk full)"));
    EXPECT_TRUE(library.workAsked.endsWith(QStringLiteral(".mp4")));
    EXPECT_FALSE(QFileInfo::exists(library.workAsked));
    EXPECT_EQ(library.cleanups, 3);
}

TEST_F(HEVCItemProcessorTest, AlreadyCompactAndCancelledConversions)
{
    // A small HEVC source: its new copy can't be three quarters of it.
    const QString small = clip(QStringLiteral("small.mov"), ClipSpec{.codec = VideoCodec::Hevc, .width = 160, .height = 90, .seconds = 1, .bitRate = 40'000});
    const ProcessResult compact = run(itemFor(small));
    const auto *kept = compact.as<ProcessResult::Kept>();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->reason, QStringLiteral("it was already compact"));
    EXPECT_TRUE(kept->alreadyCompact);
    EXPECT_FALSE(QFileInfo::exists(library.workAsked));

    // A probe that reports no size takes the item's; a name without extension takes the file's.
    const QString noName = clip(QStringLiteral("b.m4v"), big());
    QueueItem item = itemFor(noName);
    item.fileName = QStringLiteral("holiday");
    const ProcessResult converted = run(item);
    const auto *done = converted.as<ProcessResult::Done>();
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->output.asFile()->path.endsWith(QStringLiteral(".m4v")));

    // Cancelled while converting: interrupted, the work file removed.
    auto control = std::make_shared<ProcessControl>();
    control->setPaused(true); // starts paused, so the cancel lands mid-conversion
    std::optional<ProcessResult> out;
    detail::store(processor.process(itemFor(noName), ConversionSettings::defaults(), &library, control, [](double) {}), out);
    spinUntil([&] { return QFileInfo::exists(library.workAsked) || out.has_value(); }, 30);
    control->cancel();
    ASSERT_TRUE(spinUntil([&] { return out.has_value(); }, 30));
    EXPECT_EQ(*out, ProcessResult::interrupted());
    EXPECT_FALSE(QFileInfo::exists(library.workAsked));
}
