/*
 * Tests the comparison of a video with short samples of it in each quality, from the pure
 * arithmetic of stretch, estimate, zoom, pan and split to whole runs on real clips. In a run, load
 * has the library prepare the source, makes the samples in a work folder, passes their estimated
 * sizes to the app model and ends with finished, also after a failure. cleanup deletes at once
 * when nothing runs, and otherwise when the running load has stopped. CompareRig joins the
 * library, router, app model and compare model for this.
 */
#include "../AppModel/ModelRig.h"
#include "../support/AwaitTask.h"
#include "Compare/CompareModel.h"
#include "MediaFixtures.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <sys/stat.h>

namespace kbl {
namespace {

using testing::ModelRig;
namespace fx = kbl::fixtures;

TEST(CompareStretch, CentresAtMostFiveSecondsAndScalesTheSampleToTheWholeVideo)
{
    struct Case {
        double length;
        double start;
        double clip;
    };
    // The stretch sits in the middle: (100 − 5) / 2 = 47.5. A video of 5 seconds or less is used
    // whole, from 0.
    for (const Case &c : {Case{100, 47.5, 5}, Case{60, 27.5, 5}, Case{3, 0, 3}, Case{0.05, 0, 0.05}, Case{5, 0, 5}}) {
        const MediaTimeRange range = CompareModel::stretch(c.length);
        EXPECT_DOUBLE_EQ(range.start, c.start) << c.length;
        EXPECT_DOUBLE_EQ(range.duration, c.clip) << c.length;
    }

    struct Estimate {
        qint64 bytes;
        double clip;
        double length;
        qint64 expected;
    };
    // The sample's bytes grow by the ratio of the lengths: 2,000,000 × 100 / 5 = 40,000,000, and
    // 99 × 7.3 / 5 = 144.5 is cut to 144. The very short clip is divided by 0.1 instead of its own
    // length: 600,000 × 0.05 / 0.1 = 300,000.
    for (const Estimate &e : {Estimate{2'000'000, 5, 100, 40'000'000}, Estimate{3'000'000, 3, 3, 3'000'000},
                              Estimate{600'000, 0.05, 0.05, 300'000}, Estimate{99, 5, 7.3, 144}, // truncated
                              Estimate{0, 5, 100, 0}}) {
        EXPECT_EQ(CompareModel::estimate(e.bytes, e.clip, e.length), e.expected) << e.bytes;
    }
}

TEST(CompareGestures, PinchSnapsToTheNearestLevelAndPanAndSplitStayInside)
{
    // The levels are 1, 2 and 4. A value halfway between two goes to the lower one, as 1.5 and 3
    // show.
    const std::pair<double, double> zooms[] = {{2.9, 2}, {3.1, 4}, {1.4, 1}, {1.5, 1}, {3, 2}, {1, 1}, {4, 4}};
    for (const auto &[ended, level] : zooms)
        EXPECT_EQ(CompareModel::snappedZoom(ended), level) << ended;

    // The limit to either side is the area × (zoom − 1) / 2, so 600 × 400 allows 300 and 200 at
    // zoom 2, and 900 and 600 at zoom 4. At zoom 1 there is no room to move.
    const QSizeF area(600, 400);
    EXPECT_EQ(CompareModel::clampedPan({1000, -1000}, area, 2), QSizeF(300, -200));
    EXPECT_EQ(CompareModel::clampedPan({-1000, 1000}, area, 4), QSizeF(-900, 600));
    EXPECT_EQ(CompareModel::clampedPan({120, -80}, area, 2), QSizeF(120, -80));
    EXPECT_EQ(CompareModel::clampedPan({50, 50}, area, 1), QSizeF(0, 0));

    EXPECT_EQ(CompareModel::splitAt(700, 600), 1);
    EXPECT_EQ(CompareModel::splitAt(-5, 600), 0);
    EXPECT_EQ(CompareModel::splitAt(150, 600), 0.25);
    EXPECT_EQ(CompareModel::splitAt(0.5, 0), 0.5); // a width below 1 counts as 1
}

// A library that owns every file and, while gated, holds its preparation until the test lets it go.
// Its prepared source is an exported copy that its clean-up deletes, as a photo library's is.
class ExportLibrary final : public testing::FakeLibrary {
public:
    // It claims file references alone, so an item from a photo library finds no owner here.
    explicit ExportLibrary(QString exportDir) : FakeLibrary([](const SourceRef &r) { return r.isFile(); }), m_dir(exportDir) {}

