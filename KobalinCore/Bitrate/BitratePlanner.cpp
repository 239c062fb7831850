/*
 * Predicts how large a video would be after conversion and sums the gains over a scan. The output
 * size feeds the target bit rate, the rate times the duration gives the expected bytes, and the
 * saving compares those with the file's present size. ScanSummary sorts videos by that saving,
 * using either this model or an estimate function handed in by the caller.
 */
#include "Bitrate/BitratePlanner.h"

#include "Formatting/Numbers.h"

#include <cmath>
#include <limits>

namespace kbl {

namespace {

// An empty std::function tests false, so callers that leave the estimate out get the built-in
// model.
qint64 estimateOf(const VideoItem &item, const ConversionSettings &settings, const EstimateFunction &estimate)
{
    return estimate ? estimate(item) : BitratePlanner::estimatedBytes(item.facts, settings);
}

} // namespace

OutputSize BitratePlanner::outputSize(qint64 width, qint64 height, bool shrink4K)
{
    const qint64 shortSide = std::min(width, height);
    if (!shrink4K || shortSide <= 1080)
        return {width, height};
    // Scales the short side to 1080. The long side is halved, rounded and doubled so that it stays
    // even: 3840x1634 gives 2 * rounded(1269.03) = 2538 by 1080.
    const double scale = 1080.0 / double(shortSide);
    if (height < width)
        return {std::max<qint64>(2, 2 * rounded(scale * double(width) * 0.5)), 1080};
    return {1080, std::max<qint64>(2, 2 * rounded(scale * double(height) * 0.5))};
}

double BitratePlanner::targetBitrate(qint64 width, qint64 height, double fps, Quality quality, bool tenBitOrHDR,
                                     double sourceVideoBitrate)
{
    double pixels = double(width) * double(height);
    if (!(pixels >= 1)) // also catches NaN
        pixels = 1;
    // Rates above 60.5 all count as 75 frames, so 120 fps costs no more than 75; 60 to 60.5 counts
    // as 60, and NaN or 1 and below as 1.
    double frameFactor = 0;
    if (fps > 60.5)
        frameFactor = 75;
    else if (fps <= 1 || std::isnan(fps))
        frameFactor = 1;
    else
        frameFactor = std::min(fps, 60.0);
    // The fourth root is 1 at 1920x1080 and makes larger pictures cheaper per pixel: 3840x2160 has
    // 4 times the pixels but gets about 2.83 times the rate.
    double rate = std::pow(2073600.0 / pixels, 0.25) * (frameFactor * pixels * quality.bitsPerPixel());
    if (tenBitOrHDR)
        rate *= 1.15;
    // Applied after the 1.15 factor so the cap holds for ten-bit and HDR too; an unknown source
    // rate (0 or less) sets no cap.
    if (sourceVideoBitrate > 0 && 0.92 * sourceVideoBitrate < rate)
        rate = 0.92 * sourceVideoBitrate;
    return double(rounded(rate));
}

double BitratePlanner::targetBitrate(const VideoFacts &facts, const ConversionSettings &settings)
{
    const OutputSize size = outputSize(facts.width, facts.height, settings.shrink4K);
    return targetBitrate(size.width, size.height, facts.fps, settings.quality, facts.isTenBit || facts.isHDR,
                         facts.videoBitrate);
}

qint64 BitratePlanner::estimatedBytes(const VideoFacts &facts, const ConversionSettings &settings)
{
    // 0.125 turns bits into bytes and 1.01 adds one percent: 8,000,000 bit/s for 10 s gives
    // 10,100,000 bytes.
    return rounded((targetBitrate(facts, settings) + facts.audioBitrate) * facts.duration * 0.125 * 1.01);
}

double BitratePlanner::saving(const VideoFacts &facts, const ConversionSettings &settings)
{
    if (facts.fileBytes <= 0)
        return 0;
    // Negative when the estimate exceeds the present size.
    return 1.0 - double(estimatedBytes(facts, settings)) / double(facts.fileBytes);
}

bool BitratePlanner::isWorthConverting(const VideoFacts &facts, const ConversionSettings &settings)
{
    return facts.fileBytes > 0 && saving(facts, settings) >= worthSaving;
}

qint64 BitratePlanner::requiredFreeSpace(qint64 estimatedBytes)
{
    return saturatingAdd(truncated(double(estimatedBytes) * 1.15), 300'000'000);
}

ScanSummary::ScanSummary(const QList<VideoItem> &items, qint64 limitBytes, const ConversionSettings &settings,
                         const EstimateFunction &estimate)
{
    for (const VideoItem &item : items) {
        const qint64 size = item.facts.fileBytes;
        // Videos under the limit are left out of every total, alreadyCompact included.
        if (size < limitBytes)
            continue;
        const qint64 est = estimateOf(item, settings, estimate);
        if (size > 0 && 1.0 - double(est) / double(size) >= BitratePlanner::worthSaving) {
            worth.append(item);
            freeableBytes = saturatingAdd(freeableBytes, saturatingSub(size, est));
            sourceBytes = saturatingAdd(sourceBytes, size);
        } else {
            ++alreadyCompact;
        }
    }
}

qint64 ScanSummary::freeable(const QList<VideoItem> &items, const ConversionSettings &settings,
                             const EstimateFunction &estimate)
{
    qint64 total = 0;
    for (const VideoItem &item : items) {
        const qint64 difference = saturatingSub(item.facts.fileBytes, estimateOf(item, settings, estimate));
        // A video that would grow adds nothing, so it cannot eat into what the others free.
        if (difference >= 1)
            total = saturatingAdd(total, difference);
    }
    return total;
}

} // namespace kbl
