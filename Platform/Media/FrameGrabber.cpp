/*
 * Finds the picture on screen at a given time by seeking to a key frame and decoding forward, then
 * converts it to an RGB image. A request runs through frameAt, which opens the decoder once, calls
 * decodeFrom one or more times with ever earlier seek targets, and hands the chosen frame to
 * convert for scaling and turning. The decoder is kept between requests, so decodeFrom flushes it
 * after each seek. Requests also move the read position of the shared MediaFile and set the
 * discard flags of its streams, so they must not overlap with other reading of that file.
 */
#include "Media/FrameGrabber.h"

#include <QTransform>
#include <algorithm>
#include <cmath>
#include <limits>

namespace kbl::media {

namespace {

// Slice threads given to the decoder in openDecoder.
constexpr int decoderThreads = 4;
// Counts packets refused in a row, not in total: the 65th consecutive one ends the request.
constexpr int maxBadPackets = 64;
constexpr double maxSide = 65535.0;
// Key frames stepped back over when the one found is shown after the asked time.
constexpr int maxKeyFrameSteps = 16;

// Seconds to stream ticks for seeking: 1.5 s at a time base of 1/600 gives 900. The bound of
// 9.0e18 lies inside the 64-bit range, so the cast is defined even for huge times; a quotient that
// is not finite becomes 0.
std::int64_t clampedTicks(double seconds, AVRational timeBase)
{
    const double ticks = seconds / av_q2d(timeBase);
    return std::isfinite(ticks) ? static_cast<std::int64_t>(std::clamp(ticks, -9.0e18, 9.0e18)) : 0;
}

// Picks the YUV matrix for swscale. A frame that names none of these is judged by its stored
// height: 1080 lines give BT.709, 576 lines give BT.601.
int swsColourspace(AVColorSpace space, int height)
{
    switch (space) {
    case AVCOL_SPC_BT709: return SWS_CS_ITU709;
    case AVCOL_SPC_FCC: return SWS_CS_FCC;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M: return SWS_CS_ITU601;
    case AVCOL_SPC_SMPTE240M: return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return SWS_CS_BT2020;
    default: return height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    }
}

// The track's transform snapped to a quarter turn, possibly mirrored; a transform that is not
// axis-aligned falls back to its rotation alone.
QTransform uprightTransform(const AffineTransform &t)
{
    // Dividing by the row's length removes any scale before rounding, so (0, 2, -2, 0) becomes (0,
    // 1, -1, 0). A row of length 0 rounds to zeros and then fails the determinant test below.
    auto unitRound = [](double v, double length) { return length > 0 ? std::lround(v / length) : 0L; };
    const double row1 = std::hypot(t.a, t.b);
    const double row2 = std::hypot(t.c, t.d);
    const long a = unitRound(t.a, row1), b = unitRound(t.b, row1);
    const long c = unitRound(t.c, row2), d = unitRound(t.d, row2);
    // A determinant of 1 is a pure turn and -1 a mirrored one; both pass. A tilt of 45° rounds to
    // ones in all places and fails, while one of 10° rounds to no turn at all.
    const bool axisAligned = a * b == 0 && c * d == 0 && std::labs(a * d - b * c) == 1;
    if (axisAligned)
        return QTransform(a, b, c, d, 0, 0);
    QTransform turn;
    turn.rotate(rotationDegrees(t));
    return turn;
}

// Presentation time of a decoded frame, NaN when it carries none; decodeFrom tests for the NaN and
// takes such a frame as the one asked for.
double frameSeconds(const AVFrame *frame, AVRational timeBase)
{
    std::int64_t ts = frame->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE)
        ts = frame->pts;
    if (ts == AV_NOPTS_VALUE || timeBase.num <= 0 || timeBase.den <= 0)
        return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(ts) * av_q2d(timeBase);
}

} // namespace

