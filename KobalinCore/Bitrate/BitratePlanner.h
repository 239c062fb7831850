/*
 * Declares stateless functions leading from picture size to bit rate, to bytes, to saving, and a
 * summary that applies them to a list of videos. The bit rate overload taking facts settles the
 * output size first, then calls the one taking plain numbers.
 */
#pragma once

// The size model: output size, target bit rate, expected size and whether converting pays off.

#include "Models/ConversionSettings.h"
#include "Models/VideoRecords.h"

#include <QList>
#include <functional>

namespace kbl {

struct OutputSize {
    qint64 width = 0;
    qint64 height = 0;
    bool operator==(const OutputSize &) const = default;
};

class BitratePlanner {
public:
    BitratePlanner() = delete;

    // Smallest saving that counts, as a fraction and inclusive: 1000 bytes estimated at 750 just
    // qualifies.
    static constexpr double worthSaving = 0.25;
    static constexpr double maxOutputShare = 0.75;
    static constexpr double keyframeInterval = 2.0;

    static OutputSize outputSize(qint64 width, qint64 height, bool shrink4K);
    static double targetBitrate(qint64 width, qint64 height, double fps, Quality quality, bool tenBitOrHDR,
                                double sourceVideoBitrate);
    static double targetBitrate(const VideoFacts &facts, const ConversionSettings &settings);
    static qint64 estimatedBytes(const VideoFacts &facts, const ConversionSettings &settings);
    static double saving(const VideoFacts &facts, const ConversionSettings &settings);
    static bool isWorthConverting(const VideoFacts &facts, const ConversionSettings &settings);
    static qint64 requiredFreeSpace(qint64 estimatedBytes);
};

using EstimateFunction = std::function<qint64(const VideoItem &)>;

struct ScanSummary {
    QList<VideoItem> worth;
    // Videos at or above the limit whose saving falls short of worthSaving.
    qint64 alreadyCompact = 0;
    // Sum of size minus estimate over `worth` only, held at the integer limit instead of wrapping.
    qint64 freeableBytes = 0;
    qint64 sourceBytes = 0;

    ScanSummary() = default;
    ScanSummary(const QList<VideoItem> &items, qint64 limitBytes, const ConversionSettings &settings,
                const EstimateFunction &estimate = {});

    // Applies neither the size limit nor worthSaving, so it can exceed freeableBytes for the same
    // list.
    static qint64 freeable(const QList<VideoItem> &items, const ConversionSettings &settings,
                           const EstimateFunction &estimate = {});

    bool operator==(const ScanSummary &) const = default;
};

} // namespace kbl
