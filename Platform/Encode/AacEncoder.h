#pragma once

// Sound re-encoding: decoded samples resampled to planar float at the output rate and channel
// count, cut into whole encoder frames, and encoded by FFmpeg's native AAC encoder.

#include "Media/FFmpeg.h"

extern "C" {
#include <libavutil/audio_fifo.h>
}

#include <cstdint>
#include <memory>
#include <optional>

namespace kbl::encode {

struct AacConfig {
    int sampleRate = 48000;
    int channels = 2;                   // 1 or 2
    std::optional<std::int64_t> bitRate; // bit/s; none = the encoder's default
    bool globalHeader = true;
    bool operator==(const AacConfig &) const = default;
};

class AacEncoder {
public:
    // Null with the AVERROR in *error when the encoder refuses the configuration.
    static std::unique_ptr<AacEncoder> open(const AacConfig &config, int *error = nullptr);

    const AacConfig &config() const { return m_config; }
    const AVCodecContext *context() const { return m_ctx.get(); }
    int frameSize() const { return m_ctx->frame_size; }

    int send(const AVFrame *frame) { return avcodec_send_frame(m_ctx.get(), frame); }
    int receive(AVPacket *packet) { return avcodec_receive_packet(m_ctx.get(), packet); }

private:
    AacEncoder() = default;
    AacConfig m_config;
    av::CodecContextPtr m_ctx;
};

// Decoded frames in, encoder-sized frames of planar float out. Timestamps count samples at the
// output rate from `firstPts`.
class SampleFramer {
public:
    SampleFramer(int sampleRate, int channels, int frameSize);
    ~SampleFramer();
    SampleFramer(const SampleFramer &) = delete;
    SampleFramer &operator=(const SampleFramer &) = delete;

    // Resamples `frame` into the buffer. Null drains the resampler.
    int push(const AVFrame *frame);
    // Drops the oldest samples (to trim the start of a time range).
    void discard(int samples);
    int buffered() const;
    // One frame of frameSize samples, or fewer when `partial` and that is all there is; null when
    // there is not enough. Timestamps continue from the previous frame.
    av::FramePtr pull(bool partial);
    void setNextPts(std::int64_t pts) { m_nextPts = pts; }

private:
    int configure(const AVFrame *frame);

    const int m_sampleRate;
    const int m_frameSize;
    AVChannelLayout m_layout{};
    av::SwrContextPtr m_swr;
    int m_inRate = 0;
    int m_inFormat = -1;
    AVChannelLayout m_inLayout{};
    AVAudioFifo *m_fifo = nullptr;
    std::int64_t m_nextPts = 0;
};

} // namespace kbl::encode
