#pragma once

// The size questions of the interface, answered from the conversion defaults and the sizes measured
// on the compare screen. A plain value: the app model makes one from its current fields whenever
// it needs an answer, so nothing here is ever stale.

#include "Bitrate/BitratePlanner.h"
#include "Models/ConversionSettings.h"
#include "Models/VideoRecords.h"

#include <QHash>
#include <QList>
#include <optional>

namespace kbl {

// Measured output sizes per video (SourceRef.key) and quality.
using Samples = QHash<QString, QHash<Quality, qint64>>;

class Estimator {
public:
    // Pixels above which a shrunk estimate ignores a measured sample (1920 × 1080).
    static constexpr double fullHDPixels = 2073600;

    Estimator() = default;
    Estimator(ConversionSettings defaults, Samples samples)
        : m_defaults(std::move(defaults)), m_samples(std::move(samples))
    {
    }

    const ConversionSettings &defaults() const { return m_defaults; }
    const Samples &samples() const { return m_samples; }

    // The bit-rate model's output size.
    static qint64 plannedSize(const VideoItem &item, const ConversionSettings &settings);

    // Quality and shrink choice default to the defaults'; a measured sample of that quality counts
    // unless shrinking applies to a video above 1920 × 1080 pixels.
    qint64 estimate(const VideoItem &item, std::optional<Quality> quality = std::nullopt,
                    std::optional<bool> shrink4K = std::nullopt) const;
    // 1 − planned size ÷ file size at the given settings (else the defaults); 0 without a size.
    // Measured samples never count here.
    double saving(const VideoItem &item, const std::optional<ConversionSettings> &settings = std::nullopt) const;
    bool hasSample(const VideoItem &item) const { return m_samples.contains(item.ref.key()); }

    // The summary's estimate: the sample at the default quality whenever there is one.
    qint64 summaryEstimate(const VideoItem &item) const;
    ScanSummary summary(const QList<VideoItem> &items, qint64 limitBytes) const;

    // Σ max(0, file size − estimate(item, quality, shrink4K)).
    qint64 freeable(const QList<VideoItem> &items, Quality quality, bool shrink4K) const;

    bool operator==(const Estimator &) const = default;

private:
    ConversionSettings withChoices(Quality quality, bool shrink4K) const;

    ConversionSettings m_defaults = ConversionSettings::defaults();
    Samples m_samples;
};

// Whether a video's shorter side is above 1080 pixels.
bool isBigVideo(const VideoItem &item);

} // namespace kbl
