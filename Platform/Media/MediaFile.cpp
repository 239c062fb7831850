/*
 * Opens a QuickTime or MP4 file with libavformat's mov demuxer and turns its streams into Track
 * descriptions. MediaFile::open checks the file, puts its own descriptor behind the demuxer
 * through Io, opens the container and walks the top-level boxes to detect a file cut short.
 * readTracks then fills the tracks from the demuxer, and readTrackBoxes afterwards replaces
 * lengths and missing sizes with values read from the boxes. The box helpers use pread, so they
 * don't move the file position that the demuxer's reads depend on. The format context reads
 * through Io and must be closed before it.
 */
#include "Media/MediaFile.h"

#include "Media/ParameterSets.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
}

#include <QFile>
#include <algorithm>
#include <iterator>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <map>
#include <numbers>
#include <sys/stat.h>
#include <unistd.h>

namespace kbl::media {

namespace {

// Frame rates and frame durations outside these bounds are treated as unknown.
constexpr double maxFrameRate = 1000.0;
// One millisecond, the counterpart of the highest rate accepted.
constexpr double minFrameSeconds = 1.0 / maxFrameRate;
constexpr int ioBufferSize = 64 * 1024;

double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

// 90000 ticks at 1/30000 are 3.0 s. An unset timestamp or an invalid time base gives 0, so callers
// can't tell unknown from zero.
double seconds(std::int64_t ticks, AVRational timeBase)
{
    if (ticks == AV_NOPTS_VALUE || timeBase.num <= 0 || timeBase.den <= 0)
        return 0.0;
    return finiteOrZero(static_cast<double>(ticks) * av_q2d(timeBase));
}

// 30000/1001 gives about 29.97; a rate such as 90000/1, above the bound, gives 0 for unknown.
double plausibleRate(AVRational rate)
{
    if (rate.num <= 0 || rate.den <= 0)
        return 0.0;
    const double value = av_q2d(rate);
    return std::isfinite(value) && value <= maxFrameRate ? value : 0.0;
}

// FFmpeg keeps the first character of a tag in the lowest byte. Reversing the bytes turns
// 0x31637661, "avc1", into 0x61766331, which reads in order from the top byte.
std::uint32_t mostSignificantFirst(std::uint32_t codecTag)
{
    return ((codecTag & 0xFFu) << 24) | ((codecTag & 0xFF00u) << 8) | ((codecTag >> 8) & 0xFF00u) | (codecTag >> 24);
}

// Returns a copy, so the result doesn't depend on the stream's lifetime. Data shorter than T
// counts as absent; longer data is cut to T.
template <class T>
std::optional<T> sideData(const AVStream *stream, AVPacketSideDataType type)
{
    size_t size = 0;
    const std::uint8_t *data = av_stream_get_side_data(stream, type, &size);
    if (!data || size < sizeof(T))
        return std::nullopt;
    T value;
    std::memcpy(&value, data, sizeof(T));
    return value;
}

// Shortest positive gap between consecutive sample times in the stream's index.
std::optional<double> shortestSampleGap(AVStream *stream)
{
    // Times of 0, 1001, 2002 and 2502 give 500 ticks. Discarded entries and entries without a time
    // are passed over, and the gap is then measured across them.
    const int count = avformat_index_get_entries_count(stream);
    std::optional<std::int64_t> previous;
    std::int64_t shortest = std::numeric_limits<std::int64_t>::max();
    for (int i = 0; i < count; ++i) {
        const AVIndexEntry *entry = avformat_index_get_entry(stream, i);
        if (!entry || (entry->flags & AVINDEX_DISCARD_FRAME) || entry->timestamp == AV_NOPTS_VALUE)
            continue;
        // Equal or falling times give no gap, but the next gap is still measured from the newest
        // entry.
        if (previous && entry->timestamp > *previous)
            shortest = std::min(shortest, entry->timestamp - *previous);
        previous = entry->timestamp;
    }
    // Still at its starting value: fewer than two usable times, or none that rose.
    if (shortest == std::numeric_limits<std::int64_t>::max())
        return std::nullopt;
    return seconds(shortest, stream->time_base);
}

// The container's rate, else the PCM rate, else the track's bytes over its duration.
double estimatedDataRate(AVStream *stream, double trackSeconds)
{
    const AVCodecParameters *par = stream->codecpar;
    if (par->bit_rate > 0)
        return static_cast<double>(par->bit_rate);
    // The call gives 0 for codecs without a fixed sample size, which then fall through to the byte
    // count. 16 bits at 48000 Hz in two channels make 1536000 bits per second.
    if (const int bits = av_get_bits_per_sample(par->codec_id);
        bits > 0 && par->sample_rate > 0 && par->ch_layout.nb_channels > 0)
        return static_cast<double>(bits) * par->sample_rate * par->ch_layout.nb_channels;
    // Written as a negation so that NaN is turned away along with zero and negative lengths.
    if (!(trackSeconds > 0))
        return 0.0;
    double bytes = 0;
    const int count = avformat_index_get_entries_count(stream);
    for (int i = 0; i < count; ++i) {
        if (const AVIndexEntry *entry = avformat_index_get_entry(stream, i))
            bytes += entry->size;
    }
    // Bytes to bits per second: 3000000 bytes over 8 s give 3000000.
    return finiteOrZero(bytes * 8.0 / trackSeconds);
}

bool isValid(AVRational r)
{
    return r.num > 0 && r.den > 0;
}

// Puts the first character in the lowest byte, as codec_tag has it. boxType below uses the
// opposite order, so values of the two must not be compared.
std::uint32_t tagOf(const char (&t)[5])
{
    return MKTAG(t[0], t[1], t[2], t[3]);
}

// The luma bit depth from the codec's own parameters; none when they do not tell it, in which case
// the sample description's "Depth" is all there is.
std::optional<int> codecBitDepth(const AVCodecParameters *par, const QByteArray &extradata,
                                 const SequenceParameters &sps, bool hasHvcC)
{
    switch (par->codec_id) {
    // The configuration record is asked first; the sequence parameters answer when there is no
    // record or it gives no depth.
    case AV_CODEC_ID_HEVC:
        if (hasHvcC)
            if (const auto depth = hevcLumaBitDepth(extradata))
                return depth;
        return sps.bitDepth;
    // The result is final for H.264 and AV1: an unknown depth goes back as none, without a look at
    // the pixel format below.
    case AV_CODEC_ID_H264: return sps.bitDepth;
    case AV_CODEC_ID_AV1: return av1BitDepth(extradata);
    case AV_CODEC_ID_PRORES:
        // Every ProRes picture carries at least 10 bits; the 4444 kinds 12.
        return par->codec_tag == tagOf("ap4h") || par->codec_tag == tagOf("ap4x") ? 12 : 10;
    case AV_CODEC_ID_MPEG4:
        // The studio profile is not bound to 8 bits, so it goes on to the pixel format.
        if (par->profile == FF_PROFILE_MPEG4_SIMPLE_STUDIO)
            break;
        return 8;
    case AV_CODEC_ID_H261:
    case AV_CODEC_ID_H263:
    case AV_CODEC_ID_H263P:
    case AV_CODEC_ID_MPEG1VIDEO:
    case AV_CODEC_ID_MPEG2VIDEO:
    case AV_CODEC_ID_DVVIDEO:
    case AV_CODEC_ID_VP8:
    case AV_CODEC_ID_SVQ1:
    case AV_CODEC_ID_SVQ3:
    case AV_CODEC_ID_CINEPAK:
        return 8; // these formats have no deeper pictures
    default:
        break;
    }
    // Component 0 is luma for YUV formats. A negative format means that the demuxer doesn't know
    // it.
    if (par->format >= 0)
        if (const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(par->format)))
            return desc->comp[0].depth;
    if (par->bits_per_raw_sample > 0)
        return par->bits_per_raw_sample;
    return std::nullopt;
}

VideoFormatDescription describe(const AVCodecParameters *par, const SequenceParameters &sps)
{
    VideoFormatDescription format;
    format.mediaSubtype = mostSignificantFirst(par->codec_tag);
    format.width = par->width;
    format.height = par->height;
    const QByteArray extradata = par->extradata && par->extradata_size > 0
        ? QByteArray(reinterpret_cast<const char *>(par->extradata), par->extradata_size)
        : QByteArray();
    // A first byte of 1 is the version of an hvcC record. HEVC extradata in start-code form begins
    // with 0 and is not kept as hvcC.
    const bool hasHvcC = par->codec_id == AV_CODEC_ID_HEVC && !extradata.isEmpty() && extradata[0] == 1;
    if (hasHvcC)
        format.hvcC = extradata;
    format.bitsPerComponent = codecBitDepth(par, extradata, sps, hasHvcC);
    // The sample description's depth covers the whole pixel rather than one component, so it goes
    // into its own field, and only when the component depth is unknown.
    if (!format.bitsPerComponent && par->bits_per_coded_sample > 0)
        format.depth = par->bits_per_coded_sample;
    // The container's colr box wins; the parameter sets fill in what it does not say.
    format.colour = {par->color_primaries, par->color_trc, par->color_space, par->color_range};
    // Each of the four fields is filled on its own: a box that names the primaries but no range
    // keeps its primaries and takes the range from the parameter sets.
    if (format.colour.primaries == AVCOL_PRI_UNSPECIFIED)
        format.colour.primaries = sps.colour.primaries;
    if (format.colour.transfer == AVCOL_TRC_UNSPECIFIED)
        format.colour.transfer = sps.colour.transfer;
    if (format.colour.matrix == AVCOL_SPC_UNSPECIFIED)
        format.colour.matrix = sps.colour.matrix;
    if (format.colour.range == AVCOL_RANGE_UNSPECIFIED)
        format.colour.range = sps.colour.range;
    return format;
}

// Gives default, empty parameters for other codecs, for missing extradata and for HEVC extradata
// that is not an hvcC record. The callers then find nothing to fill in.
SequenceParameters sequenceParameters(const AVCodecParameters *par)
{
    if (!par->extradata || par->extradata_size <= 0)
        return {};
    const QByteArray extradata(reinterpret_cast<const char *>(par->extradata), par->extradata_size);
    if (par->codec_id == AV_CODEC_ID_H264)
        return avcSequenceParameters(extradata);
    if (par->codec_id == AV_CODEC_ID_HEVC && extradata[0] == 1)
        return hevcSequenceParameters(extradata);
    return {};
}

// Builds a Track from what the demuxer knows. The order matters: the duration feeds the data rate,
// and the format must be complete before the HDR part reads its hvcC record and transfer function.
Track readTrack(AVStream *st)
{
    const AVCodecParameters *par = st->codecpar;
    Track t;
    t.index = st->index;
    t.trackId = st->id;
    t.codecId = par->codec_id;
    t.timeBase = st->time_base;
    // Cover art is stored as a video stream too; the attached-picture flag keeps it from counting
    // as a picture track.
    if (par->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC))
        t.type = TrackType::Picture;
    else if (par->codec_type == AVMEDIA_TYPE_AUDIO)
        t.type = TrackType::Sound;
    // An unset or negative start becomes 0, and so does an unset duration.
    t.timeRange.start = std::max(0.0, seconds(st->start_time, st->time_base));
    t.timeRange.duration = std::max(0.0, seconds(st->duration, st->time_base));
    t.sampleCount = std::max<std::int64_t>(0, st->nb_frames);
    // Uses the demuxer's duration, before readTrackBoxes may replace it.
    t.estimatedDataRate = estimatedDataRate(st, t.timeRange.duration);

