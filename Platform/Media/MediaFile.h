#pragma once

// A movie file opened for reading: the one safe open every media read goes through, and the
// container-level facts of its tracks, read once at open without decoding anything.

#include "Media/FFmpeg.h"

extern "C" {
#include <libavutil/dovi_meta.h>
#include <libavutil/mastering_display_metadata.h>
}

#include <QByteArray>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kbl::media {

// Set to true to make a blocked open or read give up with AVERROR_EXIT.
using CancelFlag = std::shared_ptr<std::atomic<bool>>;
inline CancelFlag makeCancelFlag() { return std::make_shared<std::atomic<bool>>(false); }

struct MediaError {
    int code = 0;      // AVERROR, or 0
    QString message;   // short, lower case, stable: "the file is empty"

    bool operator==(const MediaError &) const = default;
};

// The short text of an AVERROR code as users see it inside a sentence.
QString failureText(int averror);

// A 2D affine transform as a track's display matrix holds it: x' = a·x + c·y + tx,
// y' = b·x + d·y + ty.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    // From the nine 32-bit entries of a display matrix (16.16 fixed point for a, b, c, d, tx, ty).
    static AffineTransform fromDisplayMatrix(const std::int32_t matrix[9]);

    bool operator==(const AffineTransform &) const = default;
};

// atan2(b, a) in whole degrees, then to the nearest quarter turn: 0, 90, 180 or 270.
int rotationDegrees(const AffineTransform &transform);

enum class TrackType { Picture, Sound, Other };

// Colour tags as the sample description carries them (colr box); UNSPECIFIED when absent.
struct ColourTags {
    AVColorPrimaries primaries = AVCOL_PRI_UNSPECIFIED;
    AVColorTransferCharacteristic transfer = AVCOL_TRC_UNSPECIFIED;
    AVColorSpace matrix = AVCOL_SPC_UNSPECIFIED;
    AVColorRange range = AVCOL_RANGE_UNSPECIFIED;

    bool operator==(const ColourTags &) const = default;
};

// HDR static metadata and Dolby Vision signalling found at container level: stream side data,
// or SEI messages stored in the HEVC decoder configuration record.
struct HdrMetadata {
    std::optional<AVMasteringDisplayMetadata> masteringDisplay;
    std::optional<AVContentLightMetadata> contentLight;
    std::optional<AVDOVIDecoderConfigurationRecord> doviConfig;

    bool any() const { return masteringDisplay || contentLight || doviConfig; }
};

// The sample description of a picture track.
struct VideoFormatDescription {
    std::uint32_t mediaSubtype = 0; // four-character code, most significant byte first
    int width = 0;
    int height = 0;
    std::optional<int> bitsPerComponent; // luma bit depth, from the codec's own parameters
    std::optional<int> depth; // the sample description's "Depth"; only when the codec tells no depth
    std::optional<QByteArray> hvcC;      // HEVC decoder configuration record
    ColourTags colour; // the colr box, else the parameter sets' colour description
};

struct TimeRange {
    double start = 0;    // seconds
    double duration = 0; // seconds, as the track's edits present it (sound: what it plays, without a
                         // delayed start or padding); 0 when the track gives none
};

struct Track {
    int index = 0;    // stream index, in file order
    int trackId = 0;  // the container's track ID
    TrackType type = TrackType::Other;
    AVCodecID codecId = AV_CODEC_ID_NONE;
    AVRational timeBase{0, 1};
    TimeRange timeRange;
    std::int64_t sampleCount = 0;

    // Zero where unknown or implausible; every value is finite.
    double estimatedDataRate = 0;  // bit/s
    double nominalFrameRate = 0;   // frames/s
    std::optional<double> minFrameDuration; // seconds, shortest gap between samples

    // Picture tracks.
    std::optional<VideoFormatDescription> format; // absent when the track has no sample description
    double naturalWidth = 0;  // presentation size before the transform: width × pixel aspect
    double naturalHeight = 0;
    AVRational pixelAspect{0, 1}; // pasp, else the codec's own; 0/1 when neither says
    double aspect() const { return pixelAspect.num > 0 && pixelAspect.den > 0 ? av_q2d(pixelAspect) : 1.0; }
    AffineTransform preferredTransform;
    HdrMetadata hdr;
    bool containsHdrVideo = false; // PQ or HLG transfer, or HDR metadata

    // Sound tracks.
    int sampleRate = 0;
    int channels = 0;
};

struct OpenOptions {
    CancelFlag cancel;
};

class MediaFile {
public:
    MediaFile(MediaFile &&) noexcept;
    MediaFile &operator=(MediaFile &&) noexcept;
    ~MediaFile();

    // Opens a regular file with the QuickTime-family demuxer. Never follows references to other
    // files or URLs, never decodes. Check the result with isOpen()/error().
    static MediaFile open(const QString &path, const OpenOptions &options = {});

    bool isOpen() const { return m_io != nullptr; }
    explicit operator bool() const { return isOpen(); }
    const MediaError &error() const { return m_error; }
    const QString &path() const { return m_path; }

    // The movie's duration in seconds; none when it is not a number.
    std::optional<double> duration() const { return m_duration; }

    const std::vector<Track> &tracks() const { return m_tracks; }
    std::vector<const Track *> tracks(TrackType type) const;
    const Track *firstTrack(TrackType type) const;

    // For readers that demux (frame grabbing, conversion). Not for concurrent use.
    AVFormatContext *formatContext() { return m_context.get(); }

private:
    struct Io;
    struct IoDeleter {
        void operator()(Io *io) const;
    };

    MediaFile() = default;
    void readTracks(bool fragmented);
    void readTrackBoxes(int fd, std::int64_t fileSize);

    QString m_path;
    MediaError m_error;
    // Declared before the context: the context is closed first, then its I/O.
    std::unique_ptr<Io, IoDeleter> m_io;
    av::InputContextPtr m_context;
    std::optional<double> m_duration;
    std::vector<Track> m_tracks;
};

} // namespace kbl::media