// One scale serves both sides, so the aspect holds up to rounding: 1920 × 1080 with maxPixels 320
// scales by 1/6 to 320 × 180. A very thin picture keeps at least one pixel, as 4000 × 2 in a box
// of 100 gives 100 × 1. Sizes that are not positive and finite give an empty QSize, which convert
// reports as an error.
QSize fittedSize(double width, double height, std::int64_t maxPixels)
{
    if (!(std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0))
        return {};
    double scale = std::min({1.0, maxSide / width, maxSide / height});
    if (maxPixels > 0) {
        const double box = static_cast<double>(maxPixels);
        scale = std::min({scale, box / width, box / height});
    }
    const auto side = [scale](double v) { return static_cast<int>(std::clamp<long long>(std::llround(v * scale), 1, 65535)); };
    return {side(width), side(height)};
}

// A negative streamIndex accepts the first picture track. Without a match m_track stays null, and
// frameAt reports that on each request.
FrameGrabber::FrameGrabber(MediaFile &file, int streamIndex) : m_file(file)
{
    for (const Track &t : file.tracks()) {
        if (t.type == TrackType::Picture && (streamIndex < 0 || t.index == streamIndex)) {
            m_track = &t;
            break;
        }
    }
}

FrameGrabber::~FrameGrabber() = default;

// Runs its body on the first request only. A failure leaves m_decoder null, so the next request
// tries again.
bool FrameGrabber::openDecoder(MediaError &error)
{
    if (m_decoder)
        return true;
    const AVStream *st = m_file.formatContext()->streams[m_track->index];
    const AVCodec *codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec) {
        error = {AVERROR_DECODER_NOT_FOUND, QStringLiteral("there is no decoder for its pictures")};
        return false;
    }
    av::CodecContextPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx) {
        error = {AVERROR(ENOMEM), failureText(AVERROR(ENOMEM))};
        return false;
    }
    if (const int rc = avcodec_parameters_to_context(ctx.get(), st->codecpar); rc < 0) {
        error = {rc, failureText(rc)};
        return false;
    }
    // The parameters copied above hold no time base; the decoder needs this one to read the
    // packets' timestamps.
    ctx->pkt_timebase = st->time_base;
    ctx->thread_count = decoderThreads;
    ctx->thread_type = FF_THREAD_SLICE; // frame threading delays the first picture
    if (const int rc = avcodec_open2(ctx.get(), codec, nullptr); rc < 0) {
        error = {rc, failureText(rc)};
        return false;
    }
    // Stored only once fully opened, since a non-null m_decoder is what marks it as ready.
    m_decoder = std::move(ctx);
    return true;
}

