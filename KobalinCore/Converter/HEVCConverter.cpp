/*
 * Starts a conversion once and decides which video and sound settings it may use. The public calls
 * forward to a Shared record holding the job, the file operations, the pause and cancel state and
 * the once-only flag. run() hands converter::convert to a detached thread and awaits its future,
 * while runBlocking() makes the same call on the caller's thread; both pass through runOnce(), so
 * only the first to get there converts. The settings functions at the end are static and depend on
 * the answers passed in, not on a converter's state.
 */
#include "Converter/HEVCConverter.h"

#include "Converter/ConversionPipeline.h"
#include "Formatting/Numbers.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <pthread.h>
#include <system_error>
#include <thread>

namespace kbl {

struct HEVCConverter::Shared {
    // A null `f` is replaced by the system's file operations, so runOnce() can dereference `files`
    // without a check.
    Shared(ConversionJob j, std::shared_ptr<files::FileOperations> f)
        : job(std::move(j)), files(f ? std::move(f) : std::make_shared<files::SystemFileOperations>())
    {
    }

    ConversionResult runOnce(const Progress &progress)
    {
        // The atomic exchange lets exactly one caller through, even when run() and runBlocking()
        // race from two threads. The flag is not set back, so a failed or cancelled conversion
        // needs a new converter.
        if (ran.exchange(true))
            return ConversionError::failed(QStringLiteral("it already ran"));
        return converter::convert(job, control, progress, *files);
    }

    const ConversionJob job;
    const std::shared_ptr<files::FileOperations> files;
    converter::ConversionControl control;
    std::atomic<bool> ran{false};
};

HEVCConverter::HEVCConverter(ConversionJob job, std::shared_ptr<files::FileOperations> files)
    : m_shared(std::make_shared<Shared>(std::move(job), std::move(files)))
{
}

HEVCConverter::~HEVCConverter() = default;

const ConversionJob &HEVCConverter::job() const { return m_shared->job; }

QCoro::Task<ConversionResult> HEVCConverter::run(Progress progress)
{
    // The work holds its own reference, so it outlives this converter if need be.
    auto promise = std::make_shared<QPromise<ConversionResult>>();
    QFuture<ConversionResult> future = promise->future();
    promise->start();
    try {
        std::thread([shared = m_shared, promise, progress = std::move(progress)] {
            pthread_setname_np(pthread_self(), "kbl.convert");
            // The result has to be added before finish(): finishing is what wakes the awaiting
            // coroutine, which then reads it.
            promise->addResult(shared->runOnce(progress));
            promise->finish();
        }).detach();
    } catch (const std::system_error &) {
        // Thread creation threw, so runOnce() was not reached and `ran` is still false.
        co_return ConversionError::cannotWrite(QStringLiteral("no thread for the conversion"));
    }
    // Nothing after this suspension touches the converter, so it may be destroyed while the caller
    // still waits.
    co_return co_await future;
}

ConversionResult HEVCConverter::runBlocking(Progress progress) { return m_shared->runOnce(progress); }

void HEVCConverter::setPaused(bool paused) { m_shared->control.setPaused(paused); }

void HEVCConverter::cancel() { m_shared->control.cancel(); }

bool HEVCConverter::isPaused() const { return m_shared->control.isPaused(); }

// ---- Settings decisions ------------------------------------------------------------------------

bool HEVCConverter::prioritizeSpeed(const std::function<bool(const char *)> &isSet)
{
    return !isSet("KBL_QUALITY_MODE");
}

bool HEVCConverter::prioritizeSpeed()
{
    static const bool value = prioritizeSpeed([](const char *name) { return std::getenv(name) != nullptr; });
    return value;
}

Expected<VideoSettings, ConversionError> HEVCConverter::applicableVideoSettings(const VideoSettings &settings,
                                                                                const CanApplyVideo &canApply,
                                                                                bool mustKeepColors)
{
    // Each candidate is built from the one before, so losses add up: as given, without the speed
    // entry, also without the profile, then with software encoders allowed, then without colours.
    // That makes five candidates, or four when colours must be kept.
    std::vector<VideoSettings> candidates;
    candidates.push_back(settings);
    candidates.push_back(dropping({CompressionKey::prioritizeEncodingSpeedOverQuality}, candidates.back()));
    candidates.push_back(dropping({CompressionKey::profileLevel}, candidates.back()));
    VideoSettings softwareAllowed = candidates.back();
    softwareAllowed.requireHardwareAcceleratedEncoder.reset();
    candidates.push_back(softwareAllowed);
    if (!mustKeepColors) {
        const VideoSettings &last = candidates.back();
        VideoSettings withoutColours;
        // Copied field by field so that only colorProperties stays unset. A field added to
        // VideoSettings must be copied here too, and `last` must not be used after the push_back
        // below, which may move the elements.
        withoutColours.codec = last.codec;
        withoutColours.width = last.width;
        withoutColours.height = last.height;
        withoutColours.compressionProperties = last.compressionProperties;
        withoutColours.requireHardwareAcceleratedEncoder = last.requireHardwareAcceleratedEncoder;
        candidates.push_back(std::move(withoutColours));
    }
    for (const VideoSettings &candidate : candidates) {
        if (canApply(candidate))
            return candidate;
    }
    return ConversionError::cannotWrite(mustKeepColors
                                            ? QStringLiteral("this device can't make HDR HEVC, so it was left as it was")
                                            : QStringLiteral("this device's HEVC encoder refused the settings"));
}

Expected<SoundSetup, ConversionError> HEVCConverter::soundSetup(const std::optional<SoundFormatHint> &hint,
                                                                const SoundAnswers &answers)
{
    if (hint && answers.canPassThrough())
        return SoundSetup{};

    qint64 channels = 2;
    double sampleRate = 48000;
    if (hint && hint->streamDescription) {
        const SoundStreamDescription &d = *hint->streamDescription;
        // A count of zero becomes mono and anything above two becomes stereo. Six channels at 96
        // kHz are thus decoded as two at 48 kHz, and stereo at 44.1 kHz keeps its rate and gets
        // 176,400 bit/s.
        channels = d.channelsPerFrame == 0 ? 1 : std::min<qint64>(d.channelsPerFrame, 2);
        sampleRate = d.sampleRate > 0 ? std::min(d.sampleRate, 48000.0) : 48000.0;
    }
    SoundSetup setup;
    setup.passThrough = false;
    setup.decode = PcmDecodeSettings{AudioFormatCode::linearPCM, sampleRate, channels};
    // Two bits per sample and channel, as 192 kbit/s is for stereo at 48 kHz: a phone's 8 kHz
    // mono speech gets 16 kbit/s, not a rate its sound cannot use.
    const qint64 bitRate = std::min<qint64>(192'000, rounded(sampleRate * double(channels) * 2.0));
    setup.aac = AacSettings{AudioFormatCode::mpeg4AAC, sampleRate, channels, bitRate};
    const ConversionError cannotKeep = ConversionError::cannotWrite(QStringLiteral("sound track can't be kept"));
    if (!answers.canApply(setup.aac)) {
        setup.aac.encoderBitRate.reset();
        if (!answers.canApply(setup.aac))
            return cannotKeep;
    }
    // Asked last, so that it judges the AAC settings actually returned, with or without the bit
    // rate.
    if (!answers.canAdd(setup.decode, setup.aac))
        return cannotKeep;
    return setup;
}

} // namespace kbl
