#include "Media/ParameterSets.h"

#include <algorithm>
#include <cstdint>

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
    explicit BitReader(const QByteArray &bytes) : m_bytes(bytes) {}

    bool ok() const { return m_ok; }

    std::uint32_t bits(int n)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < n; ++i)
            value = (value << 1) | bit();
        return value;
    }

    std::uint32_t ue()
    {
        int zeros = 0;
        while (m_ok && bit() == 0) {
            if (++zeros > 31) {
                m_ok = false;
                return 0;
            }
        }
        if (!m_ok)
            return 0;
        return ((1u << zeros) - 1) + bits(zeros);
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

void readSeiMessages(const QByteArray &rbsp, HdrMetadata &out)
{
    ByteReader r(rbsp.constData(), rbsp.size());
    // A payload needs at least its type and size bytes; the last byte is the trailing bits.
    while (r.remaining() > 2) {
        int type = 0;
        std::uint32_t byte = 0;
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
        if (zeros >= 2 && c == 3) {
            zeros = 0;
            continue;
        }
        zeros = c == 0 ? zeros + 1 : 0;
        out.append(c);
    }
    return out;
}

std::optional<int> avcLumaBitDepth(const QByteArray &avcC)
{
    ByteReader r(avcC.constData(), avcC.size());
    if (r.u8() != 1)
        return std::nullopt;
    r.skip(4); // profile, compatibility, level, length size
    const std::uint32_t spsCount = r.u8() & 0x1F;
    if (!r.ok() || spsCount == 0)
        return std::nullopt;
    const qsizetype length = r.u16();
    if (!r.ok() || length < 2 || length > r.remaining())
        return std::nullopt;
    if ((static_cast<std::uint8_t>(*r.current()) & 0x1F) != 7)
        return std::nullopt;
    const QByteArray rbsp = unescapeRbsp(r.current() + 1, length - 1);
    BitReader b(rbsp);
    const std::uint32_t profileIdc = b.bits(8);
    b.bits(16); // constraint flags, level
    b.ue();     // seq_parameter_set_id
    int depth = 8;
    if (hasChromaFormatFields(profileIdc)) {
        if (b.ue() == 3)
            b.bits(1); // separate_colour_plane_flag
        const std::uint32_t minus8 = b.ue();
        if (minus8 > 6)
            return std::nullopt;
        depth = 8 + static_cast<int>(minus8);
    }
    if (!b.ok())
        return std::nullopt;
    return depth;
}

std::optional<int> hevcLumaBitDepth(const QByteArray &hvcC)
{
    if (hvcC.size() < 23 || hvcC[0] != 1)
        return std::nullopt;
    return 8 + (static_cast<std::uint8_t>(hvcC[17]) & 0x07);
}

HdrMetadata hevcConfigurationSei(const QByteArray &hvcC)
{
    HdrMetadata out;
    ByteReader r(hvcC.constData(), hvcC.size());
    if (r.u8() != 1)
        return out;
    r.skip(21);
    const std::uint32_t arrays = r.u8();
    for (std::uint32_t a = 0; r.ok() && a < arrays; ++a) {
        const std::uint32_t nalType = r.u8() & 0x3F;
        const std::uint32_t count = r.u16();
        for (std::uint32_t n = 0; r.ok() && n < count; ++n) {
            const qsizetype length = r.u16();
            if (!r.ok() || length > r.remaining())
                return out;
            if (nalType == nalPrefixSei && length > 2)
                readSeiMessages(unescapeRbsp(r.current() + 2, length - 2), out);
            r.skip(length);
        }
    }
    return out;
}

} // namespace kbl::media
