/*
 * Reads one movie in two independent ways: inspect() demuxes and decodes in-process through the
 * FFmpeg libraries, while ffprobe() runs the external program and parses its JSON. inspect()
 * copies each stream's header values first, then reads all packets in a single pass, and decodes
 * last from the packets it kept. Stream order is shared throughout: a packet's stream_index is
 * also the index of its StreamFacts. Failure to open or read lands in the error string of the
 * result, so callers look at error before the other fields.
 */
#pragma once

// Reads a movie back for the converter tests: stream parameters, side data, every packet's
// timing, and the first decoded picture.

#include "Media/FFmpeg.h"
#include "Media/MediaFile.h"

extern "C" {
#include <libavutil/mastering_display_metadata.h>
#include <libavutil/pixdesc.h>
}

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace kbl::testing {

// The defaults mean "not stated" or "not found". The decoded fields keep theirs when no picture
// comes out, so a lumaLow of -1 differs from a black picture's 0.
struct StreamFacts {
    AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
    AVCodecID codec = AV_CODEC_ID_NONE;
    std::uint32_t tag = 0;
    int width = 0;
    int height = 0;
    int profile = FF_PROFILE_UNKNOWN;
    AVColorPrimaries primaries = AVCOL_PRI_UNSPECIFIED;
    AVColorTransferCharacteristic transfer = AVCOL_TRC_UNSPECIFIED;
    AVColorSpace matrix = AVCOL_SPC_UNSPECIFIED;
    AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
    int sampleRate = 0;
    int channels = 0;
    // The nine fixed-point values as stored, not turned into an angle; empty when the stream
    // carries no matrix.
    std::optional<std::array<std::int32_t, 9>> displayMatrix;
    std::optional<AVMasteringDisplayMetadata> mastering;
    std::optional<AVContentLightMetadata> contentLight;
    bool doviConfig = false;
    std::optional<std::string> language;

    // Presentation times in seconds, in display order; the seconds all packets cover; the
    // track's length as its edit list presents it.
    std::vector<double> pts;
    // A sum of packet durations, so a gap between packets does not show here. trackSeconds comes
    // from the stream header instead and stays 0 when that gives no duration.
    double seconds = 0;
    double trackSeconds = 0;
    int keyFrames = 0;

    // The first decoded picture (picture streams only).
    AVPixelFormat decodedFormat = AV_PIX_FMT_NONE;
    // Taken from the decoder's context once a picture is out, whereas profile above is what the
    // stream parameters declare.
    int decodedProfile = FF_PROFILE_UNKNOWN;
    AVColorRange decodedRange = AVCOL_RANGE_UNSPECIFIED;
    int lumaLow = -1;  // 1st and 99th percentile of its luma, in 8-bit steps
    int lumaHigh = -1;
    // These two are looked up on the decoded frame; mastering and contentLight above come from the
    // stream's own side data.
    bool seiMastering = false;
    bool seiContentLight = false;
};

struct FileFacts {
    std::string error; // empty when the file could be read
    std::string brand; // ftyp major brand
    bool encoderTag = false;
    double seconds = 0; // the movie header's duration
    std::vector<StreamFacts> streams;

    // The pointer leads into streams, so it is valid only while this FileFacts lives and streams
    // is not changed. Keep the result of inspect() in a variable before calling this.
    const StreamFacts *first(AVMediaType type) const
    {
        for (const StreamFacts &s : streams)
            if (s.type == type)
                return &s;
        return nullptr;
    }
    // In file order, empty when no stream matches; the pointers have the same lifetime as the one
    // from first().
    std::vector<const StreamFacts *> all(AVMediaType type) const
    {
        std::vector<const StreamFacts *> out;
        for (const StreamFacts &s : streams)
            if (s.type == type)
                out.push_back(&s);
        return out;
    }
};

namespace detail {

// T must be trivially copyable, since its bytes are filled directly. A payload shorter than T
// counts as absent, so the copy never reads past its end; a longer one is accepted and only its
// start is used. The display matrix, for instance, needs 9 × 4 = 36 bytes.
template <class T>
std::optional<T> sideData(const AVStream *st, AVPacketSideDataType type)
{
    size_t size = 0;
    const std::uint8_t *data = av_stream_get_side_data(st, type, &size);
    if (!data || size < sizeof(T))
        return std::nullopt;
    T value;
    std::memcpy(&value, data, sizeof(T));
    return value;
}

// The luma values below which 1 % and 99 % of the picture's samples lie, in 8-bit steps.
inline std::pair<int, int> lumaPercentiles(const AVFrame *frame)
{
    // Expects a picture in ordinary memory whose first plane holds luma alone, with samples deeper
    // than 8 bits stored in the low bits of 16-bit words.
    const int depth = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format))->comp[0].depth;
    std::array<std::int64_t, 256> histogram{};
    for (int y = 0; y < frame->height; ++y) {
        // linesize counts bytes and may include padding, so the row is found in bytes before the
        // cast lets x count samples.
        const std::uint8_t *row = frame->data[0] + y * frame->linesize[0];
        for (int x = 0; x < frame->width; ++x) {
            // A 10-bit sample loses its two lowest bits: 940 >> 2 = 235 and 64 >> 2 = 16. The
            // clamp below keeps the histogram index in range.
            const int value = depth > 8 ? reinterpret_cast<const std::uint16_t *>(row)[x] >> (depth - 8) : row[x];
            ++histogram[static_cast<std::size_t>(std::clamp(value, 0, 255))];
        }
    }
    const std::int64_t total = std::int64_t(frame->width) * frame->height;
    std::pair<int, int> found{-1, -1};
    std::int64_t seen = 0;
    for (int v = 0; v < 256; ++v) {
        seen += histogram[static_cast<std::size_t>(v)];
        // Whole-number arithmetic avoids rounding. Of the 2,073,600 samples in a 1920×1080
        // picture, the low mark is the first value with 20,736 samples at or below it, the high
        // mark the first with 2,052,864. A flat picture gives the same value twice.
        if (found.first < 0 && seen * 100 >= total)
            found.first = v;
        if (found.second < 0 && seen * 100 >= total * 99)
            found.second = v;
    }
    return found;
}

