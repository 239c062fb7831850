#pragma once

// Still pictures from a picture track: seek to the key frame before the asked time, decode until a
// frame within the tolerance, optionally turn it upright, scale it into a box.

#include "Media/MediaFile.h"

#include <QImage>
#include <optional>

namespace kbl::media {

struct GrabRequest {
    double time = 0;            // seconds on the movie's timeline
    double toleranceBefore = 0; // seconds
    double toleranceAfter = 0;
    bool appliesPreferredTransform = false; // turn and mirror as the track's transform says
    std::int64_t maxPixels = 0; // fit into maxPixels × maxPixels keeping the aspect; 0 = full size
};

struct GrabbedFrame {
    QImage image;     // RGBX8888
    double time = 0;  // seconds, the frame's presentation time
};

// The box a picture of width × height is scaled into: never enlarged, each side at least 1.
QSize fittedSize(double width, double height, std::int64_t maxPixels);

class FrameGrabber {
public:
    // Grabs from the file's first picture track, or from the track with the given stream index.
    // The file must outlive the grabber and is read only through it meanwhile.
    explicit FrameGrabber(MediaFile &file, int streamIndex = -1);
    ~FrameGrabber();
    FrameGrabber(const FrameGrabber &) = delete;
    FrameGrabber &operator=(const FrameGrabber &) = delete;

    // The picture on screen at `time`, decoded on from the last key frame shown at or before it;
    // at the ends of the track, a picture on screen within [time − toleranceBefore,
    // time + toleranceAfter]. None with the reason in `error`.
    std::optional<GrabbedFrame> frameAt(const GrabRequest &request, MediaError *error = nullptr);

    // Packets given to the decoder so far, over every request: what the pictures cost.
    std::int64_t packetsDecoded() const { return m_packetsDecoded; }

private:
    // One decode from the key frame the demuxer seeks to for `seekTarget` (ticks).
    struct Decoded {
        av::FramePtr frame; // on screen at t
        double time = 0;
        av::FramePtr firstAfter; // else the first picture, which starts after t
        double firstAfterTime = 0;
        std::optional<std::int64_t> startDts; // of the key frame decoding started from
        bool failed = false;
    };
    Decoded decodeFrom(std::int64_t seekTarget, double t, double low, MediaError &error);

    bool openDecoder(MediaError &error);
    std::optional<GrabbedFrame> convert(const AVFrame *frame, double time, const GrabRequest &request,
                                        MediaError &error);

    MediaFile &m_file;
    const Track *m_track = nullptr;
    av::CodecContextPtr m_decoder;
    std::int64_t m_packetsDecoded = 0;
};

} // namespace kbl::media