    if (t.type == TrackType::Sound) {
        t.sampleRate = std::max(0, par->sample_rate);
        t.channels = std::max(0, par->ch_layout.nb_channels);
        return t;
    }
    if (t.type != TrackType::Picture)
        return t;

    t.nominalFrameRate = plausibleRate(st->avg_frame_rate);
    // The index shows the real spacing, also at uneven frame times. The rate guessed by the
    // demuxer serves only when the index gives no gap.
    t.minFrameDuration = shortestSampleGap(st);
    if (!t.minFrameDuration) {
        if (const double rate = plausibleRate(st->r_frame_rate); rate > 0)
            t.minFrameDuration = 1.0 / rate;
    }
    // A gap of one tick at 1/90000 is far below a millisecond and is dropped as unknown. The
    // negated test drops NaN as well.
    if (t.minFrameDuration && !(*t.minFrameDuration >= minFrameSeconds))
        t.minFrameDuration.reset();

    // Parsed once and used twice: for depth and colours in describe, and as the last source of the
    // pixel aspect.
    const SequenceParameters sps = sequenceParameters(par);
    if (par->codec_tag != 0)
        t.format = describe(par, sps);
    // The mov reader leaves pasp in the stream, not in the codec parameters.
    if (isValid(st->sample_aspect_ratio))
        t.pixelAspect = st->sample_aspect_ratio;
    else if (isValid(par->sample_aspect_ratio))
        t.pixelAspect = par->sample_aspect_ratio;
    else if (sps.pixelAspect)
        t.pixelAspect = *sps.pixelAspect;
    // Only the width is stretched: 1440 stored columns with 4:3 pixels give a natural width of
    // 1920, while the height stays as stored.
    t.naturalWidth = finiteOrZero(par->width * t.aspect());
    t.naturalHeight = par->height;