// Needs the stream's packets from the start and in decode order. If no decoder opens or no picture
// appears, facts is left as it was.
inline void decodeFirstPicture(AVStream *st, const std::vector<av::PacketPtr> &packets, StreamFacts &facts)
{
    const AVCodec *decoder = avcodec_find_decoder(st->codecpar->codec_id);
    av::CodecContextPtr ctx(avcodec_alloc_context3(decoder));
    if (!decoder || !ctx || avcodec_parameters_to_context(ctx.get(), st->codecpar) < 0
        || avcodec_open2(ctx.get(), decoder, nullptr) < 0)
        return;
    av::FramePtr frame = av::makeFrame();
    // The extra turn past the last packet sends null, which drains the decoder. Without it, a
    // short stream whose decoder holds pictures back for reordering could yield nothing. A receive
    // that gives no frame just moves on to the next packet.
    for (std::size_t i = 0; i <= packets.size(); ++i) {
        avcodec_send_packet(ctx.get(), i < packets.size() ? packets[i].get() : nullptr);
        if (avcodec_receive_frame(ctx.get(), frame.get()) == 0) {
            facts.decodedFormat = static_cast<AVPixelFormat>(frame->format);
            facts.decodedProfile = ctx->profile;
            facts.decodedRange = frame->color_range;
            std::tie(facts.lumaLow, facts.lumaHigh) = lumaPercentiles(frame.get());
            facts.seiMastering = av_frame_get_side_data(frame.get(), AV_FRAME_DATA_MASTERING_DISPLAY_METADATA);
            facts.seiContentLight = av_frame_get_side_data(frame.get(), AV_FRAME_DATA_CONTENT_LIGHT_LEVEL);
            return;
        }
    }
}

} // namespace detail

