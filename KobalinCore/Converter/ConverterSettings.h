#pragma once

// The settings a conversion hands to its reader and writer, as plain records: which entries are
// offered, with which values, in declaration order. Optional fields are entries that may be
// absent. Built afresh for every conversion from the job and the picture track.

#include "Bitrate/BitratePlanner.h"
#include "Converter/ConversionJob.h"

#include <QMap>
#include <QString>
#include <optional>

namespace kbl {

using ColorProperties = QMap<QString, QString>; // WriterColorKey → ColorTag (Probe/ColorInfo.h)

// Four-character codes of the decoded pictures, both 4:2:0 in video range.
namespace PixelFormatCode {
inline constexpr quint32 tenBitBiPlanar = 0x78343230;  // x420
inline constexpr quint32 eightBitBiPlanar = 0x34323076; // 420v
} // namespace PixelFormatCode

// Four-character codes of sound formats.
namespace AudioFormatCode {
inline constexpr quint32 linearPCM = 0x6c70636d;  // lpcm
inline constexpr quint32 mpeg4AAC = 0x61616320;   // aac
} // namespace AudioFormatCode

// Values worked out once per conversion, after the picture track's natural size is known.
struct DerivedValues {
    bool tenBitOrHDR = false;
    qint64 sourceWidth = 0;
    qint64 sourceHeight = 0;
    OutputSize output;
    bool resized = false;
    double targetBitrate = 0; // whole bit/s
    std::optional<ColorProperties> colorProperties;
    bool mustKeepColors = false;

    static DerivedValues from(const ConversionJob &job, double naturalWidth, double naturalHeight,
                              std::optional<ColorProperties> colorProperties);

    bool operator==(const DerivedValues &) const = default;
};

// How the reader delivers pictures: already at the output size and in the output depth.
struct ReaderOutputSettings {
    quint32 pixelFormat = PixelFormatCode::eightBitBiPlanar;
    // The IOSurface entry is an empty dictionary and carries nothing here.
    std::optional<qint64> width;  // only when resized
    std::optional<qint64> height; // only when resized

    bool tenBit() const { return pixelFormat == PixelFormatCode::tenBitBiPlanar; }
    bool operator==(const ReaderOutputSettings &) const = default;
};

enum class HevcProfileLevel { mainAutoLevel, main10AutoLevel };

struct CompressionProperties {
    qint64 averageBitRate = 0;          // bit/s
    qint64 expectedSourceFrameRate = 1; // whole frames per second, at least 1
    double maxKeyFrameIntervalDuration = BitratePlanner::keyframeInterval; // seconds
    bool allowFrameReordering = true;
    std::optional<HevcProfileLevel> profileLevel;
    std::optional<bool> prioritizeEncodingSpeedOverQuality; // entered only when speed is preferred
    std::optional<qint64> maxKeyFrameInterval;              // frames; only when the frame rate is known

    bool operator==(const CompressionProperties &) const = default;
};

// Entries of the compression properties that the fallback ladder removes.
enum class CompressionKey { profileLevel, prioritizeEncodingSpeedOverQuality };

enum class VideoCodecType { hevc };

struct VideoSettings {
    VideoCodecType codec = VideoCodecType::hevc;
    qint64 width = 0;
    qint64 height = 0;
    std::optional<CompressionProperties> compressionProperties;
    std::optional<ColorProperties> colorProperties;
    // The encoder requirement's one entry: only a hardware encoder may take the settings.
    std::optional<bool> requireHardwareAcceleratedEncoder;

    bool operator==(const VideoSettings &) const = default;
};

ReaderOutputSettings readerOutputSettings(const DerivedValues &derived);
CompressionProperties compressionProperties(const VideoFacts &facts, const DerivedValues &derived,
                                            bool prioritizeSpeed);
VideoSettings videoSettings(const DerivedValues &derived, CompressionProperties compression);

// The settings with those entries taken out of the compression properties; unchanged when
// there are none.
VideoSettings dropping(std::initializer_list<CompressionKey> keys, VideoSettings settings);

// ---- Sound -------------------------------------------------------------------------------------

// What a sound track's format description tells about its samples.
struct SoundStreamDescription {
    double sampleRate = 0; // Hz
    quint32 channelsPerFrame = 0;
    bool operator==(const SoundStreamDescription &) const = default;
};

// The first format description of a sound track, used as the writer's format hint.
struct SoundFormatHint {
    std::optional<SoundStreamDescription> streamDescription;
    bool operator==(const SoundFormatHint &) const = default;
};

// How the reader decodes a re-encoded track.
struct PcmDecodeSettings {
    quint32 formatID = AudioFormatCode::linearPCM;
    double sampleRate = 48000;
    qint64 channels = 2;
    bool operator==(const PcmDecodeSettings &) const = default;
};

struct AacSettings {
    quint32 formatID = AudioFormatCode::mpeg4AAC;
    double sampleRate = 48000;
    qint64 channels = 2;
    std::optional<qint64> encoderBitRate = 192'000; // at 48 kHz stereo; less for less sound
    bool operator==(const AacSettings &) const = default;
};

struct SoundSetup {
    bool passThrough = true;   // copied unchanged; else decoded and re-encoded to AAC
    PcmDecodeSettings decode;  // when re-encoded
    AacSettings aac;           // when re-encoded

    bool operator==(const SoundSetup &) const = default;
};

} // namespace kbl