    // The matrix is nine 32-bit values; shorter side data is ignored and the default transform
    // stays.
    size_t matrixSize = 0;
    if (const auto *matrix = reinterpret_cast<const std::int32_t *>(
            av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, &matrixSize));
        matrix && matrixSize >= 9 * sizeof(std::int32_t))
        t.preferredTransform = AffineTransform::fromDisplayMatrix(matrix);

    t.hdr.masteringDisplay = sideData<AVMasteringDisplayMetadata>(st, AV_PKT_DATA_MASTERING_DISPLAY_METADATA);
    t.hdr.contentLight = sideData<AVContentLightMetadata>(st, AV_PKT_DATA_CONTENT_LIGHT_LEVEL);
    t.hdr.doviConfig = sideData<AVDOVIDecoderConfigurationRecord>(st, AV_PKT_DATA_DOVI_CONF);
    if (t.format && t.format->hvcC) {
        // SEI messages in the hvcC record only fill gaps; metadata from the container has
        // precedence.
        const HdrMetadata sei = hevcConfigurationSei(*t.format->hvcC);
        if (!t.hdr.masteringDisplay)
            t.hdr.masteringDisplay = sei.masteringDisplay;
        if (!t.hdr.contentLight)
            t.hdr.contentLight = sei.contentLight;
    }
    // The format's transfer function already includes the fallback to the parameter sets, so it is
    // preferred to the demuxer's plain value.
    const AVColorTransferCharacteristic transfer = t.format ? t.format->colour.transfer : par->color_trc;
    const bool hdrTransfer = transfer == AVCOL_TRC_SMPTE2084 || transfer == AVCOL_TRC_ARIB_STD_B67;
    // Either sign is enough: a PQ or HLG transfer function, or HDR metadata without one.
    t.containsHdrVideo = hdrTransfer || t.hdr.any();
    return t;
}

// First character in the top byte, matching how bigEndian reads a type from the file. The cast to
// an unsigned byte keeps characters above 0x7F from spreading their sign bit.
constexpr std::uint32_t boxType(const char (&t)[5])
{
    return (std::uint32_t(std::uint8_t(t[0])) << 24) | (std::uint32_t(std::uint8_t(t[1])) << 16)
        | (std::uint32_t(std::uint8_t(t[2])) << 8) | std::uint32_t(std::uint8_t(t[3]));
}