inline FileFacts inspect(const QString &path)
{
    FileFacts facts;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray head = file.read(12);
        // An ISO media file starts with a 4-byte box size, the box type, then the major brand,
        // hence offsets 4 and 8. Padding spaces are kept, so QuickTime's brand reads "qt" plus two
        // spaces.
        if (head.size() == 12 && head.mid(4, 4) == "ftyp")
            facts.brand = head.mid(8, 4).toStdString();
    }
    media::MediaFile asset = media::MediaFile::open(path);
    if (!asset) {
        facts.error = asset.error().message.toStdString();
        return facts;
    }
    AVFormatContext *fc = asset.formatContext();
    facts.encoderTag = av_dict_get(fc->metadata, "encoder", nullptr, 0) != nullptr;
    facts.seconds = asset.duration().value_or(0);
    for (unsigned i = 0; i < fc->nb_streams; ++i) {
        const AVStream *st = fc->streams[i];
        const AVCodecParameters *par = st->codecpar;
        StreamFacts s;
        s.type = par->codec_type;
        s.codec = par->codec_id;
        s.tag = par->codec_tag;
        s.width = par->width;
        s.height = par->height;
        s.profile = par->profile;
        s.primaries = par->color_primaries;
        s.transfer = par->color_trc;
        s.matrix = par->color_space;
        s.range = par->color_range;
        s.sampleRate = par->sample_rate;
        s.channels = par->ch_layout.nb_channels;
        // AV_NOPTS_VALUE is a huge negative number and would pass for a length. Otherwise ticks
        // are scaled: 1200 at a time base of 1/600 make 2 seconds.
        if (st->duration != AV_NOPTS_VALUE)
            s.trackSeconds = static_cast<double>(st->duration) * av_q2d(st->time_base);
        s.displayMatrix = detail::sideData<std::array<std::int32_t, 9>>(st, AV_PKT_DATA_DISPLAYMATRIX);
        s.mastering = detail::sideData<AVMasteringDisplayMetadata>(st, AV_PKT_DATA_MASTERING_DISPLAY_METADATA);
        s.contentLight = detail::sideData<AVContentLightMetadata>(st, AV_PKT_DATA_CONTENT_LIGHT_LEVEL);
        s.doviConfig = av_stream_get_side_data(st, AV_PKT_DATA_DOVI_CONF, nullptr) != nullptr;
        if (const AVDictionaryEntry *e = av_dict_get(st->metadata, "language", nullptr, 0))
            s.language = e->value;
        facts.streams.push_back(s);
    }
    std::vector<std::vector<av::PacketPtr>> packets(fc->nb_streams);
    for (;;) {
        // A new packet each turn, because video packets may be moved into the kept list.
        av::PacketPtr packet = av::makePacket();
        const int rc = av_read_frame(fc, packet.get());
        if (rc == AVERROR_EOF)
            break;
        // Only end of file is a normal finish. On any other error the header facts are returned,
        // but the times are unsorted and nothing has been decoded.
        if (rc < 0) {
            facts.error = media::failureText(rc).toStdString();
            return facts;
        }
        const AVStream *st = fc->streams[packet->stream_index];
        StreamFacts &s = facts.streams[static_cast<std::size_t>(packet->stream_index)];
        s.pts.push_back(static_cast<double>(packet->pts) * av_q2d(st->time_base));
        s.seconds += static_cast<double>(packet->duration) * av_q2d(st->time_base);
        s.keyFrames += (packet->flags & AV_PKT_FLAG_KEY) ? 1 : 0;
        // Keeping only the first 64 video packets bounds the memory used for a long movie. The
        // index in the brackets is read before push_back empties the packet.
        if (s.type == AVMEDIA_TYPE_VIDEO && packets[packet->stream_index].size() < 64)
            packets[packet->stream_index].push_back(std::move(packet));
    }
    for (unsigned i = 0; i < fc->nb_streams; ++i) {
        StreamFacts &s = facts.streams[i];
        // Packets arrive in decode order; with reordered pictures, times such as 0, 3, 1, 2 become
        // 0, 1, 2, 3.
        std::sort(s.pts.begin(), s.pts.end());
        if (s.type == AVMEDIA_TYPE_VIDEO)
            detail::decodeFirstPicture(fc->streams[i], packets[i], s);
    }
    return facts;
}

// What the ffmpeg project's own prober sees, as an outside check of a written file: its streams
// (ffprobe's JSON, with stream information probed) and the presentation times of the picture's
// key frames.
struct ProbedFile {
    std::string error; // empty when ffprobe read the file
    QJsonArray streams;
    std::vector<double> keyFrameTimes;

    // Returns a copy, or an empty object when no stream has that type; video() then gives an empty
    // string.
    QJsonObject first(const char *type) const
    {
        for (const QJsonValue &s : streams)
            if (s.toObject().value(QStringLiteral("codec_type")).toString() == QLatin1String(type))
                return s.toObject();
        return {};
    }
    // Going through QVariant turns JSON numbers and strings alike into text, so a width of 1920
    // reads "1920".
    QString video(const char *key) const { return first("video").value(QLatin1String(key)).toVariant().toString(); }
};

inline ProbedFile ffprobe(const QString &path)
{
    ProbedFile probed;
    // Sets error only on failure and never clears it, so a failed first run still shows after a
    // good second one.
    auto run = [&](const QStringList &arguments) -> QJsonObject {
        QProcess process;
        process.start(QStringLiteral("ffprobe"), QStringList{QStringLiteral("-v"), QStringLiteral("error")} + arguments
                                                     + QStringList{QStringLiteral("-of"), QStringLiteral("json"), path});
        // waitForFinished also returns false when the program cannot be started, or after 60
        // seconds. The exit code means something only after a normal exit.
        if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            probed.error = process.readAllStandardError().toStdString();
            // An empty error stands for success, so a silent failure needs a text of its own.
            if (probed.error.empty())
                probed.error = "ffprobe did not run";
            return {};
        }
        return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    };
    probed.streams = run({QStringLiteral("-show_streams")}).value(QStringLiteral("streams")).toArray();
    const QJsonArray packets = run({QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                    QStringLiteral("packet=pts_time,flags")})
                                   .value(QStringLiteral("packets"))
                                   .toArray();
    for (const QJsonValue &p : packets) {
        const QJsonObject packet = p.toObject();
        if (packet.value(QStringLiteral("flags")).toString().startsWith(QLatin1Char('K')))
            probed.keyFrameTimes.push_back(packet.value(QStringLiteral("pts_time")).toString().toDouble());
    }
    std::sort(probed.keyFrameTimes.begin(), probed.keyFrameTimes.end());
    return probed;
}

} // namespace kbl::testing
