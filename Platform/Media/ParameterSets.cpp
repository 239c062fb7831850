/*
 * Reads bit depth, pixel aspect, colour tags and HDR metadata out of avcC, hvcC and av1C records.
 * The avcC and hvcC parsers walk the record by bytes, strip the emulation-prevention bytes from a
 * NAL unit, then read its payload as bits or as SEI messages; av1BitDepth and hevcLumaBitDepth use
 * fixed byte offsets instead. Both readers remember a failure, so the parsers read runs of fields
 * and test ok() before they keep a value. Parameter set fields have no fixed offsets, so every
 * field ahead of a wanted one must be consumed exactly.
 */
#include "Media/ParameterSets.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace kbl::media {

namespace {

// Big-endian reads over a byte range; any read past the end marks the reader failed.
class ByteReader {
public:
    ByteReader(const char *data, qsizetype size) : m_data(reinterpret_cast<const std::uint8_t *>(data)), m_size(size) {}

    bool ok() const { return m_ok; }
    qsizetype remaining() const { return m_ok ? m_size - m_pos : 0; }
    const char *current() const { return reinterpret_cast<const char *>(m_data + m_pos); }

    std::uint32_t u8() { return take(1); }
    std::uint32_t u16() { return take(2); }
    std::uint32_t u32() { return take(4); }

    void skip(qsizetype n)
    {
        if (!m_ok || n < 0 || n > m_size - m_pos)
            m_ok = false;
        else
            m_pos += n;
    }

private:
    std::uint32_t take(int n)
    {
        if (!m_ok || n > m_size - m_pos) {
            m_ok = false;
            return 0;
        }
        std::uint32_t value = 0;
        for (int i = 0; i < n; ++i)
            value = (value << 8) | m_data[m_pos++];
        return value;
    }

    const std::uint8_t *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

// Bit reads with Exp-Golomb codes over an unescaped payload.
class BitReader {
public:
    // Keeps a reference, so the byte array must outlive the reader.
    explicit BitReader(const QByteArray &bytes) : m_bytes(bytes) {}

    bool ok() const { return m_ok; }

    // Most significant bit first, for n up to 32. Bits past the end count as 0 and mark the reader
    // failed, so a result means something only while ok() holds.
    std::uint32_t bits(int n)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < n; ++i)
            value = (value << 1) | bit();
        return value;
    }

    // Unsigned Exp-Golomb: count the zeros before the first 1, then read that many more bits. For
    // 00101 there are two zeros, then 01, so the value is (4 - 1) + 1 = 4.
    std::uint32_t ue()
    {
        int zeros = 0;
        while (m_ok && bit() == 0) {
            // A shift by 32 would be undefined, so 31 leading zeros is the longest prefix taken;
            // the limit also ends a run of zero bytes early.
            if (++zeros > 31) {
                m_ok = false;
                return 0;
            }
        }
        if (!m_ok)
            return 0;
        return ((1u << zeros) - 1) + bits(zeros);
    }

    // Maps the unsigned codes 1, 2, 3, 4 to 1, -1, 2, -2: odd codes are positive, even ones zero
    // or negative.
    std::int32_t se()
    {
        const std::uint32_t k = ue();
        return (k & 1) ? static_cast<std::int32_t>((k + 1) / 2) : -static_cast<std::int32_t>(k / 2);
    }

    void skip(int n)
    {
        for (; n > 0 && m_ok; n -= 32)
            bits(std::min(n, 32));
    }

private:
    std::uint32_t bit()
    {
        if (m_pos >= static_cast<qint64>(m_bytes.size()) * 8) {
            m_ok = false;
            return 0;
        }
        const auto byte = static_cast<std::uint8_t>(m_bytes[static_cast<qsizetype>(m_pos / 8)]);
        const int shift = 7 - static_cast<int>(m_pos % 8);
        ++m_pos;
        return (byte >> shift) & 1u;
    }

    const QByteArray &m_bytes;
    qint64 m_pos = 0;
    bool m_ok = true;
};

