/*
 * Turns a job and the picture track's natural size into the records that set up reader and
 * encoder. DerivedValues::from does the arithmetic once, and the mapping functions read its
 * result, so both ends agree on picture size and bit depth. dropping() then makes reduced copies
 * of finished video settings for the fallback ladder in HEVCConverter.
 */
#include "Converter/ConverterSettings.h"

#include "Formatting/Numbers.h"

#include <algorithm>

namespace kbl {

DerivedValues DerivedValues::from(const ConversionJob &job, double naturalWidth, double naturalHeight,
                                  std::optional<ColorProperties> colorProperties)
{
    const VideoFacts &facts = job.facts;
    DerivedValues d;
    d.tenBitOrHDR = facts.isTenBit || facts.isHDR;
    // The probed size wins; the natural size stands in for a side that the probe left at zero or
    // below.
    d.sourceWidth = facts.width > 0 ? facts.width : truncated(naturalWidth);
    d.sourceHeight = facts.height > 0 ? facts.height : truncated(naturalHeight);
    d.output = BitratePlanner::outputSize(d.sourceWidth, d.sourceHeight, job.settings.shrink4K);
    d.resized = d.output.width != d.sourceWidth || d.output.height != d.sourceHeight;
    // Needs d.output to be settled first, because the target follows the size being written, not
    // the source's.
    d.targetBitrate = BitratePlanner::targetBitrate(d.output.width, d.output.height, facts.fps, job.settings.quality,
                                                    d.tenBitOrHDR, facts.videoBitrate);
    d.colorProperties = std::move(colorProperties);
    // A ten-bit or HDR source without colour properties has nothing to keep, so the ladder may
    // then leave colours out.
    d.mustKeepColors = d.tenBitOrHDR && d.colorProperties.has_value();
    return d;
}

ReaderOutputSettings readerOutputSettings(const DerivedValues &derived)
{
    ReaderOutputSettings s;
    s.pixelFormat = derived.tenBitOrHDR ? PixelFormatCode::tenBitBiPlanar : PixelFormatCode::eightBitBiPlanar;
    if (derived.resized) {
        s.width = derived.output.width;
        s.height = derived.output.height;
    }
    return s;
}

CompressionProperties compressionProperties(const VideoFacts &facts, const DerivedValues &derived,
                                            bool prioritizeSpeed)
{
    CompressionProperties c;
    c.averageBitRate = rounded(derived.targetBitrate);
    // An unknown frame rate of 0 is entered as 1, the smallest value this entry may have.
    c.expectedSourceFrameRate = std::max<qint64>(1, rounded(facts.fps));
    c.maxKeyFrameIntervalDuration = BitratePlanner::keyframeInterval;
    c.allowFrameReordering = true;
    c.profileLevel = derived.tenBitOrHDR ? HevcProfileLevel::main10AutoLevel : HevcProfileLevel::mainAutoLevel;
    if (prioritizeSpeed)
        c.prioritizeEncodingSpeedOverQuality = true;
    // Two seconds' worth of frames: 30 fps gives 60. At 0.2 fps the product 0.4 rounds to 0 and is
    // raised to 1.
    if (facts.fps > 0)
        c.maxKeyFrameInterval = std::max<qint64>(1, rounded(facts.fps * 2));
    return c;
}

VideoSettings videoSettings(const DerivedValues &derived, CompressionProperties compression)
{
    VideoSettings s;
    s.codec = VideoCodecType::hevc;
    s.width = derived.output.width;
    s.height = derived.output.height;
    s.compressionProperties = std::move(compression);
    s.colorProperties = derived.colorProperties;
    s.requireHardwareAcceleratedEncoder = true;
    return s;
}

VideoSettings dropping(std::initializer_list<CompressionKey> keys, VideoSettings settings)
{
    if (!settings.compressionProperties)
        return settings;
    for (const CompressionKey key : keys) {
        switch (key) {
        case CompressionKey::profileLevel: settings.compressionProperties->profileLevel.reset(); break;
        case CompressionKey::prioritizeEncodingSpeedOverQuality:
            settings.compressionProperties->prioritizeEncodingSpeedOverQuality.reset();
            break;
        }
    }
    return settings;
}

} // namespace kbl
