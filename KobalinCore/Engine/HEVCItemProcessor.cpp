/*
 * Takes one queue item through a chain of awaited steps and turns whichever way it ends into a
 * ProcessResult. The facts probed from the source feed the conversion job, the expectation the new
 * file is measured against, and the byte count reported at the end. Pause and cancel reach the
 * converter through a handle attached to the shared control; between the other steps the coroutine
 * asks the control itself. Once a source is prepared, each exit cleans it up first, and each exit
 * after the conversion starts, except a successful save, also removes the work file.
 */
#include "Engine/HEVCItemProcessor.h"

#include "Converter/HEVCConverter.h"
#include "Probe/VideoProbe.h"
#include "Verifier/Verifier.h"
#include "WorkFolders/FileSystem.h"

#include <QFile>
#include <QFileInfo>
#include <chrono>

namespace kbl {

namespace {

// Lets the control reach the running converter.
class ConverterHandle final : public Interruptible {
public:
    explicit ConverterHandle(std::shared_ptr<HEVCConverter> converter) : m_converter(std::move(converter)) {}
    void setPaused(bool paused) override { m_converter->setPaused(paused); }
    void cancel() override { m_converter->cancel(); }

private:
    // Shared, so the converter stays alive as long as the control holds this handle, even once
    // process() has ended.
    std::shared_ptr<HEVCConverter> m_converter;
};

// Measures on the steady clock, so a change of the system time can't distort it. Time spent paused
// counts too.
class Stopwatch {
public:
    double seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count(); }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

} // namespace

QCoro::Task<ProcessResult> HEVCItemProcessor::process(QueueItem item, ConversionSettings settings, MediaLibrary *library,
                                                      std::shared_ptr<ProcessControl> control, ProgressFunction progress)
{
    const Stopwatch watch;

    auto prepared = co_await library->prepareSource(item);
    if (!prepared) {
        // A cancel can itself make the preparation fail, so it is asked about first; otherwise a
        // stopped item would be recorded as kept. There is no source to clean up yet.
        if (control->isCancelled())
            co_return ProcessResult::interrupted();
        co_return ProcessResult::kept(prepared.error().errorDescription(), false, watch.seconds());
    }
    const PreparedSource source = *prepared;
    if (control->isCancelled()) {
        source.cleanup();
        co_return ProcessResult::interrupted();
    }

    // When the original itself is read, its modification time is taken before its size (by the
    // probe), so a change made in between still shows when the original is cleared.
    std::optional<QDateTime> sourceModified;
    // A source prepared at another path leaves this empty. Fractions of a second are dropped:
    // 12:00:05.9 is stored as 12:00:05.
    if (item.sourceRef.filePath() == source.url())
        if (const auto status = files::status(source.url()); status && status->modified)
            sourceModified = QDateTime::fromSecsSinceEpoch(status->modified->toSecsSinceEpoch(), Qt::UTC);

    auto probed = co_await VideoProbe::probe(source.url());
    if (control->isCancelled()) {
        source.cleanup();
        co_return ProcessResult::interrupted();
    }
    if (!probed) {
        source.cleanup();
        co_return ProcessResult::kept(probed.error().errorDescription(), false, watch.seconds());
    }
    VideoFacts facts = *probed;
    // This size is also the one reported as sourceBytes in a done result.
    if (facts.fileBytes == 0)
        facts.fileBytes = item.sourceBytes;
    if (facts.duration <= 0) {
        source.cleanup();
        co_return ProcessResult::kept(QStringLiteral("it has no length"), false, watch.seconds());
    }

    // The item's own name decides the container: "clip.mov" gives "mov", while a bare "clip" falls
    // back to the suffix of the prepared file.
    QString extension = QFileInfo(item.fileName).suffix();
    if (extension.isEmpty())
        extension = QFileInfo(source.url()).suffix();
    const OutputFileType output = ConversionJob::fileTypeForExtension(extension);
    const QString work = library->workURL(item, output.extension);
    const auto dropWork = [&] {
        QFile::remove(work);
        source.cleanup();
    };
    // A cancel stops every step that is still to come, the check and the save too.
    const auto stopped = [&] {
        // Not a pure query: when it answers true the files are already gone, so the caller must
        // return at once.
        if (!control->isCancelled())
            return false;
        dropWork();
        return true;
    };

    ConversionJob job;
    job.source = source.url();
    job.output = work;
    job.fileType = output.type;
    job.facts = facts;
    job.settings = settings;
    job.realTimePacing = settings.speed == SpeedMode::balanced;
    auto converter = std::make_shared<HEVCConverter>(job, m_files);
    // Attached before run(), so a pause or cancel that came during the probe is handed over before
    // any converting begins.
    control->attach(std::make_shared<ConverterHandle>(converter));
    const ConversionResult converted = co_await converter->run(progress);
    if (!converted) {
        dropWork();
        if (converted.error().isCancelled())
            co_return ProcessResult::interrupted();
        if (converted.error().is<ConversionError::OutOfSpace>())
            co_return ProcessResult::outOfSpace();
        co_return ProcessResult::kept(converted.error().reason(), false, watch.seconds());
    }

    // A cancel can arrive just as the conversion succeeds, so success alone doesn't allow the next
    // step.
    if (stopped())
        co_return ProcessResult::interrupted();
    const SourceExpectation expected = co_await Verifier::expectation(source.url(), facts, settings.shrink4K);
    if (stopped())
        co_return ProcessResult::interrupted();
    const OutputFacts measured = co_await Verifier::measure(work);
    // The last look at cancel: a later one no longer stops the save.
    if (stopped())
        co_return ProcessResult::interrupted();
    const VerificationOutcome outcome = Verifier::evaluate(expected, measured);
    if (const auto *failed = outcome.as<VerificationOutcome::Failed>()) {
        dropWork();
        co_return ProcessResult::kept(failed->reason, false, watch.seconds());
    }
    if (outcome.as<VerificationOutcome::AlreadyCompact>()) {
        dropWork();
        co_return ProcessResult::kept(QStringLiteral("it was already compact"), true, watch.seconds());
    }

    // Read before saving: saving moves the file.
    const QFileInfo workInfo(work);
    const qint64 outputBytes = workInfo.exists() ? workInfo.size() : 0;

    auto saved = co_await library->save(work, item);
    if (!saved) {
        dropWork();
        co_return ProcessResult::kept(saved.error().errorDescription(), false, watch.seconds());
    }
    // Only the source is cleaned up here; the saved file now belongs to the library.
    source.cleanup();
    co_return ProcessResult::done(*saved, outputBytes, facts.fileBytes, watch.seconds(), sourceModified);
}

} // namespace kbl