// Tells whether an H.264 profile puts chroma format, bit depths and scaling lists in its parameter
// set. A wrong answer moves every later field to the wrong bit.
bool hasChromaFormatFields(std::uint32_t profileIdc)
{
    switch (profileIdc) {
    case 100: case 110: case 122: case 244: case 44: case 83: case 86: case 118: case 128: case 138:
    case 139: case 134: case 135:
        return true;
    default:
        return false;
    }
}

constexpr int seiMasteringDisplay = 137;
constexpr int seiContentLight = 144;
constexpr int nalPrefixSei = 39;

// Walks the messages of one SEI NAL unit and fills only fields of out that are still empty, so the
// first message of a kind wins, across calls too.
void readSeiMessages(const QByteArray &rbsp, HdrMetadata &out)
{
    ByteReader r(rbsp.constData(), rbsp.size());
    // A payload needs at least its type and size bytes; the last byte is the trailing bits.
    while (r.remaining() > 2) {
        int type = 0;
        std::uint32_t byte = 0;
        // Type and size are sums of bytes, where 0xFF says another byte follows: FF 05 is 255 + 5
        // = 260. The upper limits end the sum on long runs of 0xFF.
        do {
            byte = r.u8();
            type += static_cast<int>(byte);
        } while (r.ok() && byte == 0xFF && type < 1 << 16);
        qsizetype size = 0;
        do {
            byte = r.u8();
            size += byte;
        } while (r.ok() && byte == 0xFF && size < 1 << 20);
        if (!r.ok() || size > r.remaining())
            return;
        ByteReader payload(r.current(), size);
        // 24 bytes are three xy pairs and the white point at 4 bytes each, then two 4-byte
        // luminances. Longer payloads pass and their tail is ignored.
        if (type == seiMasteringDisplay && size >= 24) {
            // Chromaticities in the order green, blue, red; AVMasteringDisplayMetadata wants red,
            // green, blue.
            std::uint32_t xy[3][2];
            for (auto &p : xy) {
                p[0] = payload.u16();
                p[1] = payload.u16();
            }
            AVMasteringDisplayMetadata m{};
            constexpr int fromSei[3] = {2, 0, 1};
            for (int i = 0; i < 3; ++i) {
                m.display_primaries[i][0] = {static_cast<int>(xy[fromSei[i]][0]), 50000};
                m.display_primaries[i][1] = {static_cast<int>(xy[fromSei[i]][1]), 50000};
            }
            m.white_point[0] = {static_cast<int>(payload.u16()), 50000};
            m.white_point[1] = {static_cast<int>(payload.u16()), 50000};
            const std::uint32_t maxLuminance = payload.u32();
            const std::uint32_t minLuminance = payload.u32();
            // Luminance counts steps of 0.0001 cd/m², so 10000000 becomes 1000. The clamp keeps a
            // large 32-bit value from turning negative in AVRational's int.
            m.max_luminance = {static_cast<int>(std::min<std::uint32_t>(maxLuminance, INT32_MAX)), 10000};
            m.min_luminance = {static_cast<int>(std::min<std::uint32_t>(minLuminance, INT32_MAX)), 10000};
            m.has_primaries = 1;
            m.has_luminance = 1;
            if (payload.ok() && !out.masteringDisplay)
                out.masteringDisplay = m;
        } else if (type == seiContentLight && size >= 4) {
            AVContentLightMetadata c{};
            c.MaxCLL = payload.u16();
            c.MaxFALL = payload.u16();
            if (payload.ok() && !out.contentLight)
                out.contentLight = c;
        }
        r.skip(size);
    }
}

} // namespace

QByteArray unescapeRbsp(const char *data, qsizetype size)
{
    QByteArray out;
    out.reserve(size);
    int zeros = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        // Resetting the count makes the next pair of zeros start afresh: 00 00 03 00 00 03 gives
        // four zero bytes. A 03 after fewer than two zeros is data and stays.
        if (zeros >= 2 && c == 3) {
            zeros = 0;
            continue;
        }
        zeros = c == 0 ? zeros + 1 : 0;
        out.append(c);
    }
    return out;
}

