#pragma once

// The pictures of one movie for playback: decodes forward from where it is and seeks only when
// asked for a time behind it or far ahead; pictures come out upright (turned as the track's
// display matrix says) in 8-bit RGB, 10-bit sources included. One thread at a time.

#include "Media/FFmpeg.h"
#include "Media/MediaFile.h"

#include <QImage>
#include <QString>
#include <optional>

namespace kbl {

struct ShownFrame {
    QImage image;    // RGBX8888, upright
    double time = 0; // seconds, the frame's presentation time
    bool operator==(const ShownFrame &) const = default;
};

class FrameSource {
public:
    explicit FrameSource(const QString &path);
    ~FrameSource();
    FrameSource(const FrameSource &) = delete;
    FrameSource &operator=(const FrameSource &) = delete;

    bool isOpen() const { return m_decoder != nullptr; }
    // Quarter turns of the picture: 0, 90, 180 or 270.
    int rotation() const { return m_rotation; }

    // The frame shown at `time`: the last one that starts no later than time + 0.02 s (the first
    // frame for earlier times), or none when the movie has no picture there.
    std::optional<ShownFrame> frameAt(double time);

    static constexpr double tolerance = 0.02;

private:
    bool seek(double time);
    // The next decoded frame in presentation order into m_pending; false at the end.
    bool decodeNext();
    double seconds(const AVFrame *frame) const;
    QImage convert(const AVFrame *frame);

    media::MediaFile m_file;
    const media::Track *m_track = nullptr;
    av::CodecContextPtr m_decoder;
    av::PacketPtr m_packet;
    av::FramePtr m_shown;   // the frame last given out (or about to be)
    av::FramePtr m_pending; // decoded, not yet due
    bool m_hasShown = false;
    bool m_hasPending = false;
    bool m_ended = false;
    av::SwsContextPtr m_sws;
    int m_rotation = 0;
    std::optional<ShownFrame> m_last;
};

} // namespace kbl
