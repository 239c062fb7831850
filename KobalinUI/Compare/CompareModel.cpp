/*
 * Makes the compare samples in a coroutine that may outlast the object that started it. begin()
 * picks the settings and starts load(), which runs makeSamples(): prepare the source, probe it,
 * choose the stretch, then convert, measure and publish quality by quality. What must be released
 * afterwards lives in a shared Run. cleanup() closes that Run, and the tidying is done there or,
 * while a load is busy, at the end of load().
 */
#include "Compare/CompareModel.h"

#include "AppModel/AppModel.h"
#include "AppModel/ModelValues.h"
#include "Async/OnWorker.h"
#include "Converter/HEVCConverter.h"
#include "Formatting/Format.h"
#include "Media/MediaFile.h"
#include "Probe/VideoProbe.h"
#include "WorkFolders/WorkFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <sys/stat.h>

namespace kbl {

namespace {

constexpr double stretchSeconds = 5;
const QLatin1String folderPrefix("kbl-compare-");

QString defaultWorkRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QLatin1String("/Kobalin");
}

// Deletes a compare folder of ours with what it holds; links inside are removed, not followed.
void removeWorkFolder(const QString &folder)
{
    // Deletion is recursive, so the path must pass every test first: our name prefix, a real
    // directory rather than a link (lstat doesn't follow one), and owned by the current user.
    if (!QFileInfo(folder).fileName().startsWith(folderPrefix))
        return;
    struct stat st {};
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return;
    QDir(folder).removeRecursively();
}

QString sampleFailure(const QString &description)
{
    return QStringLiteral("This video can't be sampled (") + description + QStringLiteral(").");
}

} // namespace

// State shared by the model and a load in flight, so a closed run can still be tidied when the
// model is already gone. `busy` spans the whole load, and `closed` is never set back.
struct CompareModel::Run {
    QString workDir;
    std::optional<PreparedSource> prepared;
    std::shared_ptr<HEVCConverter> converter; // the sample being made
    bool closed = false;
    bool busy = false;
    bool tidied = false;
    QPointer<CompareModel> owner;

    void tidy()
    {
        if (tidied)
            return;
        tidied = true;
        if (prepared)
            prepared->cleanup();
        removeWorkFolder(workDir);
        if (owner)
            Q_EMIT owner->cleanedUp();
    }
};

CompareModel::CompareModel(QObject *parent) : CompareModel(defaultWorkRoot(), parent) {}

CompareModel::CompareModel(const QString &workRoot, QObject *parent)
    : QObject(parent), m_run(std::make_shared<Run>())
{
    // Gives a name such as "kbl-compare-3FA9C1"; removeWorkFolder() refuses a folder without this
    // prefix.
    m_run->workDir = workRoot + QLatin1Char('/') + folderPrefix +
                     QUuid::createUuid().toString(QUuid::WithoutBraces).left(6).toUpper();
    m_run->owner = this;
}

CompareModel::~CompareModel() = default;

const QString &CompareModel::workDir() const { return m_run->workDir; }

void CompareModel::setQuality(Quality quality)
{
    if (quality == m_quality)
        return;
    m_quality = quality;
    Q_EMIT qualityChanged();
}

void CompareModel::setQualityValue(const QString &raw)
{
    // An unknown raw value leaves the quality as it is.
    if (const auto quality = Quality::fromRawValue(raw))
        setQuality(*quality);
}

void CompareModel::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void CompareModel::fail(const QString &description)
{
    const QString text = sampleFailure(description);
    if (m_error == text)
        return;
    m_error = text;
    Q_EMIT errorChanged();
}

