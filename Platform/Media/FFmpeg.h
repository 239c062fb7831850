#pragma once

// Thin RAII owners for FFmpeg objects, shared by every media read and write.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <QString>
#include <memory>

namespace kbl::av {

template <auto Fn>
struct FreeWithAddress {
    template <class T>
    void operator()(T *p) const { Fn(&p); }
};

template <auto Fn>
struct FreeWithPointer {
    template <class T>
    void operator()(T *p) const { Fn(p); }
};

using FramePtr = std::unique_ptr<AVFrame, FreeWithAddress<&av_frame_free>>;
using PacketPtr = std::unique_ptr<AVPacket, FreeWithAddress<&av_packet_free>>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, FreeWithAddress<&avcodec_free_context>>;
using InputContextPtr = std::unique_ptr<AVFormatContext, FreeWithAddress<&avformat_close_input>>;
using SwsContextPtr = std::unique_ptr<SwsContext, FreeWithPointer<&sws_freeContext>>;
using SwrContextPtr = std::unique_ptr<SwrContext, FreeWithAddress<&swr_free>>;

// An output context owns its I/O handle too: closed first, then the context is freed.
struct OutputContextDeleter {
    void operator()(AVFormatContext *fc) const;
};
using OutputContextPtr = std::unique_ptr<AVFormatContext, OutputContextDeleter>;

FramePtr makeFrame();
PacketPtr makePacket();

// Text of an AVERROR code, for diagnostics in tests and tools (never shown to users as is).
QString errorText(int averror);

// Silences FFmpeg's own logging for the whole process; idempotent.
void silenceLogging();

} // namespace kbl::av
