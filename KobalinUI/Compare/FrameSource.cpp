/*
 * Answers a request for a time by running one demuxer and decoder forward through the file.
 * frameAt decides whether to seek, then pulls frames through decodeNext into m_pending and swaps
 * each due one into m_shown, which leaves one decoded frame of look-ahead between calls. Only the
 * frame that ends up shown is converted, and m_last keeps its image for repeated requests. The
 * decoder's position, the two frame flags and m_last belong together, so a seek resets them all.
 */
#include "Compare/FrameSource.h"

#include "Encode/Decoding.h"
#include "Probe/VideoProbe.h"

#include <QTransform>
#include <cmath>
#include <limits>

namespace kbl {

namespace {

// Further ahead than this, seeking beats decoding forward.
constexpr double decodeAheadSeconds = 1.0;

} // namespace

FrameSource::FrameSource(const QString &path)
    : m_file(media::MediaFile::open(path)), m_packet(av::makePacket()), m_shown(av::makeFrame()),
      m_pending(av::makeFrame())
{
    if (!m_file)
        return;
    m_track = m_file.firstTrack(media::TrackType::Picture);
    if (!m_track)
        return;
    m_rotation = VideoProbe::rotationDegrees(m_track->preferredTransform);
    AVFormatContext *context = m_file.formatContext();
    for (unsigned i = 0; i < context->nb_streams; ++i)
        if (int(i) != m_track->index)
            context->streams[i]->discard = AVDISCARD_ALL;
    m_decoder = encode::openDecoder(context->streams[m_track->index]);
}

FrameSource::~FrameSource() = default;

double FrameSource::seconds(const AVFrame *frame) const
{
    std::int64_t ts = frame->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE)
        ts = frame->pts;
    // NaN makes the comparisons in frameAt false, so a pending frame without a timestamp does not
    // count as due.
    if (ts == AV_NOPTS_VALUE)
        return std::numeric_limits<double>::quiet_NaN();
    return double(ts) * av_q2d(m_track->timeBase);
}

bool FrameSource::seek(double time)
{
    AVFormatContext *context = m_file.formatContext();
    const AVRational base = m_track->timeBase;
    // Seconds become ticks of the track's time base: 2.5 s at 1/600 is 1500. The backward flag
    // lands on a keyframe at or before that, and frameAt decodes on from there.
    const std::int64_t target = std::llround(std::max(time, 0.0) / av_q2d(base));
    if (av_seek_frame(context, m_track->index, target, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(context, m_track->index, 0, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    // Drops frames buffered from the old position and lets a decoder that was already drained take
    // packets again.
    avcodec_flush_buffers(m_decoder.get());
    m_hasShown = m_hasPending = m_ended = false;
    m_last.reset();
    return true;
}

bool FrameSource::decodeNext()
{
    if (m_ended)
        return false;
    AVFormatContext *context = m_file.formatContext();
    for (;;) {
        const int rc = avcodec_receive_frame(m_decoder.get(), m_pending.get());
        if (rc == 0)
            return true;
        if (rc == AVERROR_EOF) {
            m_ended = true;
            return false;
        }
        if (rc != AVERROR(EAGAIN))
            return false;
        const int read = av_read_frame(context, m_packet.get());
        if (read < 0) {
            // After the null packet the decoder still hands out the frames it was holding back,
            // and only then reports the end that sets m_ended.
            avcodec_send_packet(m_decoder.get(), nullptr); // drain
            continue;
        }
        if (m_packet->stream_index == m_track->index)
            avcodec_send_packet(m_decoder.get(), m_packet.get());
        av_packet_unref(m_packet.get());
    }
}

std::optional<ShownFrame> FrameSource::frameAt(double time)
{
    if (!isOpen() || !std::isfinite(time))
        return std::nullopt;
    const double due = time + tolerance;
    // With a frame shown at 5.0 s, a request for 4.99 keeps it (due is 5.01), 4.9 seeks back, 5.5
    // decodes forward and 6.5 seeks ahead.
    const bool behind = m_hasShown && seconds(m_shown.get()) > due;
    const bool farAhead = !m_hasShown || seconds(m_shown.get()) + decodeAheadSeconds < time;
    if ((behind || farAhead) && !seek(time))
        return std::nullopt;
    bool changed = false;
    for (;;) {
        if (!m_hasPending) {
            if (!decodeNext())
                break;
            m_hasPending = true;
        }
        const double next = seconds(m_pending.get());
        // The first frame stands for every earlier time; after it, only frames that are due.
        if (m_hasShown && !(next <= due))
            break;
        // Swapping hands the picture over without a copy; the one shown before is then released.
        std::swap(m_shown, m_pending);
        av_frame_unref(m_pending.get());
        m_hasShown = true;
        m_hasPending = false;
        changed = true;
    }
    if (!m_hasShown)
        return std::nullopt;
    if (changed || !m_last)
        m_last = ShownFrame{convert(m_shown.get()), seconds(m_shown.get())};
    return m_last;
}

QImage FrameSource::convert(const AVFrame *frame)
{
    const int w = frame->width;
    const int h = frame->height;
    // sws_getCachedContext either returns the context it is given or frees it and makes another,
    // so ownership is released first to avoid freeing it twice.
    m_sws.reset(sws_getCachedContext(m_sws.release(), w, h, AVPixelFormat(frame->format), w, h, AV_PIX_FMT_RGB0,
                                     SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!m_sws)
        return {};
    // Unless the frame is tagged BT.2020 or BT.709, its height decides: 1080 lines get BT.709, 576
    // get BT.601.
    const int space = frame->colorspace == AVCOL_SPC_BT2020_NCL || frame->colorspace == AVCOL_SPC_BT2020_CL
                          ? SWS_CS_BT2020
                          : (frame->colorspace == AVCOL_SPC_BT709 || h >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601);
    const int fullRange = frame->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    // Output is full range; 0 and the two 1 << 16 are neutral brightness, contrast and saturation.
    sws_setColorspaceDetails(m_sws.get(), sws_getCoefficients(space), fullRange, sws_getCoefficients(SWS_CS_DEFAULT),
                             1, 0, 1 << 16, 1 << 16);
    QImage image(w, h, QImage::Format_RGBX8888);
    std::uint8_t *planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(m_sws.get(), frame->data, frame->linesize, 0, h, planes, strides);
    if (m_rotation != 0)
        image = image.transformed(QTransform().rotate(m_rotation));
    return image;
}

} // namespace kbl