std::optional<GrabbedFrame> FrameGrabber::frameAt(const GrabRequest &request, MediaError *errorOut)
{
    MediaError error;
    auto fail = [&](MediaError e) -> std::optional<GrabbedFrame> {
        if (errorOut)
            *errorOut = std::move(e);
        return std::nullopt;
    };
    if (!m_file.isOpen())
        return fail(m_file.error());
    if (!m_track)
        return fail({AVERROR_STREAM_NOT_FOUND, QStringLiteral("it has no picture track")});
    if (!openDecoder(error))
        return fail(error);

    AVFormatContext *fc = m_file.formatContext();
    AVStream *st = fc->streams[m_track->index];
    // Lets the demuxer skip the other tracks' packets, so that a grab doesn't read sound it would
    // throw away.
    for (unsigned i = 0; i < fc->nb_streams; ++i)
        fc->streams[i]->discard = static_cast<int>(i) == m_track->index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;

    // A time that is not finite counts as 0, and negative tolerances count as 0. With time 10, 0.5
    // before and 0.25 after, the window is 9.5 to 10.25. The lower bound matters only past the
    // last picture, the upper one only before the first.
    const double t = std::isfinite(request.time) ? request.time : 0.0;
    const double low = t - (std::isfinite(request.toleranceBefore) ? std::max(0.0, request.toleranceBefore) : 0.0);
    const double high = t + (std::isfinite(request.toleranceAfter) ? std::max(0.0, request.toleranceAfter) : 0.0);
    // decodeFrom and convert write their reason straight to the caller's error, which is why the
    // loop below can return without going through fail.
    MediaError &failure = errorOut ? *errorOut : error;

    // A key frame stored before the time may be shown after it (frames reordered): then start
    // again from the key frame before that one.
    std::int64_t seekTarget = clampedTicks(t, st->time_base);
    // Start of the attempt before. Meeting the same start again means that the seek can't get any
    // earlier.
    std::optional<std::int64_t> previousStart;
    for (int attempt = 0; attempt < maxKeyFrameSteps; ++attempt) {
        Decoded decoded = decodeFrom(seekTarget, t, low, failure);
        if (decoded.failed)
            return std::nullopt;
        // The usual case: the first attempt already has the picture on screen at t.
        if (decoded.frame)
            return convert(decoded.frame.get(), decoded.time, request, failure);
        // Without a start no packet reached the decoder, so there is nothing to step back from
        // either.
        const bool atFirstKeyFrame = !decoded.startDts || decoded.startDts == previousStart;
        if (decoded.firstAfter && (atFirstKeyFrame || attempt + 1 == maxKeyFrameSteps)) {
            // Nothing is on screen before the first picture; take it when it is soon enough.
            if (decoded.firstAfterTime <= high)
                return convert(decoded.firstAfter.get(), decoded.firstAfterTime, request, failure);
            break;
        }
        // With neither a frame nor a later picture the track ran out, and an earlier start would
        // not change that.
        if (!decoded.firstAfter || atFirstKeyFrame)
            break;
        previousStart = decoded.startDts;
        // One tick before the last start makes the backward seek land on an earlier key frame: a
        // start at 3000 gives the target 2999.
        seekTarget = *decoded.startDts - 1;
    }
    return fail({AVERROR(ERANGE), QStringLiteral("there is no picture near that time")});
}

