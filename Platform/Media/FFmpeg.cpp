/*
 * Implements the out-of-line helpers for FFmpeg objects. The allocators give an empty pointer when
 * memory runs out, so callers must check.
 */
#include "Media/FFmpeg.h"

#include <mutex>

namespace kbl::av {

void OutputContextDeleter::operator()(AVFormatContext *fc) const
{
    if (!fc)
        return;
    // Formats marked AVFMT_NOFILE manage their own I/O, so pb is not closed for them.
    if (fc->pb && !(fc->oformat->flags & AVFMT_NOFILE))
        avio_closep(&fc->pb);
    avformat_free_context(fc);
}

FramePtr makeFrame() { return FramePtr(av_frame_alloc()); }

PacketPtr makePacket() { return PacketPtr(av_packet_alloc()); }

QString errorText(int averror)
{
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_make_error_string(buffer, sizeof buffer, averror);
    return QString::fromUtf8(buffer);
}

void silenceLogging()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

} // namespace kbl::av