struct TopLevelWalk {
    bool boxCut = false;     // some known top-level box runs past the end of the file
    bool fragmented = false; // samples may also come in movie fragments
};

// Offsets are absolute positions in the file and `end` is exclusive, so a box's children lie in
// [body, end).
struct Box {
    std::uint32_t type = 0;
    std::int64_t body = 0; // first byte after the header
    std::int64_t end = 0;
};

// Reads n bytes, at most 8, with the first as the highest: 00 00 02 58 gives 600.
std::uint64_t bigEndian(const std::uint8_t *p, int n)
{
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

// The boxes inside [begin, end), in order, while they fit and `visit` says go on; a box that runs
// past the end goes to `cut` instead and ends the walk.
template <class Visit, class Cut>
void forEachBox(int fd, std::int64_t begin, std::int64_t end, Visit &&visit, Cut &&cut)
{
    // Bounds the work on a file made of very many tiny boxes.
    constexpr int maxBoxes = 4096;
    std::int64_t at = begin;
    for (int n = 0; n < maxBoxes && at + 8 <= end; ++n) {
        std::uint8_t header[16];
        // Asks for the long header at once. Eight bytes are enough for an ordinary box, so a short
        // read near the end of the file is accepted.
        const ssize_t got = ::pread(fd, header, sizeof header, at);
        if (got < 8)
            return;
        std::uint64_t size = bigEndian(header, 4);
        std::int64_t headerSize = 8;
        // A size of 1 means that the real size follows the type in 64 bits, which makes the header
        // 16 bytes long.
        if (size == 1) {
            if (got < 16)
                return;
            size = bigEndian(header + 8, 8);
            headerSize = 16;
        } else if (size == 0) {
            // A size of 0 means that the box reaches to the end of its surroundings.
            size = static_cast<std::uint64_t>(end - at);
        }
        const auto type = static_cast<std::uint32_t>(bigEndian(header + 4, 4));
        // A size smaller than the header is malformed; following it would move the walk by too
        // little or not at all.
        if (size < static_cast<std::uint64_t>(headerSize))
            return;
        // Compared with the bytes left instead of adding to `at`, which could overflow for a huge
        // 64-bit size. Past this test the cast below fits.
        if (size > static_cast<std::uint64_t>(end - at)) {
            cut(type);
            return;
        }
        const Box box{type, at + headerSize, at + static_cast<std::int64_t>(size)};
        if (!visit(box))
            return;
        at = box.end;
    }
}

template <class Visit>
void forEachBox(int fd, std::int64_t begin, std::int64_t end, Visit &&visit)
{
    forEachBox(fd, begin, end, std::forward<Visit>(visit), [](std::uint32_t) {});
}

// Walks the top-level boxes while their types are ones a movie file has at top level.
TopLevelWalk walkTopLevel(int fd, std::int64_t fileSize)
{
    // An unknown type ends the walk without setting boxCut, so stray bytes after the last real box
    // don't make a whole file look cut short.
    static constexpr std::uint32_t known[] = {boxType("ftyp"), boxType("wide"), boxType("free"), boxType("skip"),
                                              boxType("mdat"), boxType("moov"), boxType("pnot"), boxType("uuid"),
                                              boxType("moof"), boxType("mfra"), boxType("meta"), boxType("sidx"),
                                              boxType("styp")};
    const auto isKnown = [](std::uint32_t type) { return std::find(std::begin(known), std::end(known), type) != std::end(known); };
    TopLevelWalk walk;
    const auto note = [&](std::uint32_t type) {
        walk.fragmented = walk.fragmented || type == boxType("moof") || type == boxType("mfra");
    };
    forEachBox(
        fd, 0, fileSize,
        [&](const Box &box) {
            if (!isKnown(box.type))
                return false;
            note(box.type);
            return true;
        },
        [&](std::uint32_t type) {
            if (!isKnown(type))
                return;
            // A box that is cut still shows that the file has fragments.
            note(type);
            walk.boxCut = true;
        });
    return walk;
}

// Looks among the direct children only and stops at the first match. A child that runs past its
// parent is not found.
std::optional<Box> childBox(int fd, const Box &parent, std::uint32_t type)
{
    std::optional<Box> found;
    forEachBox(fd, parent.body, parent.end, [&](const Box &box) {
        if (box.type == type)
            found = box;
        return !found;
    });
    return found;
}

// What the mov reader does not give of a track, read from its boxes.
struct TrackBoxes {
    std::optional<double> presentedSeconds; // tkhd: the length its edits present
    std::optional<double> playedSeconds;    // the media its edits present, empty edits left out
    int sampleWidth = 0;                    // the first sample description's
    int sampleHeight = 0;
};

// How much of its media a track's edits present: each edit's length, but no more than the media
// holds from where the edit starts (an encoder's padding past the end does not count); empty
// edits (a later start) left out. Without edits, all of the media. Media times are decode times
// here, which only tracks without reordering (sound) have.
std::optional<double> playedSeconds(int fd, const Box &trak, std::uint64_t movieScale)
{
    const auto mdia = childBox(fd, trak, boxType("mdia"));
    const auto mdhd = mdia ? childBox(fd, *mdia, boxType("mdhd")) : std::nullopt;
    // Only the version byte is read at first, because it decides how long the rest is. 20 bytes is
    // the length of the shorter form.
    std::uint8_t bytes[32] = {};
    if (!mdhd || mdhd->end - mdhd->body < 20 || ::pread(fd, bytes, 1, mdhd->body) != 1)
        return std::nullopt;
    // mdhd: version and flags, two dates (32 or 64 bits), the time scale, the duration.
    const bool wideMedia = bytes[0] == 1;
    const std::int64_t need = wideMedia ? 32 : 20;
    if (mdhd->end - mdhd->body < need || ::pread(fd, bytes, static_cast<size_t>(need), mdhd->body) != need)
        return std::nullopt;
    // Version 0 has 4 + 4 + 4 bytes before the time scale, version 1 has 4 + 8 + 8.
    const std::uint64_t mediaScale = bigEndian(bytes + (wideMedia ? 20 : 12), 4);
    const std::uint64_t mediaLength = wideMedia ? bigEndian(bytes + 24, 8) : bigEndian(bytes + 16, 4);
    // All ones in the duration field stand for an unknown length, in either width.
    if (mediaScale == 0 || mediaLength == 0 || mediaLength == (wideMedia ? ~std::uint64_t{0} : 0xFFFFFFFFu))
        return std::nullopt;
    const double media = static_cast<double>(mediaLength) / static_cast<double>(mediaScale);
    const auto edts = childBox(fd, trak, boxType("edts"));
    const auto elst = edts ? childBox(fd, *edts, boxType("elst")) : std::nullopt;
    if (!elst)
        return finiteOrZero(media);
    // elst: version and flags, the entry count, then per entry the length (movie time scale),
    // the media time (-1: empty) and the rate.
    constexpr std::uint32_t maxEdits = 4096;
    // The movie time scale is needed only from here on, so a track without edits gets its length
    // even when that scale is 0.
    if (movieScale == 0 || elst->end - elst->body < 8 || ::pread(fd, bytes, 8, elst->body) != 8)
        return std::nullopt;
    const bool wide = bytes[0] == 1;
    // Length, media time and a 4-byte rate: 4 + 4 + 4 bytes, or 8 + 8 + 4 in version 1.
    const std::int64_t entrySize = wide ? 20 : 12;
    const auto count = static_cast<std::uint32_t>(bigEndian(bytes + 4, 4));
    // The count comes from the file, so it must fit both the limit and the box. The product is
    // computed in 64 bits.
    if (count > maxEdits || elst->end - elst->body - 8 < count * entrySize)
        return std::nullopt;
    double played = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (::pread(fd, bytes, static_cast<size_t>(entrySize), elst->body + 8 + i * entrySize) != entrySize)
            return std::nullopt;
        const std::uint64_t length = bigEndian(bytes, wide ? 8 : 4);
        const std::uint64_t rawTime = bigEndian(bytes + (wide ? 8 : 4), wide ? 8 : 4);
        // A 32-bit time has to pass through the signed 32-bit type, otherwise the empty edit's
        // 0xFFFFFFFF would read as 4294967295 instead of -1.
        const std::int64_t time = wide ? static_cast<std::int64_t>(rawTime)
                                       : static_cast<std::int32_t>(static_cast<std::uint32_t>(rawTime));
        if (time < 0)
            continue;
        const double from = static_cast<double>(time) / static_cast<double>(mediaScale);
        // The edit's length is in the movie's time scale, its start in the media's. With 2.0 s of
        // media and a start of 2400 at 48000, which is 0.05 s, an edit of 2.0 s counts as 1.95 and
        // one of 1.9 s in full.
        played += std::min(static_cast<double>(length) / static_cast<double>(movieScale), std::max(0.0, media - from));
    }
    return finiteOrZero(played);
}