namespace {

// Sample aspect ratios of aspect_ratio_idc 1 to 16, the same in H.264 and HEVC.
constexpr AVRational aspectRatios[] = {{1, 1},   {12, 11}, {10, 11}, {16, 11}, {40, 33}, {24, 11},
                                       {20, 11}, {32, 11}, {80, 33}, {18, 11}, {15, 11}, {64, 33},
                                       {160, 99}, {4, 3},  {3, 2},   {2, 1}};
constexpr std::uint32_t extendedSar = 255;

// The start of vui_parameters(), common to H.264 and HEVC: aspect ratio and colour description.
void readVui(BitReader &b, SequenceParameters &out)
{
    if (b.bits(1)) { // aspect_ratio_info_present_flag
        const std::uint32_t idc = b.bits(8);
        // 0/1 stands for no ratio and remains for idc 0 and for values past the table. The table
        // starts at idc 1, so idc 14 reads entry 13, which is 4:3.
        AVRational sar{0, 1};
        if (idc == extendedSar) {
            sar.num = static_cast<int>(b.bits(16));
            sar.den = static_cast<int>(b.bits(16));
        } else if (idc >= 1 && idc <= std::size(aspectRatios)) {
            sar = aspectRatios[idc - 1];
        }
        // A ratio cut off by the end of the data is padded with zero bits and could still look
        // valid, so it is dropped here.
        if (!b.ok())
            return;
        if (sar.num > 0 && sar.den > 0)
            out.pixelAspect = sar;
    }
    if (b.bits(1)) // overscan_info_present_flag
        b.bits(1);
    if (!b.bits(1) || !b.ok()) // video_signal_type_present_flag
        return;
    b.bits(3); // video_format
    const bool fullRange = b.bits(1) != 0;
    // Collected apart and stored only after the last ok(), so out gets the whole signal
    // description or none of it.
    ColourTags colour;
    if (b.bits(1)) { // colour_description_present_flag
        const auto primaries = static_cast<int>(b.bits(8));
        const auto transfer = static_cast<int>(b.bits(8));
        const auto matrix = static_cast<int>(b.bits(8));
        // Values past FFmpeg's tables are reserved and mean nothing; they never become enum values.
        if (primaries < AVCOL_PRI_NB && av_color_primaries_name(static_cast<AVColorPrimaries>(primaries)))
            colour.primaries = static_cast<AVColorPrimaries>(primaries);
        if (transfer < AVCOL_TRC_NB && av_color_transfer_name(static_cast<AVColorTransferCharacteristic>(transfer)))
            colour.transfer = static_cast<AVColorTransferCharacteristic>(transfer);
        if (matrix < AVCOL_SPC_NB && av_color_space_name(static_cast<AVColorSpace>(matrix)))
            colour.matrix = static_cast<AVColorSpace>(matrix);
    }
    if (!b.ok())
        return;
    colour.range = fullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    out.colour = colour;
}

// Steps over one scaling list. A list is coded as deltas until the running value reaches 0, after
// which nothing more is sent: a first delta of -8 gives (8 - 8 + 256) % 256 = 0, so that list
// takes a single code.
void skipAvcScalingList(BitReader &b, int size)
{
    int last = 8;
    int next = 8;
    for (int j = 0; j < size && b.ok(); ++j) {
        if (next != 0)
            next = (last + b.se() + 256) % 256;
        last = next == 0 ? last : next;
    }
}

// seq_parameter_set_data() of H.264 up to the start of the VUI.
SequenceParameters readAvcSps(const QByteArray &rbsp)
{
    // Early returns hand back what was found so far: a failure after the bit depth is set keeps
    // the depth.
    SequenceParameters out;
    BitReader b(rbsp);
    const std::uint32_t profileIdc = b.bits(8);
    b.bits(16); // constraint flags, level
    b.ue();     // seq_parameter_set_id
    int depth = 8;
    if (hasChromaFormatFields(profileIdc)) {
        const std::uint32_t chromaFormat = b.ue();
        if (chromaFormat == 3)
            b.bits(1); // separate_colour_plane_flag
        const std::uint32_t minus8 = b.ue();
        if (minus8 > 6)
            return out;
        depth = 8 + static_cast<int>(minus8);
        b.ue();    // bit_depth_chroma_minus8
        b.bits(1); // qpprime_y_zero_transform_bypass_flag
        if (b.bits(1)) { // seq_scaling_matrix_present_flag
            const int lists = chromaFormat == 3 ? 12 : 8;
            for (int i = 0; i < lists && b.ok(); ++i)
                if (b.bits(1))
                    skipAvcScalingList(b, i < 6 ? 16 : 64);
        }
    }
    // Must come before the depth is stored, since missing bits read as 0 and would pass for 8-bit
    // video.
    if (!b.ok())
        return out;
    out.bitDepth = depth;
    b.ue(); // log2_max_frame_num_minus4
    const std::uint32_t pocType = b.ue();
    if (pocType == 0) {
        b.ue(); // log2_max_pic_order_cnt_lsb_minus4
    } else if (pocType == 1) {
        b.bits(1); // delta_pic_order_always_zero_flag
        b.se();
        b.se();
        const std::uint32_t cycle = b.ue();
        if (cycle > 255)
            return out;
        for (std::uint32_t i = 0; i < cycle && b.ok(); ++i)
            b.se();
    }
    b.ue();    // max_num_ref_frames
    b.bits(1); // gaps_in_frame_num_value_allowed_flag
    b.ue();    // pic_width_in_mbs_minus1
    b.ue();    // pic_height_in_map_units_minus1
    if (!b.bits(1)) // frame_mbs_only_flag
        b.bits(1);  // mb_adaptive_frame_field_flag
    b.bits(1);      // direct_8x8_inference_flag
    if (b.bits(1)) { // frame_cropping_flag
        for (int i = 0; i < 4; ++i)
            b.ue();
    }
    if (b.bits(1) && b.ok()) // vui_parameters_present_flag
        readVui(b, out);
    return out;
}

// Steps over profile_tier_level(). maxSubLayersMinus1 must be at most 6, which readHevcSps checks
// first, so the arrays of 8 are large enough.
void skipProfileTierLevel(BitReader &b, std::uint32_t maxSubLayersMinus1)
{
    b.skip(88); // general profile space, tier, idc, compatibility and constraint flags
    b.bits(8);  // general_level_idc
    bool profilePresent[8] = {};
    bool levelPresent[8] = {};
    for (std::uint32_t i = 0; i < maxSubLayersMinus1; ++i) {
        profilePresent[i] = b.bits(1) != 0;
        levelPresent[i] = b.bits(1) != 0;
    }
    // With sub-layers the flag pairs are padded to eight: a count of 2 gives 4 flag bits and 12
    // padding bits. With none there is no padding.
    if (maxSubLayersMinus1 > 0)
        b.skip(2 * (8 - static_cast<int>(maxSubLayersMinus1)));
    for (std::uint32_t i = 0; i < maxSubLayersMinus1; ++i) {
        if (profilePresent[i])
            b.skip(88);
        if (levelPresent[i])
            b.bits(8);
    }
}

// Steps over the scaling lists of the four transform sizes; the largest size has only matrices 0
// and 3, hence the step of 3.
void skipHevcScalingListData(BitReader &b)
{
    for (int sizeId = 0; sizeId < 4; ++sizeId) {
        for (int matrixId = 0; matrixId < 6 && b.ok(); matrixId += sizeId == 3 ? 3 : 1) {
            if (!b.bits(1)) { // scaling_list_pred_mode_flag
                b.ue();       // scaling_list_pred_matrix_id_delta
                continue;
            }
            // 16 for the smallest size, 64 for the next; the two larger ones would give 256 and
            // 1024 but send 64 and a separate DC value.
            const int coefficients = std::min(64, 1 << (4 + (sizeId << 1)));
            if (sizeId > 1)
                b.se(); // scaling_list_dc_coef_minus8
            for (int i = 0; i < coefficients && b.ok(); ++i)
                b.se();
        }
    }
}

// seq_parameter_set_rbsp() of HEVC (after the NAL unit header) up to the start of the VUI.
SequenceParameters readHevcSps(const QByteArray &rbsp)
{
    SequenceParameters out;
    BitReader b(rbsp);
    b.bits(4); // sps_video_parameter_set_id
    const std::uint32_t maxSubLayersMinus1 = b.bits(3);
    if (maxSubLayersMinus1 > 6)
        return out;
    b.bits(1); // sps_temporal_id_nesting_flag
    skipProfileTierLevel(b, maxSubLayersMinus1);
    b.ue(); // sps_seq_parameter_set_id
    if (b.ue() == 3) // chroma_format_idc
        b.bits(1);   // separate_colour_plane_flag
    b.ue();          // pic_width_in_luma_samples
    b.ue();          // pic_height_in_luma_samples
    if (b.bits(1)) { // conformance_window_flag
        for (int i = 0; i < 4; ++i)
            b.ue();
    }
    const std::uint32_t minus8 = b.ue();
    b.ue(); // bit_depth_chroma_minus8
    if (!b.ok() || minus8 > 8)
        return out;
    out.bitDepth = 8 + static_cast<int>(minus8);
    // Remembered because each long-term picture entry near the end is this many bits wide.
    const std::uint32_t pocLsbBits = b.ue() + 4;
    if (pocLsbBits > 16)
        return out;
    const bool orderingForEach = b.bits(1) != 0;
    // With the flag clear only one triple is sent, for the highest sub-layer, so the loop starts
    // at its end and runs once; with it set and maxSubLayersMinus1 = 2, it runs three times.
    for (std::uint32_t i = orderingForEach ? 0 : maxSubLayersMinus1; i <= maxSubLayersMinus1; ++i) {
        b.ue();
        b.ue();
        b.ue();
    }
    for (int i = 0; i < 6; ++i)
        b.ue(); // coding and transform block sizes, transform hierarchy depths
    if (b.bits(1) && b.bits(1)) // scaling_list_enabled_flag, sps_scaling_list_data_present_flag
        skipHevcScalingListData(b);
    b.bits(1);       // amp_enabled_flag
    b.bits(1);       // sample_adaptive_offset_enabled_flag
    if (b.bits(1)) { // pcm_enabled_flag
        b.bits(8);
        b.ue();
        b.ue();
        b.bits(1);
    }
    const std::uint32_t shortTermSets = b.ue();
    if (!b.ok() || shortTermSets > 64)
        return out;
    // Pictures in each set so far. A predicted set sends one entry per picture of the set before
    // it plus one, so after a set of 3 come 4 entries; without this count its length would be
    // unknown.
    std::uint32_t deltaPocs[64] = {};
    for (std::uint32_t i = 0; i < shortTermSets && b.ok(); ++i) {
        if (i != 0 && b.bits(1)) { // inter_ref_pic_set_prediction_flag
            b.bits(1);             // delta_rps_sign
            b.ue();                // abs_delta_rps_minus1
            std::uint32_t count = 0;
            for (std::uint32_t j = 0; j <= deltaPocs[i - 1] && b.ok(); ++j) {
                const bool used = b.bits(1) != 0;
                // use_delta_flag is sent only after a 0; an entry is left out of the count when
                // both are 0.
                if (used || b.bits(1)) // used_by_curr_pic_flag, use_delta_flag
                    ++count;
            }
            deltaPocs[i] = count;
        } else {
            const std::uint32_t negative = b.ue();
            const std::uint32_t positive = b.ue();
            if (negative > 16 || positive > 16)
                return out;
            for (std::uint32_t j = 0; j < negative + positive && b.ok(); ++j) {
                b.ue();
                b.bits(1);
            }
            deltaPocs[i] = negative + positive;
        }
        if (deltaPocs[i] > 32)
            return out;
    }
    if (b.bits(1)) { // long_term_ref_pics_present_flag
        const std::uint32_t longTerm = b.ue();
        if (longTerm > 32)
            return out;
        for (std::uint32_t i = 0; i < longTerm && b.ok(); ++i) {
            b.bits(static_cast<int>(pocLsbBits));
            b.bits(1);
        }
    }
    b.bits(1); // sps_temporal_mvp_enabled_flag
    b.bits(1); // strong_intra_smoothing_enabled_flag
    if (b.bits(1) && b.ok()) // vui_parameters_present_flag
        readVui(b, out);
    return out;
}

// The arrays of an hvcC record: each NAL unit's type and its payload after the two-byte header,
// unescaped, while `visit` says go on.
template <class Visit>
void forEachParameterSet(const QByteArray &hvcC, Visit &&visit)
{
    ByteReader r(hvcC.constData(), hvcC.size());
    // An empty record reads as 0 and ends here too; 1 is the record version.
    if (r.u8() != 1)
        return;
    r.skip(21);
    const std::uint32_t arrays = r.u8();
    for (std::uint32_t a = 0; r.ok() && a < arrays; ++a) {
        const std::uint32_t nalType = r.u8() & 0x3F;
        const std::uint32_t count = r.u16();
        for (std::uint32_t n = 0; r.ok() && n < count; ++n) {
            const qsizetype length = r.u16();
            if (!r.ok() || length > r.remaining())
                return;
            // Units of two bytes or fewer are all header and are passed over.
            if (length > 2 && !visit(nalType, unescapeRbsp(r.current() + 2, length - 2)))
                return;
            r.skip(length);
        }
    }
}

constexpr std::uint32_t nalHevcSps = 33;

} // namespace