    // The item is taken by value because the coroutine may be suspended after the caller's own
    // item is gone.
    QCoro::Task<Expected<PreparedSource, LibraryError>> prepareSource(QueueItem item) override
    {
        const QString source = item.sourceRef.filePath().value_or(QString());
        // The copy exists before the gate, so a comparison closed while waiting has a real file to
        // clean up. Its name is what filesLeft searches for.
        const QString copy = m_dir + QStringLiteral("/export.mp4");
        QFile::copy(source, copy);
        if (gated) {
            struct Gate {
                ExportLibrary *library;
                // Answering false forces the suspension. The handle is then kept in the library,
                // and nothing moves on until release resumes it.
                bool await_ready() const noexcept { return false; }
                void await_suspend(std::coroutine_handle<> handle) { library->m_waiting = handle; }
                void await_resume() const noexcept {}
            };
            co_await Gate{this};
        }
        // The path is captured by value since the coroutine's own variables may be gone when the
        // clean-up runs.
        co_return PreparedSource(copy, [copy] { QFile::remove(copy); });
    }

    bool waiting() const { return bool(m_waiting); }
    // Call this only while waiting() is true, as resuming an empty handle is undefined. The member
    // is cleared first, because the resumed code may run on to its end, or wait anew, inside this
    // call.
    void release() { std::exchange(m_waiting, nullptr).resume(); }

    bool gated = false;

private:
    QString m_dir;
    std::coroutine_handle<> m_waiting;
};

// The order of members matters: the library needs the media folder, the router the library, and
// the app model the router. Destruction runs backwards, so the compare model goes first and the
// temporary folders last.
struct CompareRig {
    QTemporaryDir media;
    QTemporaryDir cache;
    ModelRig app{false};
    ExportLibrary library{media.path()};
    LibraryRouter router{{&library}};
    std::unique_ptr<AppModel> model;
    CompareModel compare{cache.path() + QStringLiteral("/Kobalin")};

    CompareRig()
    {
        // The app model gets this rig's router and library in place of the ones in ModelRig, but
        // shares its engine, defaults and clock.
        model = std::make_unique<AppModel>(PlatformCopy::mac(), &router, &app.engine, LibraryAccess::full, &app.defaults,
                                           [this] { return QList<MediaLibrary *>{&library}; },
                                           [] { return StorageFigures{}; }, &app.clock);
    }

    VideoItem clip(const QString &name, const fx::ClipSpec &spec)
    {
        const QString path = media.filePath(name);
        EXPECT_EQ(fx::makeClip(path, spec), std::nullopt);
        VideoItem item = testing::video(name);
        // Just the reference is replaced. The other facts of the item are those of testing::video
        // and do not describe the clip that was made.
        item.ref = SourceRef::file(path);
        return item;
    }

    // Leaves it to the caller to write the file, which suits sources that are broken on purpose.
    VideoItem file(const QString &name)
    {
        VideoItem item = testing::video(name);
        item.ref = SourceRef::file(media.filePath(name));
        return item;
    }

    bool load(const VideoItem &item, Quality quality = Quality::looksTheSame)
    {
        ConversionSettings settings = ConversionSettings::defaults();
        settings.quality = quality;
        compare.setQuality(quality);
        // The spy must listen before load starts, since a load that fails early may finish inside
        // the call.
        QSignalSpy finished(&compare, &CompareModel::finished);
        compare.load(item, model.get(), settings);
        // True means that the load ended, not that it succeeded, so callers look at error()
        // themselves.
        return testing::spinUntil([&] { return finished.count() > 0; });
    }

