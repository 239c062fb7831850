#pragma once

// What one conversion is given and what it reports when it succeeds.

#include "Models/ConversionSettings.h"
#include "Models/RawEnum.h"
#include "Models/VideoRecords.h"

#include <QString>
#include <array>
#include <optional>

namespace kbl {

// The output container.
class FileType : public RawEnum<FileType> {
public:
    enum Value { quickTimeMovie, appleM4V, mpeg4 };
    static constexpr std::array<Value, 3> allCases{quickTimeMovie, appleM4V, mpeg4};
    static constexpr std::array<const char16_t *, 3> rawValues{u"quickTimeMovie", u"appleM4V", u"mpeg4"};

    constexpr FileType(Value v = mpeg4) : RawEnum(v) {}
    constexpr operator Value() const { return Value(index()); }
};

// A stretch of the source in media time.
struct MediaTimeRange {
    double start = 0;    // seconds
    double duration = 0; // seconds

    bool operator==(const MediaTimeRange &) const = default;
};

struct OutputFileType {
    FileType type;
    QString extension; // "mov", "m4v" or "mp4"

    bool operator==(const OutputFileType &) const = default;
};

struct ConversionJob {
    QString source;  // a local, readable file; never written
    QString output;  // created by the conversion: anything already there makes it fail and stays
    FileType fileType;
    VideoFacts facts;
    ConversionSettings settings;
    std::optional<MediaTimeRange> timeRange; // absent: the whole video
    bool realTimePacing = false;             // feed the picture no faster than it plays

    // "mov"/"qt" → QuickTime, "m4v" → M4V, anything else (the empty extension too) → MPEG-4;
    // letter case does not matter.
    static OutputFileType fileTypeForExtension(QStringView extension);

    bool operator==(const ConversionJob &) const = default;
};

struct ConversionStats {
    qint64 outputBytes = 0;       // size of the new file; 0 when it cannot be read
    double seconds = 0;           // from the start of the conversion to its end
    double targetBitrate = 0;     // bit/s asked of the encoder
    bool audioPassthrough = true; // no sound track was re-encoded
    double speed = 0;             // seconds of media per second; 0 when `seconds` is not above 0
    QString encoder;              // the FFmpeg encoder used ("libx265", "hevc_vaapi", …); empty when none

    bool operator==(const ConversionStats &) const = default;
};

} // namespace kbl