SequenceParameters avcSequenceParameters(const QByteArray &avcC)
{
    ByteReader r(avcC.constData(), avcC.size());
    if (r.u8() != 1)
        return {};
    r.skip(4); // profile, compatibility, level, length size
    const std::uint32_t spsCount = r.u8() & 0x1F;
    if (!r.ok() || spsCount == 0)
        return {};
    // Only the first set is read; 2 bytes are the least that hold its one-byte header and some
    // payload.
    const qsizetype length = r.u16();
    if (!r.ok() || length < 2 || length > r.remaining())
        return {};
    if ((static_cast<std::uint8_t>(*r.current()) & 0x1F) != 7)
        return {};
    return readAvcSps(unescapeRbsp(r.current() + 1, length - 1));
}

SequenceParameters hevcSequenceParameters(const QByteArray &hvcC)
{
    SequenceParameters out;
    forEachParameterSet(hvcC, [&](std::uint32_t type, const QByteArray &rbsp) {
        if (type != nalHevcSps)
            return true;
        // Returning false below stops the walk, so later sets can't replace the first.
        out = readHevcSps(rbsp);
        return false;
    });
    return out;
}

std::optional<int> avcLumaBitDepth(const QByteArray &avcC)
{
    return avcSequenceParameters(avcC).bitDepth;
}

