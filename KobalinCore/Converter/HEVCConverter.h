#pragma once

// One conversion of a video file into a new HEVC file: the source is demuxed on one thread and
// every track moves through its own lane ("kbl.video", "kbl.audio.0", …) into one muxer. Pause,
// resume and cancel may come from any thread while it runs.

#include "Converter/ConversionError.h"
#include "Converter/ConversionJob.h"
#include "Converter/ConverterSettings.h"
#include "Json/Expected.h"
#include "WorkFolders/FileOperations.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

namespace kbl {

using ConversionResult = Expected<ConversionStats, ConversionError>;

class HEVCConverter {
public:
    // Fractions from 0 to 1, called from the picture lane's thread and, for the final 1.0, from
    // the conversion's own thread.
    using Progress = std::function<void(double)>;

    // The new file is created through `files` (none: the system's).
    explicit HEVCConverter(ConversionJob job, std::shared_ptr<files::FileOperations> files = {});
    ~HEVCConverter();
    HEVCConverter(const HEVCConverter &) = delete;
    HEVCConverter &operator=(const HEVCConverter &) = delete;

    const ConversionJob &job() const;

    // Runs the conversion once; the blocking work happens on threads of its own. The converter
    // may be released while it runs: the work then finishes (or stops, when cancelled) by itself.
    QCoro::Task<ConversionResult> run(Progress progress = {});
    // The same, on the calling thread.
    ConversionResult runBlocking(Progress progress = {});

    // Lanes stand still before their next sample while paused. From any thread; never calls out.
    void setPaused(bool paused);
    // Stops every lane, also a paused one; the conversion ends as cancelled. From any thread.
    void cancel();
    bool isPaused() const;

    // False when the environment has KBL_QUALITY_MODE (any value, the empty one too). Worked
    // out on first use and kept for the life of the process.
    static bool prioritizeSpeed();
    // The rule itself, over a lookup of whether a variable is set.
    static bool prioritizeSpeed(const std::function<bool(const char *name)> &isSet);

    // Whether the writer takes these video settings (a trial open of a fully set-up encoder).
    using CanApplyVideo = std::function<bool(const VideoSettings &)>;
    // The first settings of the fallback ladder that `canApply` accepts. Every candidate is
    // asked in order, also when two are equal.
    static Expected<VideoSettings, ConversionError> applicableVideoSettings(const VideoSettings &settings,
                                                                            const CanApplyVideo &canApply,
                                                                            bool mustKeepColors);

    // The platform's answers for one sound track.
    struct SoundAnswers {
        // The track can be copied unchanged (asked only when there is a format hint).
        std::function<bool()> canPassThrough;
        // The writer takes these AAC settings.
        std::function<bool(const AacSettings &)> canApply;
        // The decode output and the AAC input can both be added.
        std::function<bool(const PcmDecodeSettings &, const AacSettings &)> canAdd;
    };
    // Copy unchanged first, else re-encode to AAC at the track's rate (at most 48 kHz) and at most
    // two channels, with a bit rate to match (the bit rate dropped when refused).
    static Expected<SoundSetup, ConversionError> soundSetup(const std::optional<SoundFormatHint> &hint,
                                                            const SoundAnswers &answers);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

} // namespace kbl