// Every track's boxes by track ID. The reader leaves the sample description's size 0 for codecs
// whose decoder finds its own, and gives a track's length from its media, which for reordered
// pictures at uneven times ends before the pictures do.
std::map<int, TrackBoxes> trackBoxes(int fd, std::int64_t fileSize)
{
    std::map<int, TrackBoxes> tracks;
    std::optional<Box> movie;
    // Stops at the first moov box; without one the result is empty and the tracks keep the
    // demuxer's values.
    forEachBox(fd, 0, fileSize, [&](const Box &box) {
        if (box.type == boxType("moov"))
            movie = box;
        return !movie;
    });
    if (!movie)
        return tracks;
    std::uint8_t bytes[36];
    // mvhd: version and flags, two dates (32 or 64 bits), then the time scale.
    const auto header = childBox(fd, *movie, boxType("mvhd"));
    // 24 bytes reach to the end of the time scale in the longer version, and cover the shorter one
    // too.
    if (!header || ::pread(fd, bytes, 24, header->body) != 24)
        return tracks;
    // Must be taken out here: the walk below reads each track's header into the same buffer.
    const std::uint64_t timeScale = bigEndian(bytes + (bytes[0] == 1 ? 20 : 12), 4);
    // The visitor returns true in every case, so a track with missing or short boxes doesn't keep
    // the ones after it from being read.
    forEachBox(fd, movie->body, movie->end, [&](const Box &trak) {
        if (trak.type != boxType("trak"))
            return true;
        // tkhd: version and flags, two dates, the track ID, 4 reserved bytes, the duration.
        const auto tkhd = childBox(fd, trak, boxType("tkhd"));
        // 36 bytes cover the version 1 header through its 64-bit duration at offset 28; in version
        // 0 the duration is at offset 20.
        if (!tkhd || ::pread(fd, bytes, 36, tkhd->body) != 36)
            return true;
        const bool long64 = bytes[0] == 1;
        const int trackId = static_cast<int>(bigEndian(bytes + (long64 ? 20 : 12), 4));
        // Creates the entry right away, so whatever is found before a later step gives up is kept.
        // A repeated track ID writes into the same entry.
        TrackBoxes &track = tracks[trackId];
        const std::uint64_t duration = long64 ? bigEndian(bytes + 28, 8) : bigEndian(bytes + 20, 4);
        const bool unknown = duration == 0 || duration == (long64 ? ~std::uint64_t{0} : 0xFFFFFFFFu);
        // This duration counts in the movie's time scale, not the track's: 6000 at a scale of 600
        // is 10 s.
        if (timeScale > 0 && !unknown)
            track.presentedSeconds = finiteOrZero(static_cast<double>(duration) / static_cast<double>(timeScale));
        track.playedSeconds = playedSeconds(fd, trak, timeScale);
        // Descends one level per round from the track to its sample descriptions. A missing level
        // ends the descent, but the lengths found above stay.
        std::optional<Box> box = trak;
        for (const std::uint32_t type : {boxType("mdia"), boxType("minf"), boxType("stbl"), boxType("stsd")}) {
            if (!(box = childBox(fd, *box, type)))
                return true;
        }
        // stsd: version and flags, entry count, then the first entry: its header, 6 reserved
        // bytes, the data reference index, 16 bytes, width and height.
        if (box->end - box->body < 8 + 36 || ::pread(fd, bytes, 36, box->body + 8) != 36)
            return true;
        // The entry's 16 bytes of header, reserved bytes and index plus 16 more put the width at
        // offset 32. In a sound track these bytes mean something else, so readTrackBoxes uses them
        // for picture tracks only.
        track.sampleWidth = static_cast<int>(bigEndian(bytes + 32, 2));
        track.sampleHeight = static_cast<int>(bigEndian(bytes + 34, 2));
        return true;
    });
    return tracks;
}