    QStringList filesLeft() const
    {
        // The source clip has another name and does not count. An empty list means that the
        // exported copy and the work folder are both gone.
        QStringList out = QDir(media.path()).entryList({QStringLiteral("export*")}, QDir::Files);
        if (QFileInfo::exists(compare.workDir()))
            out.append(compare.workDir());
        return out;
    }
};

fx::ClipSpec smallClip(double seconds)
{
    fx::ClipSpec spec = fx::ClipSpec::sdr709();
    spec.width = 96;
    spec.height = 64;
    spec.seconds = seconds;
    return spec;
}

TEST(CompareModel, MakesEverySampleInAPrivateFolderChosenQualityFirstAndRecordsEachAtOnce)
{
    CompareRig rig;
    const VideoItem item = rig.clip(QStringLiteral("eight.mp4"), smallClip(8));
    QStringList recorded; // qualities in the order the app model learnt them
    // New keys are added as they turn up, which gives the order of arrival whatever order the map
    // itself keeps.
    QObject::connect(rig.model.get(), &AppModel::samplesChanged, [&] {
        for (auto it = rig.model->samples().value(item.ref.key()).cbegin(); it != rig.model->samples().value(item.ref.key()).cend(); ++it)
            if (!recorded.contains(it.key().rawValue()))
                recorded.append(it.key().rawValue());
    });
    QStringList clipOrder;
    QObject::connect(&rig.compare, &CompareModel::clipsChanged, [&] {
        for (Quality q : Quality::allCases)
            if (rig.compare.clips().contains(q) && !clipOrder.contains(q.rawValue()))
                clipOrder.append(q.rawValue());
        // The size and the offset of a sample are there before its file is announced.
        EXPECT_EQ(rig.compare.sizes().size(), rig.compare.clips().size());
        EXPECT_EQ(rig.compare.clipOffsets().size(), rig.compare.clips().size());
    });

    // The lowest quality is asked for so that the order tells something: the chosen one has to
    // come before the two that precede it in the usual order.
    ASSERT_TRUE(rig.load(item, Quality::smallest));

    EXPECT_EQ(rig.compare.error(), std::nullopt);
    // The original shown is the library's prepared copy and not the file that the item refers to.
    EXPECT_EQ(rig.compare.original(), rig.media.filePath(QStringLiteral("export.mp4")));
    EXPECT_DOUBLE_EQ(rig.compare.clipSeconds(), 5);
    // Five of eight seconds from the middle start at (8 − 5) / 2 = 1.5.
    EXPECT_DOUBLE_EQ(rig.compare.start(), 1.5);
    const QStringList order{QStringLiteral("smallest"), QStringLiteral("looksTheSame"), QStringLiteral("smaller")};
    EXPECT_EQ(clipOrder, order);
    EXPECT_EQ(recorded, order);

    struct stat st {};
    // lstat looks at the path itself and does not follow a link, so the mode and owner are those
    // of the folder.
    ASSERT_EQ(::lstat(QFile::encodeName(rig.compare.workDir()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_TRUE(QFileInfo(rig.compare.workDir()).fileName().startsWith(QStringLiteral("kbl-compare-")));

    const auto samples = rig.model->samples().value(item.ref.key());
    for (Quality q : Quality::allCases) {
        const QString path = rig.compare.clips().value(q);
        EXPECT_EQ(path, rig.compare.workDir() + QLatin1Char('/') + q.rawValue() + QStringLiteral(".mp4"));
        const qint64 bytes = QFileInfo(path).size();
        ASSERT_GT(bytes, 0) << path.toStdString();
        // The sample covers 5 of 8 seconds, so the figure is its real file size × 8 / 5. The app
        // model must hold the same number.
        EXPECT_EQ(rig.compare.sizes().value(q), CompareModel::estimate(bytes, 5, 8)) << q.rawValue().toStdString();
        EXPECT_EQ(samples.value(q), rig.compare.sizes().value(q)) << q.rawValue().toStdString();
        EXPECT_GE(rig.compare.clipOffsets().value(q), 0) << q.rawValue().toStdString();
        EXPECT_LT(rig.compare.clipOffsets().value(q), 0.5) << q.rawValue().toStdString();
    }
    // Shows that the quality really reaches the encoder and does not just name the file.
    EXPECT_GT(samples.value(Quality::looksTheSame), samples.value(Quality::smallest));

    QSignalSpy cleaned(&rig.compare, &CompareModel::cleanedUp);
    rig.compare.cleanup();
    // No load is running any more, so the signal comes within the call and needs no waiting.
    EXPECT_EQ(cleaned.count(), 1);
    EXPECT_THAT(rig.filesLeft(), ::testing::IsEmpty());
}

TEST(CompareModel, ClosingDuringPreparationLeavesNoFilesAndRecordsNothing)
{
    CompareRig rig;
    const VideoItem item = rig.clip(QStringLiteral("six.mp4"), smallClip(6));
    rig.library.gated = true;
    QSignalSpy finished(&rig.compare, &CompareModel::finished);
    QSignalSpy cleaned(&rig.compare, &CompareModel::cleanedUp);
    rig.compare.load(item, rig.model.get(), ConversionSettings::defaults());
    // load runs up to the gate before it returns, so the library is waiting already and no event
    // loop is needed.
    ASSERT_TRUE(rig.library.waiting());

    rig.compare.cleanup();
    EXPECT_EQ(cleaned.count(), 0); // the preparation still runs
    // The preparation now succeeds, but the close was asked for in the meantime. The load must
    // give up its copy and make no samples.
    rig.library.release();
    ASSERT_TRUE(testing::spinUntil([&] { return finished.count() > 0; }));

    EXPECT_EQ(cleaned.count(), 1);
    EXPECT_THAT(rig.filesLeft(), ::testing::IsEmpty());
    EXPECT_FALSE(rig.model->hasSample(item));
    EXPECT_TRUE(rig.compare.clips().isEmpty());
    EXPECT_EQ(rig.compare.original(), std::nullopt);
}

TEST(CompareModel, ClosingDuringASampleStopsItAndDeletesTheFolderOnceItHasStopped)
{
    CompareRig rig;
    fx::ClipSpec spec = smallClip(12);
    // A larger picture and 12 seconds give the encoder enough work that the first sample is still
    // being made when the close arrives.
    spec.width = 320;
    spec.height = 240;
    const VideoItem item = rig.clip(QStringLiteral("twelve.mp4"), spec);
    QSignalSpy finished(&rig.compare, &CompareModel::finished);
    QSignalSpy cleaned(&rig.compare, &CompareModel::cleanedUp);
    rig.compare.load(item, rig.model.get(), ConversionSettings::defaults());
    const QString firstSample = rig.compare.workDir() + QStringLiteral("/looksTheSame.mp4");
    // The file appears when encoding begins. The second condition ends the wait if the load is
    // over first, and the next line then fails the test, since there would be nothing left to
    // stop.
    ASSERT_TRUE(testing::spinUntil([&] { return QFileInfo::exists(firstSample) || finished.count() > 0; }));
    ASSERT_EQ(finished.count(), 0);

    rig.compare.cleanup();
    ASSERT_TRUE(testing::spinUntil([&] { return finished.count() > 0; }));

    EXPECT_EQ(cleaned.count(), 1);
    EXPECT_THAT(rig.filesLeft(), ::testing::IsEmpty());
    // A sample that was stopped halfway has no meaningful size, so none may reach the app model.
    EXPECT_FALSE(rig.model->hasSample(item));
    EXPECT_EQ(rig.compare.error(), std::nullopt); // a stop asked for is no failure to show
}

// A movie whose picture track has a sample description and not one sample: nothing to sample.
std::optional<QString> writeEmptyMovie(const QString &path)
{
    // A real clip is made first to borrow valid codec parameters from, and is removed at the end.
    // The result is an error text, or nothing when the movie was written.
    const QString model = path + QStringLiteral(".model.mp4");
    if (auto error = fx::makeClip(model, smallClip(1)))
        return error;
    AVFormatContext *in = nullptr;
    if (avformat_open_input(&in, QFile::encodeName(model).constData(), nullptr, nullptr) < 0)
        return QStringLiteral("model not opened");
    AVFormatContext *out = nullptr;
    std::optional<QString> error;
    if (avformat_alloc_output_context2(&out, nullptr, "mp4", QFile::encodeName(path).constData()) < 0) {
        avformat_close_input(&in);
        return QStringLiteral("no muxer");
    }
    AVStream *stream = avformat_new_stream(out, nullptr);
    avcodec_parameters_copy(stream->codecpar, in->streams[0]->codecpar);
    // With the tag at zero the muxer picks the one that fits its own format, instead of taking
    // over the tag from the input.
    stream->codecpar->codec_tag = 0;
    stream->time_base = {1, 600};
    // The trailer follows the header with no packet in between, which leaves a described track
    // without samples. The steps stop at the first one that fails.
    if (avio_open(&out->pb, QFile::encodeName(path).constData(), AVIO_FLAG_WRITE) < 0 ||
        avformat_write_header(out, nullptr) < 0 || av_write_trailer(out) < 0)
        error = QStringLiteral("not written");
    // The output has to be closed before its context is freed, because the context holds the
    // pointer to it. This also runs after a failed write.
    avio_closep(&out->pb);
    avformat_free_context(out);
    avformat_close_input(&in);
    QFile::remove(model);
    return error;
}

TEST(CompareModel, SourcesThatCannotBeSampledSayWhyAndMakeNothing)
{
    struct Case {
        const char *name;
        std::function<std::optional<QString>(const QString &)> write;
        // Just the beginning is compared, as what follows the last bracket of the second text is
        // the reason given for the failed opening.
        const char *textStart;
    };
    const Case cases[] = {
        {"empty.mp4", writeEmptyMovie, "This video can't be sampled (it has no picture track)."},
        {"noise.mp4", [](const QString &p) { return fx::writeRandomBytes(p, 4096); },
         "This video can't be sampled (it can't be opened ("},
    };
    for (const Case &c : cases) {
        CompareRig rig;
        const VideoItem item = rig.file(QString::fromLatin1(c.name));
        ASSERT_EQ(c.write(item.ref.filePath().value()), std::nullopt) << c.name;
        ASSERT_TRUE(rig.load(item)) << c.name;
        EXPECT_THAT(rig.compare.error().value_or(QString()).toStdString(), ::testing::StartsWith(c.textStart)) << c.name;
        EXPECT_TRUE(rig.compare.clips().isEmpty()) << c.name;
        EXPECT_FALSE(rig.model->hasSample(item)) << c.name;
        // A source that is turned down must not leave even an empty work folder behind, and this
        // holds without a call to cleanup.
        EXPECT_FALSE(QFileInfo::exists(rig.compare.workDir())) << c.name;
    }
}

TEST(CompareModel, AVideoNoLibraryOwnsWaitsWithoutAText)
{
    CompareRig rig;
    // A photo reference is no file, so the router finds no library for it. The load still
    // finishes, with neither an error nor an original.
    VideoItem item = testing::photo(QStringLiteral("gone"));
    ASSERT_TRUE(rig.load(item));
    EXPECT_EQ(rig.compare.error(), std::nullopt);
    EXPECT_EQ(rig.compare.original(), std::nullopt);
    EXPECT_TRUE(rig.compare.clips().isEmpty());
}

} // namespace
} // namespace kbl
