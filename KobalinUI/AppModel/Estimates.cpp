/*
 * Works out how large videos would be after conversion and how much space that frees. A size comes
 * from a measured sample where one may be used, otherwise from the planner; saving asks the
 * planner alone. These methods change neither the defaults nor the samples, so they can be called
 * in any order.
 */
#include "AppModel/Estimates.h"

#include "Formatting/Numbers.h"

#include <algorithm>

namespace kbl {

qint64 Estimator::plannedSize(const VideoItem &item, const ConversionSettings &settings)
{
    return BitratePlanner::estimatedBytes(item.facts, settings);
}

ConversionSettings Estimator::withChoices(Quality quality, bool shrink4K) const
{
    // A copy, so settings other than these two still follow the defaults.
    ConversionSettings settings = m_defaults;
    settings.quality = quality;
    settings.shrink4K = shrink4K;
    return settings;
}

qint64 Estimator::estimate(const VideoItem &item, std::optional<Quality> quality, std::optional<bool> shrink4K) const
{
    const Quality q = quality.value_or(m_defaults.quality);
    const bool s = shrink4K.value_or(m_defaults.shrink4K);
    const ConversionSettings settings = withChoices(q, s);
    // A product, not the short side: a 2560 × 1000 video skips its sample too.
    if (s && double(item.facts.width) * double(item.facts.height) > fullHDPixels)
        return plannedSize(item, settings);
    // Two lookups, video then quality: a video sampled only at another quality falls through to
    // the planner.
    const auto entry = m_samples.constFind(item.ref.key());
    if (entry != m_samples.cend()) {
        const auto size = entry->constFind(q);
        if (size != entry->cend())
            return *size;
    }
    return plannedSize(item, settings);
}

double Estimator::saving(const VideoItem &item, const std::optional<ConversionSettings> &settings) const
{
    if (item.facts.fileBytes < 1)
        return 0.0;
    // Negative when the plan is larger than the file: 100 bytes planned at 120 gives −0.2.
    return 1.0 - double(plannedSize(item, settings.value_or(m_defaults))) / double(item.facts.fileBytes);
}

qint64 Estimator::summaryEstimate(const VideoItem &item) const
{
    const auto entry = m_samples.constFind(item.ref.key());
    if (entry != m_samples.cend()) {
        const auto size = entry->constFind(m_defaults.quality);
        if (size != entry->cend())
            return *size;
    }
    return plannedSize(item, m_defaults);
}

ScanSummary Estimator::summary(const QList<VideoItem> &items, qint64 limitBytes) const
{
    // The callback captures this, so the estimator must be alive whenever it runs.
    return ScanSummary(items, limitBytes, m_defaults, [this](const VideoItem &item) { return summaryEstimate(item); });
}

qint64 Estimator::freeable(const QList<VideoItem> &items, Quality quality, bool shrink4K) const
{
    qint64 total = 0;
    // Clamped per video, so growth in one doesn't eat into another: files of 100 and 100 with
    // estimates 120 and 60 give 40, not 20.
    for (const VideoItem &item : items)
        total = saturatingAdd(total,
                              std::max<qint64>(0, saturatingSub(item.facts.fileBytes, estimate(item, quality, shrink4K))));
    return total;
}

bool isBigVideo(const VideoItem &item)
{
    // Differs from the pixel test in estimate: 2560 × 1000 is not big here, yet exceeds
    // fullHDPixels there.
    return std::min(item.facts.width, item.facts.height) > 1080;
}

} // namespace kbl