// libavformat calls this during long operations and stops when it returns 1. `opaque` points to
// the flag held by Io, which therefore has to outlive the context; a null pointer means that there
// is no way to cancel.
int interrupted(void *opaque)
{
    const auto *cancel = static_cast<const std::atomic<bool> *>(opaque);
    return cancel && cancel->load(std::memory_order_relaxed) ? 1 : 0;
}

// Nothing inside a movie may make the demuxer open another file or URL.
int refuseNestedOpen(AVFormatContext *, AVIOContext **, const char *, int, AVDictionary **)
{
    return AVERROR(EPERM);
}

} // namespace

// Gives a fragment to be put into a sentence, hence the lower-case first letter also for FFmpeg's
// own texts, which serve codes not listed here.
QString failureText(int averror)
{
    switch (averror) {
    case AVERROR(ENOENT): return QStringLiteral("the file doesn't exist");
    case AVERROR(EACCES):
    case AVERROR(EPERM): return QStringLiteral("permission denied");
    case AVERROR(EISDIR): return QStringLiteral("it is a folder");
    case AVERROR(ENOMEM): return QStringLiteral("out of memory");
    case AVERROR(EIO): return QStringLiteral("the disk could not be read");
    case AVERROR(ENOSPC): return QStringLiteral("the disk is full");
    case AVERROR(EDQUOT): return QStringLiteral("the disk quota is used up");
    case AVERROR_INVALIDDATA: return QStringLiteral("not a readable movie file");
    case AVERROR_EOF: return QStringLiteral("the file ends too early");
    case AVERROR_EXIT: return QStringLiteral("cancelled");
    case AVERROR_PATCHWELCOME:
    case AVERROR(ENOSYS): return QStringLiteral("the format is not supported");
    default: break;
    }
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_make_error_string(buffer, sizeof buffer, averror);
    QString text = QString::fromUtf8(buffer);
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

// The matrix holds 16.16 fixed point, so 65536 is 1.0. Entries 2, 5 and 8 are the projective
// column, which an affine transform has no place for. A quarter turn stored as 0, 65536, 0,
// -65536, 0 gives a = 0, b = 1, c = -1, d = 0.
AffineTransform AffineTransform::fromDisplayMatrix(const std::int32_t m[9])
{
    constexpr double unit = 65536.0;
    return {m[0] / unit, m[1] / unit, m[3] / unit, m[4] / unit, m[6] / unit, m[7] / unit};
}

// Nearest quarter turn as 0, 90, 180 or 270. An angle of -90 becomes 270; 359 rounds to four
// quarters, and the last remainder brings that back to 0.
int rotationDegrees(const AffineTransform &t)
{
    const double degrees = std::atan2(t.b, t.a) * 180.0 / std::numbers::pi;
    const long long angle = std::isfinite(degrees) ? std::llround(degrees) : 0;
    long long r = angle % 360;
    if (r < 0)
        r += 360;
    const long long quarters = std::llround(static_cast<double>(r) / 90.0);
    return static_cast<int>((quarters * 90) % 360);
}

// ---- The file handle behind the demuxer ----------------------------------------------------

struct MediaFile::Io {
    int fd = -1;
    CancelFlag cancel;
    // Owned together with its buffer and released by IoDeleter. It keeps a raw pointer to this Io,
    // so the object must stay at its address; moving the unique_ptr that owns it is fine.
    AVIOContext *pb = nullptr;

    // Checks for a cancel once per call, and retries a read that a signal broke off. The end of
    // the file must be reported as AVERROR_EOF, not as 0 bytes. Short reads are passed on as they
    // are.
    static int read(void *opaque, std::uint8_t *buffer, int size)
    {
        auto *io = static_cast<Io *>(opaque);
        if (io->cancel && io->cancel->load(std::memory_order_relaxed))
            return AVERROR_EXIT;
        for (;;) {
            const ssize_t n = ::read(io->fd, buffer, static_cast<size_t>(size));
            if (n > 0)
                return static_cast<int>(n);
            if (n == 0)
                return AVERROR_EOF;
            if (errno != EINTR)
                return AVERROR(errno);
        }
    }

    // AVSEEK_SIZE asks for the file's size and must not move the position. AVSEEK_FORCE is only a
    // hint that lseek doesn't know, so it is masked out.
    static std::int64_t seek(void *opaque, std::int64_t offset, int whence)
    {
        auto *io = static_cast<Io *>(opaque);
        if (whence & AVSEEK_SIZE) {
            struct stat st {};
            return ::fstat(io->fd, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : AVERROR(errno);
        }
        const off_t at = ::lseek(io->fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
        return at < 0 ? AVERROR(errno) : static_cast<std::int64_t>(at);
    }
};

void MediaFile::IoDeleter::operator()(Io *io) const
{
    if (io->pb) {
        // The buffer is freed through the context, since libavformat may have replaced the one
        // given to it in open, and avio_context_free doesn't free it.
        av_freep(&io->pb->buffer);
        avio_context_free(&io->pb);
    }
    if (io->fd >= 0)
        ::close(io->fd);
    delete io;
}

MediaFile::MediaFile(MediaFile &&) noexcept = default;

// Releases the old context before the old I/O handle it reads through, then takes over the other
// file's state. Pointers to this file's former tracks are invalid afterwards.
MediaFile &MediaFile::operator=(MediaFile &&other) noexcept
{
    if (this != &other) {
        m_context.reset();
        m_io.reset();
        m_path = std::move(other.m_path);
        m_error = std::move(other.m_error);
        m_io = std::move(other.m_io);
        m_context = std::move(other.m_context);
        m_duration = other.m_duration;
        m_tracks = std::move(other.m_tracks);
    }
    return *this;
}

MediaFile::~MediaFile()
{
    // The context reads through the I/O handle: close it first.
    m_context.reset();
    m_io.reset();
}

// Always returns a MediaFile; on failure it has no context and m_error holds the code and text.
MediaFile MediaFile::open(const QString &path, const OpenOptions &options)
{
    av::silenceLogging();
    MediaFile file;
    file.m_path = path;
    // Closes whatever was opened so far, context first, and keeps the path for the caller.
    auto fail = [&file](int code, QString message = {}) -> MediaFile {
        file.m_context.reset();
        file.m_io.reset();
        file.m_error = {code, message.isEmpty() ? failureText(code) : std::move(message)};
        return std::move(file);
    };
    if (path.isEmpty())
        return fail(AVERROR(ENOENT));

    // Regular files only: a FIFO or a device could block or never end.
    const QByteArray native = QFile::encodeName(path);
    // Non-blocking, because opening a FIFO without a writer would otherwise wait before its type
    // could be checked. The flag is removed again once the file is known to be regular.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return fail(AVERROR(errno));
    std::unique_ptr<Io, IoDeleter> io(new Io);
    // From here on each early return closes the descriptor through IoDeleter.
    io->fd = fd;
    io->cancel = options.cancel;
    struct stat st {};
    // Examines the open descriptor rather than the path, so the checks hold for the very file that
    // is read.
    if (::fstat(fd, &st) != 0)
        return fail(AVERROR(errno));
    if (S_ISDIR(st.st_mode))
        return fail(AVERROR(EISDIR));
    if (!S_ISREG(st.st_mode))
        return fail(AVERROR(EINVAL), QStringLiteral("it is not a regular file"));
    if (st.st_size == 0)
        return fail(AVERROR_INVALIDDATA, QStringLiteral("the file is empty"));
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    auto *buffer = static_cast<std::uint8_t *>(av_malloc(ioBufferSize));
    if (!buffer)
        return fail(AVERROR(ENOMEM));
    io->pb = avio_alloc_context(buffer, ioBufferSize, 0, io.get(), &Io::read, nullptr, &Io::seek);
    if (!io->pb) {
        // The buffer has no owner until the AVIOContext exists, so it is freed by hand here.
        av_free(buffer);
        return fail(AVERROR(ENOMEM));
    }
    io->pb->seekable = AVIO_SEEKABLE_NORMAL;

    AVFormatContext *fc = avformat_alloc_context();
    if (!fc)
        return fail(AVERROR(ENOMEM));
    fc->pb = io->pb;
    // Tells libavformat that the I/O context belongs to the caller, so closing the format context
    // leaves it to IoDeleter.
    fc->flags |= AVFMT_FLAG_CUSTOM_IO;
    fc->interrupt_callback = {&interrupted, io->cancel.get()};
    fc->io_open = &refuseNestedOpen;

    AVDictionary *demuxerOptions = nullptr;
    // These options keep the demuxer from following data references to other files, alongside the
    // refusing io_open callback.
    av_dict_set(&demuxerOptions, "protocol_whitelist", "file", 0);
    av_dict_set(&demuxerOptions, "enable_drefs", "0", 0);
    av_dict_set(&demuxerOptions, "use_absolute_path", "0", 0);
    // The format is fixed to mov, so no other demuxer is tried. The data comes through `pb`; the
    // name is not used to open the file again.
    const int rc = avformat_open_input(&fc, native.constData(), av_find_input_format("mov"), &demuxerOptions);
    av_dict_free(&demuxerOptions);
    // Noted before io is moved into the file; the descriptor stays open for as long as m_io does.
    const int fileFd = io->fd;
    const bool cancelled = io->cancel && io->cancel->load();
    file.m_io = std::move(io);
    if (cancelled)
        return fail(AVERROR_EXIT);
    if (rc < 0) { // avformat_open_input has freed the context
        // A movie cut short (an interrupted copy) reads as invalid data; say what it is.
        if (rc == AVERROR_INVALIDDATA && walkTopLevel(fileFd, st.st_size).boxCut)
            return fail(AVERROR_EOF);
        return fail(rc);
    }
    file.m_context.reset(fc);
    // A box that runs past the end is a file cut short, also when only its media data is.
    const TopLevelWalk walk = walkTopLevel(fileFd, st.st_size);
    if (walk.boxCut)
        return fail(AVERROR_EOF);
    // readTracks must run first, as readTrackBoxes corrects the tracks it has created.
    file.readTracks(walk.fragmented);
    file.readTrackBoxes(fileFd, st.st_size);
    return file;
}

// One Track per stream in stream order, so a position in m_tracks equals the stream index. Also
// sets the movie's duration.
void MediaFile::readTracks(bool fragmented)
{
    AVFormatContext *fc = m_context.get();
    m_tracks.reserve(fc->nb_streams);
    double longestTrack = 0;
    for (unsigned i = 0; i < fc->nb_streams; ++i) {
        m_tracks.push_back(readTrack(fc->streams[i]));
        // A sound track without a single sample is no sound (unless fragments may bring some).
        Track &t = m_tracks.back();
        // All three signs are needed: no fragments, a sample count of 0 and an empty index. In a
        // fragmented file the samples may simply not have been met yet.
        if (t.type == TrackType::Sound && !fragmented && t.sampleCount == 0
            && avformat_index_get_entries_count(fc->streams[i]) == 0)
            t.type = TrackType::Other;
        const TimeRange &range = m_tracks.back().timeRange;
        longestTrack = std::max(longestTrack, range.start + range.duration);
    }
    // The container's duration counts in microseconds: 10500000 is 10.5 s. The longest track's end
    // stands in only when the container gives none.
    if (fc->duration != AV_NOPTS_VALUE) {
        const double value = static_cast<double>(fc->duration) / AV_TIME_BASE;
        if (std::isfinite(value) && value >= 0)
            m_duration = value;
    } else if (longestTrack > 0) {
        m_duration = longestTrack;
    }
}

void MediaFile::readTrackBoxes(int fd, std::int64_t fileSize)
{
    const auto boxes = trackBoxes(fd, fileSize);
    for (Track &t : m_tracks) {
        // Matched by track ID, since the boxes know nothing of stream indexes. A track without an
        // entry keeps the demuxer's values.
        const auto found = boxes.find(t.trackId);
        if (found == boxes.end())
            continue;
        // Sound without a usable played length falls back to the header's length, and a length of
        // 0 never replaces the demuxer's.
        const TrackBoxes &b = found->second;
        // Sound is as long as what it plays; a picture track's header holds the length of its
        // pictures as shown.
        if (t.type == TrackType::Sound && b.playedSeconds && *b.playedSeconds > 0)
            t.timeRange.duration = *b.playedSeconds;
        else if (b.presentedSeconds && *b.presentedSeconds > 0)
            t.timeRange.duration = *b.presentedSeconds;
        // Only fills in a size the demuxer left at 0. The natural size was computed from that 0 in
        // readTrack, so it has to be worked out again here.
        if (t.type == TrackType::Picture && t.format && t.format->width <= 0 && b.sampleWidth > 0) {
            t.format->width = b.sampleWidth;
            t.format->height = b.sampleHeight;
            t.naturalWidth = finiteOrZero(t.format->width * t.aspect());
            t.naturalHeight = t.format->height;
        }
    }
}

// The pointers lead into m_tracks, so they are valid only until the file is destroyed, moved from
// or assigned to.
std::vector<const Track *> MediaFile::tracks(TrackType type) const
{
    std::vector<const Track *> out;
    for (const Track &t : m_tracks) {
        if (t.type == type)
            out.push_back(&t);
    }
    return out;
}

// First in stream order, or null when there is no track of that type; the pointer has the same
// lifetime as those from tracks.
const Track *MediaFile::firstTrack(TrackType type) const
{
    for (const Track &t : m_tracks) {
        if (t.type == type)
            return &t;
    }
    return nullptr;
}

} // namespace kbl::media