// Ends in one of four ways: `frame` is set, `firstAfter` is set because the first picture out
// starts after t, neither is set because the track ended, or `failed` is set with the reason in
// `error`.
FrameGrabber::Decoded FrameGrabber::decodeFrom(std::int64_t seekTarget, double t, double low, MediaError &error)
{
    Decoded out;
    AVFormatContext *fc = m_file.formatContext();
    AVStream *st = fc->streams[m_track->index];
    // When the backward seek fails, the second call accepts a position on either side of the
    // target.
    if (av_seek_frame(fc, st->index, seekTarget, AVSEEK_FLAG_BACKWARD) < 0)
        avformat_seek_file(fc, st->index, std::numeric_limits<std::int64_t>::min(), seekTarget,
                           std::numeric_limits<std::int64_t>::max(), 0);
    // Drops pictures and references from the former position, and lets a decoder that an earlier
    // call had drained take packets again.
    avcodec_flush_buffers(m_decoder.get());

    av::PacketPtr packet = av::makePacket();
    av::FramePtr frame = av::makeFrame();
    av::FramePtr shown = av::makeFrame(); // the latest picture starting at or before t
    if (!packet || !frame || !shown) {
        error = {AVERROR(ENOMEM), failureText(AVERROR(ENOMEM))};
        out.failed = true;
        return out;
    }
    bool haveShown = false;
    double shownTime = 0;
    double shownEnd = 0;
    bool draining = false;
    int badPackets = 0;
    bool timesInOrder = true; // no packet so far is shown before it is decoded
    bool allSent = false;     // every picture shown at or before t has gone to the decoder
    // Moves the frame's buffers into the result without copying pixels; the source frame is left
    // empty.
    auto take = [&](AVFrame *f, double time) {
        out.frame = av::makeFrame();
        if (!out.frame) {
            error = {AVERROR(ENOMEM), failureText(AVERROR(ENOMEM))};
            out.failed = true;
            return;
        }
        av_frame_move_ref(out.frame.get(), f);
        out.time = time;
    };

    for (;;) {
        // Pictures are fetched before the next packet is sent, so the decoder's output is empty
        // whenever it is given new input.
        int rc = avcodec_receive_frame(m_decoder.get(), frame.get());
        if (rc == 0) {
            const double time = frameSeconds(frame.get(), st->time_base);
            if (std::isnan(time)) {
                take(frame.get(), t);
                return out;
            }
            // A candidate, but a later one may still start by t, so it replaces the former
            // candidate and decoding goes on.
            if (time <= t) {
                av_frame_unref(shown.get());
                av_frame_move_ref(shown.get(), frame.get());
                haveShown = true;
                shownTime = time;
                // A missing duration leaves the end equal to the start. At a time base of 1/600,
                // timestamp 1200 with duration 20 spans 2.0 to about 2.033 s.
                shownEnd = time + static_cast<double>(std::max<std::int64_t>(0, shown->pkt_duration)) * av_q2d(st->time_base);
                continue;
            }
            // A later picture: the one before it is on screen at t.
            if (haveShown) {
                take(shown.get(), shownTime);
                return out;
            }
            out.firstAfter = av::makeFrame();
            if (out.firstAfter)
                av_frame_move_ref(out.firstAfter.get(), frame.get());
            out.firstAfterTime = time;
            return out;
        }
        // A picture that fails while the decoder drains early fails as it would have decoding on.
        if (rc == AVERROR_EOF || (draining && (!allSent || rc == AVERROR(EAGAIN))))
            break;
        // EAGAIN only asks for more packets. Other errors fail the request, also during an early
        // drain.
        if (rc != AVERROR(EAGAIN)) {
            error = {rc, failureText(rc)};
            out.failed = true;
            return out;
        }

        rc = av_read_frame(fc, packet.get());
        // Io::read returns this code on a cancel, which must not pass for the end of the track as
        // the other read failures do below.
        if (rc == AVERROR_EXIT) {
            error = {rc, failureText(rc)};
            out.failed = true;
            return out;
        }
        if (rc < 0) {
            draining = true;
            // The null packet starts draining: the receive call then hands out the pictures still
            // held for reordering, and after them end of file.
            avcodec_send_packet(m_decoder.get(), nullptr);
            continue;
        }
        if (packet->stream_index == st->index) {
            // Packets come in decoding order, none shown before it is decoded: from the first one
            // decoded after t on, none is shown by t. Once a picture shown by t is out, draining
            // the decoder gives the one on screen at t without decoding any later picture.
            if (packet->pts == AV_NOPTS_VALUE || packet->dts == AV_NOPTS_VALUE || packet->pts < packet->dts)
                timesInOrder = false;
            else if (haveShown && timesInOrder && static_cast<double>(packet->dts) * av_q2d(st->time_base) > t) {
                // With t at 2.0 and a packet decoded at 2.04, this packet and all after it are
                // shown at 2.04 or later, so it is dropped undecoded.
                av_packet_unref(packet.get());
                allSent = true;
                draining = true;
                avcodec_send_packet(m_decoder.get(), nullptr);
                continue;
            }
            // Identifies the key frame for frameAt, which compares it with the attempt before and
            // seeks to just ahead of it.
            if (!out.startDts)
                out.startDts = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
            rc = avcodec_send_packet(m_decoder.get(), packet.get());
            ++m_packetsDecoded;
            if (rc == AVERROR(ENOMEM)) {
                av_packet_unref(packet.get());
                error = {rc, failureText(rc)};
                out.failed = true;
                return out;
            }
            // One damaged packet is tolerated; a packet that is accepted resets the count.
            badPackets = rc < 0 ? badPackets + 1 : 0;
        }
        av_packet_unref(packet.get());
        if (badPackets > maxBadPackets) {
            error = {AVERROR_INVALIDDATA, QStringLiteral("its pictures can't be decoded")};
            out.failed = true;
            return out;
        }
    }
    // The next picture starts after t.
    if (allSent) {
        // allSent is set only when haveShown is, so there is a picture here and no tolerance to
        // check.
        take(shown.get(), shownTime);
        return out;
    }
    // The last picture: still on screen when it lasts into the window, at least to the track's end.
    shownEnd = std::max(shownEnd, m_track->timeRange.start + m_track->timeRange.duration);
    // If the track ends at 10.0 and the time is 10.3, a toleranceBefore of 0.5 puts low at 9.8 and
    // the last picture is given; with 0.1 low is 10.2 and there is none.
    if (haveShown && shownEnd > low)
        take(shown.get(), shownTime);
    return out;
}