qint64 CompareModel::estimate(qint64 sampleBytes, double clipSeconds, double videoSeconds)
{
    // A 5,000,000 byte sample of 5 s stands for 120,000,000 bytes over 120 s. The 0.1 floor keeps
    // a clip of no length from dividing by zero.
    const double value = double(sampleBytes) / std::max(clipSeconds, 0.1) * videoSeconds;
    if (!std::isfinite(value) || value <= 0)
        return 0;
    // Just below the largest qint64, about 9.22e18; converting a larger double would be undefined.
    if (value >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    return qint64(value); // toward zero
}

double CompareModel::snappedZoom(double zoom)
{
    double best = 1;
    // The strict comparison keeps the earlier level on a tie: 3 is as far from 2 as from 4 and
    // settles on 2.
    for (double level : {1.0, 2.0, 4.0})
        if (std::abs(level - zoom) < std::abs(best - zoom))
            best = level;
    return best;
}

QSizeF CompareModel::clampedPan(QSizeF pan, QSizeF area, double zoom)
{
    // An area of 400×300 at zoom 2 allows ±200 and ±150. The zoom must be at least 1, since
    // std::clamp needs its lower bound not to exceed the upper one.
    const double lx = area.width() * (zoom - 1) * 0.5;
    const double ly = area.height() * (zoom - 1) * 0.5;
    return {std::clamp(pan.width(), -lx, lx), std::clamp(pan.height(), -ly, ly)};
}

double CompareModel::splitAt(double x, double width) { return std::clamp(x / std::max(width, 1.0), 0.0, 1.0); }

MediaTimeRange CompareModel::stretch(double videoSeconds)
{
    // A 120 s video gives 5 s from 57.5; a 3 s video is taken whole, from 0.
    const double clip = std::min(videoSeconds, stretchSeconds);
    const double start = std::max(videoSeconds * 0.5 - clip * 0.5, 0.0);
    // On the 1/600 s grid, as the sample's range is.
    return {std::round(start * 600) / 600, clip};
}

QList<Quality> CompareModel::sampleOrder(Quality first)
{
    QList<Quality> order{first};
    for (Quality q : Quality::allCases)
        if (q != first)
            order.append(q);
    return order;
}

ConversionJob CompareModel::sampleJob(const QString &source, const VideoFacts &facts, const ConversionSettings &settings,
                                      Quality quality, const QString &folder)
{
    ConversionJob job;
    job.source = source;
    job.output = folder + QLatin1Char('/') + quality.rawValue() + QLatin1String(".mp4");
    job.fileType = FileType::mpeg4;
    job.facts = facts;
    job.settings = settings;
    // These overrides must follow the copy of the settings, which would undo them.
    job.settings.quality = quality;
    job.settings.shrink4K = false;
    job.timeRange = stretch(facts.duration);
    job.realTimePacing = false;
    return job;
}

QCoro::Task<> CompareModel::load(VideoItem item, AppModel *model, ConversionSettings settings)
{
    // The model may be destroyed during the wait below, so from there on only this copy and `self`
    // are used, not members directly.
    const std::shared_ptr<Run> run = m_run;
    if (run->closed || run->busy)
        co_return;
    run->busy = true;
    setLoading(true);
    QPointer<CompareModel> self(this);
    co_await makeSamples(run, self, std::move(item), model, settings);
    run->busy = false;
    // cleanup() came during the load and left the tidying to this point, where no conversion
    // writes to the folder any more.
    if (run->closed)
        run->tidy();
    if (self) {
        self->setLoading(false);
        Q_EMIT self->finished();
    }
}

QCoro::Task<> CompareModel::makeSamples(std::shared_ptr<Run> run, QPointer<CompareModel> self, VideoItem item,
                                        QPointer<AppModel> model, ConversionSettings settings)
{
    // Checked after every co_await, because the screen may have closed or the model gone in the
    // meantime.
    const auto current = [&] { return self && !run->closed; };
    // Without a model, router or library the load ends with no error text; load() still emits
    // finished().
    if (!model || !model->router())
        co_return;
    MediaLibrary *library = model->router()->library(item.ref);
    if (!library)
        co_return;

    auto preparing = library->prepareSource(QueueItem(item, settings));
    auto prepared = co_await std::move(preparing);
    if (prepared)
        run->prepared = *prepared; // kept for the clean-up, also when the screen has gone meanwhile
    if (!current())
        co_return;
    if (!prepared) {
        self->fail(prepared.error().errorDescription());
        co_return;
    }
    const QString source = prepared->url();
    if (self->m_original != source) {
        self->m_original = source;
        Q_EMIT self->originalChanged();
    }

    auto probing = VideoProbe::probe(source);
    auto probed = co_await std::move(probing);
    if (!current())
        co_return;
    if (!probed) {
        self->fail(probed.error().errorDescription());
        co_return;
    }
    const VideoFacts facts = *probed;
    const double length = facts.duration;
    if (!std::isfinite(length) || length <= 0) {
        self->fail(QStringLiteral("it has no length"));
        co_return;
    }
    const MediaTimeRange range = stretch(length);
    if (self->m_clipSeconds != range.duration) {
        self->m_clipSeconds = range.duration;
        Q_EMIT self->clipSecondsChanged();
    }
    if (self->m_start != range.start) {
        self->m_start = range.start;
        Q_EMIT self->startChanged();
    }

    // The samples go only into a folder that is ours alone.
    if (!files::ensurePrivateFolder(run->workDir)) {
        self->fail(ConversionError::cannotWrite(QStringLiteral("no private work folder")).errorDescription());
        co_return;
    }

    // The order is fixed when the loop starts, so changing the quality later doesn't reorder the
    // samples still to come.
    for (Quality q : sampleOrder(self->m_quality)) {
        ConversionJob job = sampleJob(source, facts, settings, q, run->workDir);
        const QString output = job.output;

        // Kept in the run so that cleanup() can cancel it, and dropped as soon as the conversion
        // ends.
        run->converter = std::make_shared<HEVCConverter>(std::move(job));
        auto converting = run->converter->run();
        const ConversionResult result = co_await std::move(converting);
        run->converter.reset();
        // Comes before the result is looked at, so a conversion cancelled by cleanup() doesn't
        // show up as an error.
        if (!current())
            co_return;
        if (!result) {
            self->fail(result.error().errorDescription());
            co_return;
        }

        const QFileInfo info(output);
        // A missing file counts as 0 bytes, which makes the estimate 0; that is published in sizes
        // but not recorded in the app model.
        const qint64 bytes = info.exists() ? std::max<qint64>(info.size(), 0) : 0;
        const qint64 estimated = estimate(bytes, range.duration, length);
        self->m_sizes.insert(q, estimated);
        Q_EMIT self->sizesChanged();

        auto measuring = onWorker([output] { return media::MediaFile::open(output).duration(); });
        const std::optional<double> sampleLength = co_await std::move(measuring);
        if (!current())
            co_return;
        // How much longer the file runs than the stretch asked for: 5.04 s for a 5 s range gives
        // 0.04. A shorter or unreadable length gives 0.
        const double offset = std::max(sampleLength.value_or(range.duration) - range.duration, 0.0);
        self->m_clipOffset.insert(q, offset);
        Q_EMIT self->clipOffsetChanged();

        // Published last, so the size and offset of a quality are already there when its clip
        // appears.
        self->m_clips.insert(q, output);
        Q_EMIT self->clipsChanged();

        // A size that could not be read says nothing about the video.
        if (estimated > 0 && model)
            model->recordSamples(QHash<Quality, qint64>{{q, estimated}}, item);
    }
}

void CompareModel::begin(const VideoValue &item, bool fromSheet, AppModel *model)
{
    if (!model)
        return;
    const ConversionSettings settings = fromSheet ? model->sheetSettings() : model->defaults();
    // Must come before load(), which takes the first sample's quality from m_quality.
    setQuality(settings.quality);
    // The returned task can be dropped: a QCoro task starts at once and runs on without it.
    load(item.item(), model, settings);
}

void CompareModel::cleanup()
{
    Run &run = *m_run;
    // Set before cancelling, so the load sees the run closed when the conversion returns.
    run.closed = true;
    if (run.converter)
        run.converter->cancel();
    // Released even while a load is busy. tidy() calls it again later, so it has to bear being
    // repeated.
    if (run.prepared)
        run.prepared->cleanup();
    if (!run.busy)
        run.tidy();
}

QString CompareModel::bytesText(qint64 bytes)
{
    const Format::Split split = Format::bytesSplit(bytes);
    return split.number + QLatin1Char(' ') + split.unit;
}

QString CompareModel::qualityTitle(const QString &raw)
{
    // An unknown raw value shows the title of looksTheSame.
    return Quality::fromRawValue(raw).value_or(Quality::looksTheSame).title();
}

QString CompareModel::subtitle(const VideoValue &item)
{
    const VideoItem &video = item.item();
    return video.title + QStringLiteral(" \u00B7 ") + video.facts.resolutionTag();
}

namespace {

template <class V>
QVariantMap byRawValue(const QHash<Quality, V> &values)
{
    // QML needs string keys. The map sorts by them, so iterating gives alphabetical order, not the
    // order the samples were made in.
    QVariantMap out;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        out.insert(it.key().rawValue(), QVariant::fromValue(it.value()));
    return out;
}

} // namespace

QVariantMap CompareModel::clipsValue() const { return byRawValue(m_clips); }
QVariantMap CompareModel::sizesValue() const { return byRawValue(m_sizes); }
QVariantMap CompareModel::clipOffsetValue() const { return byRawValue(m_clipOffset); }

} // namespace kbl
