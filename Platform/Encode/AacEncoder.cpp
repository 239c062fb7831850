/*
 * Turns decoded sound of varying rate, format and layout into frames an AAC encoder accepts, and
 * opens that encoder. push() resamples into a FIFO, calling configure() first to build or rebuild
 * the resampler when the input changes; pull() cuts frames from the FIFO and stamps them with a
 * running sample count. At the end of the input, push(nullptr) must come before the last
 * pull(true), or the samples still inside the resampler are lost.
 */
#include "Encode/AacEncoder.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>

namespace kbl::encode {

std::unique_ptr<AacEncoder> AacEncoder::open(const AacConfig &config, int *error)
{
    auto fail = [error](int rc) {
        if (error)
            *error = rc;
        return std::unique_ptr<AacEncoder>();
    };
    av::silenceLogging();
    const AVCodec *codec = avcodec_find_encoder_by_name("aac");
    if (!codec)
        return fail(AVERROR_ENCODER_NOT_FOUND);
    if (config.sampleRate <= 0 || config.channels < 1 || config.channels > 2)
        return fail(AVERROR(EINVAL));
    std::unique_ptr<AacEncoder> encoder(new AacEncoder);
    encoder->m_config = config;
    encoder->m_ctx.reset(avcodec_alloc_context3(codec));
    if (!encoder->m_ctx)
        return fail(AVERROR(ENOMEM));
    AVCodecContext *ctx = encoder->m_ctx.get();
    ctx->sample_fmt = AV_SAMPLE_FMT_FLTP;
    ctx->sample_rate = config.sampleRate;
    av_channel_layout_default(&ctx->ch_layout, config.channels);
    ctx->time_base = {1, config.sampleRate};
    if (config.bitRate)
        ctx->bit_rate = *config.bitRate;
    if (config.globalHeader)
        ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (const int rc = avcodec_open2(ctx, codec, nullptr); rc < 0)
        return fail(rc);
    return encoder;
}

// A frame size of 0 or less falls back to 1024 samples. The FIFO starts with room for four frames
// and push() enlarges it; if its allocation fails here, push() reports ENOMEM.
SampleFramer::SampleFramer(int sampleRate, int channels, int frameSize)
    : m_sampleRate(sampleRate), m_frameSize(frameSize > 0 ? frameSize : 1024)
{
    av_channel_layout_default(&m_layout, channels);
    m_fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, channels, m_frameSize * 4);
}

SampleFramer::~SampleFramer()
{
    if (m_fifo)
        av_audio_fifo_free(m_fifo);
    av_channel_layout_uninit(&m_layout);
    av_channel_layout_uninit(&m_inLayout);
}

int SampleFramer::configure(const AVFrame *frame)
{
    if (m_swr && frame->sample_rate == m_inRate && frame->format == m_inFormat
        && av_channel_layout_compare(&frame->ch_layout, &m_inLayout) == 0)
        return 0;
    // push(nullptr) skips configure(), so this call does not recurse further; it moves the old
    // resampler's tail into the FIFO ahead of any samples in the new format.
    if (m_swr) {
        // The source changed its format midway: keep what the old resampler still holds.
        if (const int rc = push(nullptr); rc < 0)
            return rc;
    }
    AVChannelLayout in{};
    if (frame->ch_layout.nb_channels > 0)
        av_channel_layout_copy(&in, &frame->ch_layout);
    else
        av_channel_layout_default(&in, 1);
    // A layout that gives just a channel count gets the default speaker order for it, so 2
    // channels become stereo and the resampler knows how to mix them.
    if (in.order == AV_CHANNEL_ORDER_UNSPEC) {
        const int n = in.nb_channels;
        av_channel_layout_uninit(&in);
        av_channel_layout_default(&in, n);
    }
    SwrContext *swr = nullptr;
    int rc = swr_alloc_set_opts2(&swr, &m_layout, AV_SAMPLE_FMT_FLTP, m_sampleRate, &in,
                                 static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
    if (rc >= 0)
        rc = swr_init(swr);
    if (rc < 0) {
        swr_free(&swr);
        av_channel_layout_uninit(&in);
        return rc;
    }
    m_swr.reset(swr);
    m_inRate = frame->sample_rate;
    m_inFormat = frame->format;
    av_channel_layout_uninit(&m_inLayout);
    // Keeps the frame's own layout, not the one filled in above, because the check at the top
    // compares it with the next frame as it arrives.
    av_channel_layout_copy(&m_inLayout, &frame->ch_layout);
    av_channel_layout_uninit(&in);
    return 0;
}

int SampleFramer::push(const AVFrame *frame)
{
    if (!m_fifo)
        return AVERROR(ENOMEM);
    if (frame) {
        if (const int rc = configure(frame); rc < 0)
            return rc;
    } else if (!m_swr) {
        return 0;
    }
    const int inSamples = frame ? frame->nb_samples : 0;
    // An upper bound that includes samples held back from earlier calls: 1024 samples going from
    // 44100 to 48000 Hz need about 1115 places plus that remainder. The count really converted is
    // `got`.
    const int room = swr_get_out_samples(m_swr.get(), inSamples);
    if (room < 0)
        return room;
    if (room == 0)
        return 0;
    if (const int rc = av_audio_fifo_realloc(m_fifo, av_audio_fifo_size(m_fifo) + room); rc < 0)
        return rc;
    av::FramePtr converted = av::makeFrame();
    if (!converted)
        return AVERROR(ENOMEM);
    converted->format = AV_SAMPLE_FMT_FLTP;
    converted->nb_samples = room;
    av_channel_layout_copy(&converted->ch_layout, &m_layout);
    if (const int rc = av_frame_get_buffer(converted.get(), 0); rc < 0)
        return rc;
    const int got = swr_convert(m_swr.get(), converted->extended_data, room,
                                frame ? const_cast<const std::uint8_t **>(frame->extended_data) : nullptr, inSamples);
    if (got < 0)
        return got;
    if (got > 0 && av_audio_fifo_write(m_fifo, reinterpret_cast<void **>(converted->extended_data), got) < got)
        return AVERROR(ENOMEM);
    return 0;
}

// Leaves m_nextPts untouched: dropping samples does not move the timestamp of the next frame.
void SampleFramer::discard(int samples)
{
    if (m_fifo && samples > 0)
        av_audio_fifo_drain(m_fifo, std::min(samples, av_audio_fifo_size(m_fifo)));
}

int SampleFramer::buffered() const { return m_fifo ? av_audio_fifo_size(m_fifo) : 0; }

// With a frame size of 1024 and 2500 samples buffered from timestamp 0, two calls give full frames
// at 0 and 1024; the remaining 452 come out at 2048 when `partial` is true, and otherwise stay
// buffered. Null can also mean a failed allocation or read.
av::FramePtr SampleFramer::pull(bool partial)
{
    const int available = buffered();
    if (available <= 0 || (available < m_frameSize && !partial))
        return nullptr;
    const int n = std::min(available, m_frameSize);
    av::FramePtr frame = av::makeFrame();
    if (!frame)
        return nullptr;
    frame->format = AV_SAMPLE_FMT_FLTP;
    frame->nb_samples = n;
    frame->sample_rate = m_sampleRate;
    av_channel_layout_copy(&frame->ch_layout, &m_layout);
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    if (av_audio_fifo_read(m_fifo, reinterpret_cast<void **>(frame->extended_data), n) < n)
        return nullptr;
    frame->pts = m_nextPts;
    m_nextPts += n;
    return frame;
}

} // namespace kbl::encode
