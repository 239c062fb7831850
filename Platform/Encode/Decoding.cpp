/*
 * Decodes a stream in software and brings its pictures to one fixed size, pixel format and range.
 * openDecoder sets up a decoder from the stream's parameters; the frames it yields go to
 * PictureScaler::convert. That either shares the input's buffers or runs swscale, whose context
 * prepare keeps until the input's shape changes. Both paths end with the same tags on the output,
 * so an encoder sees uniform pictures.
 */
#include "Encode/Decoding.h"

#include "Encode/Threads.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <thread>

namespace kbl::encode {

namespace {

// The full-range formats and their twins of the same layout.
AVPixelFormat layoutOf(int format)
{
    switch (format) {
    case AV_PIX_FMT_YUVJ420P: return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P: return AV_PIX_FMT_YUV411P;
    default: return static_cast<AVPixelFormat>(format);
    }
}

bool isFullRange(const AVFrame *frame)
{
    // A picture whose range is unspecified counts as video range unless its format is one of the
    // YUVJ ones.
    return layoutOf(frame->format) != frame->format || frame->color_range == AVCOL_RANGE_JPEG;
}

} // namespace

av::CodecContextPtr openDecoder(const AVStream *stream, int *error)
{
    auto fail = [error](int rc) {
        if (error)
            *error = rc;
        return av::CodecContextPtr();
    };
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return fail(AVERROR_DECODER_NOT_FOUND);
    av::CodecContextPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx)
        return fail(AVERROR(ENOMEM));
    if (const int rc = avcodec_parameters_to_context(ctx.get(), stream->codecpar); rc < 0)
        return fail(rc);
    ctx->pkt_timebase = stream->time_base;
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
        ctx->thread_count = pictureDecoderThreads();
        ctx->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    }
    if (const int rc = avcodec_open2(ctx.get(), codec, nullptr); rc < 0)
        return fail(rc);
    return ctx;
}

PictureScaler::PictureScaler(int width, int height, AVPixelFormat format, bool fullRange)
    : m_width(width), m_height(height), m_format(format), m_fullRange(fullRange)
{
}

PictureScaler::~PictureScaler() = default;

int PictureScaler::prepare(const Source &source)
{
    // Building a context is costly, so it is kept while size, format and range stay the same; a
    // stream that changes mid-way gets a new one.
    if (m_sws && source == m_source)
        return 0;
    m_sws.reset(sws_alloc_context());
    if (!m_sws)
        return AVERROR(ENOMEM);
    SwsContext *sws = m_sws.get();
    av_opt_set_int(sws, "srcw", source.width, 0);
    av_opt_set_int(sws, "srch", source.height, 0);
    av_opt_set_int(sws, "src_format", source.format, 0);
    av_opt_set_int(sws, "src_range", source.fullRange ? 1 : 0, 0);
    av_opt_set_int(sws, "dstw", m_width, 0);
    av_opt_set_int(sws, "dsth", m_height, 0);
    av_opt_set_int(sws, "dst_format", m_format, 0);
    av_opt_set_int(sws, "dst_range", m_fullRange ? 1 : 0, 0);
    av_opt_set_int(sws, "sws_flags", SWS_BICUBIC, 0);
    av_opt_set_int(sws, "threads", scalerThreads(), 0);
    if (const int rc = sws_init_context(sws, nullptr, nullptr); rc < 0) {
        // A half-built context must not stay: m_source still describes the earlier input, and a
        // later picture of that shape would pass the test at the top.
        m_sws.reset();
        return rc;
    }
    m_source = source;
    return 0;
}

int PictureScaler::convert(const AVFrame *in, AVFrame *out)
{
    const Source source{in->width, in->height, in->format, isFullRange(in)};
    int rc = 0;
    // Example: full-range 1920x1080 YUVJ420P for a full-range 1920x1080 YUV420P output has the
    // same bytes, so only the format label changes and no pixel is copied.
    if (source.width == m_width && source.height == m_height && layoutOf(source.format) == m_format
        && source.fullRange == m_fullRange) {
        if ((rc = av_frame_ref(out, in)) < 0)
            return rc;
        out->format = m_format;
    } else {
        if ((rc = prepare(source)) < 0)
            return rc;
        // The blank frame needs format and size first: sws_scale_frame allocates its buffers from
        // them.
        out->format = m_format;
        out->width = m_width;
        out->height = m_height;
        // The frame API is the one that uses the scaler's threads.
        rc = sws_scale_frame(m_sws.get(), out, in);
        if (rc < 0) {
            av_frame_unref(out);
            return rc;
        }
        if ((rc = av_frame_copy_props(out, in)) < 0) {
            av_frame_unref(out);
            return rc;
        }
    }
    // These come last because both paths have just copied the input's properties, its range and
    // picture type among them.
    out->color_range = m_fullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    out->pict_type = AV_PICTURE_TYPE_NONE;
    out->key_frame = 0;
    return 0;
}

} // namespace kbl::encode