std::optional<GrabbedFrame> FrameGrabber::convert(const AVFrame *frame, double time, const GrabRequest &request,
                                                  MediaError &error)
{
    const int w = frame->width;
    const int h = frame->height;
    if (w <= 0 || h <= 0) {
        error = {AVERROR_INVALIDDATA, QStringLiteral("its pictures can't be decoded")};
        return std::nullopt;
    }
    // The frame's own pixel aspect comes first, then the stream's, then square pixels.
    AVRational sar = frame->sample_aspect_ratio;
    if (sar.num <= 0 || sar.den <= 0)
        sar = m_file.formatContext()->streams[m_track->index]->codecpar->sample_aspect_ratio;
    const double aspect = sar.num > 0 && sar.den > 0 ? av_q2d(sar) : 1.0;

    QTransform turn;
    if (request.appliesPreferredTransform)
        turn = uprightTransform(m_track->preferredTransform);
    // uprightTransform yields quarter turns only, so a zero here means that width and height
    // change places.
    const bool swapsSides = turn.m11() == 0;
    // Stored 1440 × 1080 with 4:3 pixels shows as 1920 × 1080, or turned as 1080 × 1920. With
    // maxPixels 640 the turned picture becomes 360 × 640.
    const double shownWidth = swapsSides ? h : w * aspect;
    const double shownHeight = swapsSides ? w * aspect : h;
    const QSize shown = fittedSize(shownWidth, shownHeight, request.maxPixels);
    if (shown.isEmpty()) {
        error = {AVERROR_INVALIDDATA, QStringLiteral("its pictures can't be decoded")};
        return std::nullopt;
    }
    // Scaling happens before turning, so the target is given in stored orientation: 640 × 360 in
    // that example.
    const QSize scaled = swapsSides ? shown.transposed() : shown;

    av::SwsContextPtr sws(sws_getContext(w, h, static_cast<AVPixelFormat>(frame->format), scaled.width(),
                                         scaled.height(), AV_PIX_FMT_RGB0, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!sws) {
        error = {AVERROR(EINVAL), QStringLiteral("its pictures can't be converted")};
        return std::nullopt;
    }
    const bool fullRange = frame->color_range == AVCOL_RANGE_JPEG;
    // Input counts as limited range unless tagged as full; output is full range RGB. The last
    // three values are neutral: brightness 0, contrast and saturation 1.0 in 16.16 fixed point.
    sws_setColorspaceDetails(sws.get(), sws_getCoefficients(swsColourspace(frame->colorspace, h)), fullRange ? 1 : 0,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);

    QImage image(scaled, QImage::Format_RGBX8888);
    if (image.isNull()) {
        error = {AVERROR(ENOMEM), failureText(AVERROR(ENOMEM))};
        return std::nullopt;
    }
    // RGB0 is one packed plane with the byte order of RGBX8888, so swscale writes directly into
    // the image. The stride must be the image's own, as its rows may be padded.
    std::uint8_t *planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int strides[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    if (sws_scale(sws.get(), frame->data, frame->linesize, 0, h, planes, strides) <= 0) {
        error = {AVERROR(EINVAL), QStringLiteral("its pictures can't be converted")};
        return std::nullopt;
    }
    // Turning comes last, when the picture already has its final, often smaller size.
    if (!turn.isIdentity())
        image = image.transformed(turn);
    return GrabbedFrame{std::move(image), time};
}

} // namespace kbl::media