// Gives nothing for a short record or another marker and version byte. twelve_bit counts only when
// high_bitdepth is set: 0x40 gives 10, 0x60 gives 12, 0x20 alone gives 8.
std::optional<int> av1BitDepth(const QByteArray &av1C)
{
    // marker and version; seq_profile and level; tier, high_bitdepth, twelve_bit, …
    if (av1C.size() < 4 || static_cast<std::uint8_t>(av1C[0]) != 0x81)
        return std::nullopt;
    const auto flags = static_cast<std::uint8_t>(av1C[2]);
    if (!(flags & 0x40))
        return 8;
    return (flags & 0x20) ? 12 : 10;
}

// Reads the record's own byte 17 without parsing a parameter set; low bits of 2 mean 10-bit. 23
// bytes is the fixed part, up to and including the array count.
std::optional<int> hevcLumaBitDepth(const QByteArray &hvcC)
{
    if (hvcC.size() < 23 || hvcC[0] != 1)
        return std::nullopt;
    return 8 + (static_cast<std::uint8_t>(hvcC[17]) & 0x07);
}

// Visits every NAL unit, as the two kinds of message may lie in different ones. doviConfig is left
// empty.
HdrMetadata hevcConfigurationSei(const QByteArray &hvcC)
{
    HdrMetadata out;
    forEachParameterSet(hvcC, [&](std::uint32_t type, const QByteArray &rbsp) {
        if (type == static_cast<std::uint32_t>(nalPrefixSei))
            readSeiMessages(rbsp, out);
        return true;
    });
    return out;
}

} // namespace kbl::media
