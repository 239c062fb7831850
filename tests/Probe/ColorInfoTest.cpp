/*
 * Checks how a video format description becomes bit depth, a Main 10 flag and colour tags, and
 * what is then derived from those tags. The description tests start from one fixed description,
 * change a few fields through a callback and build a ColorInfo from it. The tag tests skip that
 * step: they fill the three tags directly, or walk through the FFmpeg code points and map them to
 * tags and back. Most expectations sit in tables whose names or streamed values identify the
 * failing case.
 */
#include "Probe/ColorInfo.h"

#include <functional>
#include <gtest/gtest.h>

using namespace kbl;

namespace {

// The callback runs last, so it can override the base values as well as fill the fields left unset
// here.
media::VideoFormatDescription description(const std::function<void(media::VideoFormatDescription &)> &change)
{
    media::VideoFormatDescription d;
    d.mediaSubtype = 0x68766331;
    d.width = 1920;
    d.height = 1080;
    change(d);
    return d;
}

// An hvcC record of `size` bytes with the given profile byte and bitDepthLumaMinus8 byte.
QByteArray hvcC(qsizetype size, char profile, char lumaMinus8 = 0)
{
    // Each byte is written only if the record is long enough to hold it, so the cases can ask for
    // records cut off at an exact length.
    QByteArray record(size, '\0');
    if (size > 0)
        record[0] = 1;
    if (size > 1)
        record[1] = profile;
    // The depth takes the low three bits and the upper five are set, so 2 is stored as 0xFA. This
    // works for values from 0 to 7 only.
    if (size > 17)
        record[17] = static_cast<char>(0xF8 | lumaMinus8);
    return record;
}

TEST(ColorInfoFromDescription, BitsAndMain10)
{
    // Depth raises the result to 10 bits only above 24 and only where the bits per component are
    // missing or 8; a declared 10 or 12 stays. The Main 10 flag is separate and leaves the bits at
    // 8. It needs 3 bytes for the profile, where 0x62 & 0x1F = 2 counts as Main 10. The luma depth
    // counts from 19 bytes on: the 18-byte record already holds it in byte 17, yet must not be
    // judged by it.
    const struct {
        const char *name;
        std::optional<int> bitsPerComponent;
        std::optional<int> depth;
        std::optional<QByteArray> hvcC;
        int bits;
        bool main10;
    } cases[] = {
        {"nothing declared", std::nullopt, std::nullopt, std::nullopt, 8, false},
        {"Depth 24 leaves 8 bits", std::nullopt, 24, std::nullopt, 8, false},
        {"Depth 32 without bits per component gives 10", std::nullopt, 32, std::nullopt, 10, false},
        {"8 bits per component with Depth 25", 8, 25, std::nullopt, 10, false},
        {"10 bits per component never changed by Depth", 10, 32, std::nullopt, 10, false},
        {"12 bits per component kept", 12, 24, std::nullopt, 12, false},
        {"hvcC of 2 bytes", std::nullopt, std::nullopt, hvcC(2, 2), 8, false},
        {"hvcC of 3 bytes, Main 10 profile", std::nullopt, std::nullopt, hvcC(3, 2), 8, true},
        {"profile byte keeps only its low five bits", std::nullopt, std::nullopt, hvcC(3, '\x62'), 8, true},
        {"hvcC of 18 bytes judged by the profile alone", std::nullopt, std::nullopt, hvcC(18, 1, 2), 8, false},
        {"hvcC of 19 bytes with luma depth above 8", std::nullopt, std::nullopt, hvcC(19, 1, 2), 8, true},
        {"hvcC of 23 bytes, Main profile, 8-bit luma", std::nullopt, std::nullopt, hvcC(23, 1, 0), 8, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ColorInfo info(description([&](auto &d) {
            d.bitsPerComponent = c.bitsPerComponent;
            d.depth = c.depth;
            d.hvcC = c.hvcC;
        }));
        EXPECT_EQ(info.bitsPerComponent, c.bits);
        EXPECT_EQ(info.hevcMain10, c.main10);
    }
}

TEST(ColorInfoFromDescription, TagsFromCodePoints)
{
    // Without colour code points the result equals a default ColorInfo, so no tag is made up.
    const ColorInfo none(description([](auto &) {}));
    EXPECT_EQ(none, ColorInfo());

    const ColorInfo hlg(description([](auto &d) {
        d.colour = {AVCOL_PRI_BT2020, AVCOL_TRC_ARIB_STD_B67, AVCOL_SPC_BT2020_NCL, AVCOL_RANGE_MPEG};
    }));
    EXPECT_EQ(hlg.primaries, QString(ColorTag::primariesITU_R_2020));
    EXPECT_EQ(hlg.transfer, QString(ColorTag::transferITU_R_2100_HLG));
    EXPECT_EQ(hlg.matrix, QString(ColorTag::matrixITU_R_2020));

    // Several code points share a tag: the BT.709, SMPTE 170M and BT.2020 10-bit transfers all
    // give ITU_R_709_2. Reserved values and those without a tag give nullopt rather than a nearby
    // tag.
    const struct {
        AVColorPrimaries primaries;
        AVColorTransferCharacteristic transfer;
        AVColorSpace matrix;
        std::optional<QString> p, t, m;
    } cases[] = {
        {AVCOL_PRI_BT709, AVCOL_TRC_BT709, AVCOL_SPC_BT709, "ITU_R_709_2", "ITU_R_709_2", "ITU_R_709_2"},
        {AVCOL_PRI_SMPTE432, AVCOL_TRC_SMPTE2084, AVCOL_SPC_BT2020_NCL, "P3_D65", "SMPTE_ST_2084_PQ", "ITU_R_2020"},
        {AVCOL_PRI_SMPTE431, AVCOL_TRC_SMPTE170M, AVCOL_SPC_SMPTE170M, "DCI_P3", "ITU_R_709_2", "ITU_R_601_4"},
        {AVCOL_PRI_BT470BG, AVCOL_TRC_BT2020_10, AVCOL_SPC_BT470BG, "EBU_3213", "ITU_R_709_2", "ITU_R_601_4"},
        {AVCOL_PRI_RESERVED, AVCOL_TRC_RESERVED, AVCOL_SPC_RESERVED, std::nullopt, std::nullopt, std::nullopt},
        {AVCOL_PRI_BT470M, AVCOL_TRC_GAMMA22, AVCOL_SPC_RGB, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        const ColorInfo info(description([&](auto &d) { d.colour = {c.primaries, c.transfer, c.matrix}; }));
        EXPECT_EQ(info.primaries, c.p) << c.primaries;
        EXPECT_EQ(info.transfer, c.t) << c.transfer;
        EXPECT_EQ(info.matrix, c.m) << c.matrix;
    }
}

// Compares tags and not code points, because the mapping is many to one. SMPTE 170M as a transfer
// becomes ITU_R_709_2, and the way back may pick any code point that has this tag.
TEST(ColorInfoTags, EveryTagMapsBackToACodePointWithTheSameTag)
{
    // Runs over the whole range including reserved values; those without a tag are skipped.
    for (int v = 0; v < AVCOL_PRI_NB; ++v) {
        const auto value = static_cast<AVColorPrimaries>(v);
        if (const auto tag = ColorTag::primaries(value)) {
            EXPECT_EQ(ColorTag::primaries(ColorTag::avPrimaries(*tag)), tag) << v;
        }
    }
    for (int v = 0; v < AVCOL_TRC_NB; ++v) {
        const auto value = static_cast<AVColorTransferCharacteristic>(v);
        if (const auto tag = ColorTag::transfer(value)) {
            EXPECT_EQ(ColorTag::transfer(ColorTag::avTransfer(*tag)), tag) << v;
        }
    }
    for (int v = 0; v < AVCOL_SPC_NB; ++v) {
        const auto value = static_cast<AVColorSpace>(v);
        if (const auto tag = ColorTag::matrix(value)) {
            EXPECT_EQ(ColorTag::matrix(ColorTag::avMatrix(*tag)), tag) << v;
        }
    }
    EXPECT_EQ(ColorTag::avTransfer(u"unknown"), AVCOL_TRC_UNSPECIFIED);
}

// Sets only the three tags and leaves the other fields at their defaults; {} stands for a missing
// tag.
ColorInfo tags(std::optional<QString> primaries, std::optional<QString> transfer, std::optional<QString> matrix)
{
    ColorInfo info;
    info.primaries = std::move(primaries);
    info.transfer = std::move(transfer);
    info.matrix = std::move(matrix);
    return info;
}

TEST(ColorInfoTags, HDRTransfer)
{
    EXPECT_TRUE(tags({}, QString(ColorTag::transferITU_R_2100_HLG), {}).isHDRTransfer());
    EXPECT_TRUE(tags({}, QString(ColorTag::transferSMPTE_ST_2084_PQ), {}).isHDRTransfer());
    EXPECT_FALSE(tags({}, QString(ColorTag::transferITU_R_709_2), {}).isHDRTransfer());
    // Wide-gamut primaries and matrix don't make a clip HDR; only the transfer decides.
    EXPECT_FALSE(tags(QString(ColorTag::primariesITU_R_2020), {}, QString(ColorTag::matrixITU_R_2020)).isHDRTransfer());
}

TEST(ColorInfoTags, WriterColorProperties)
{
    using Map = QMap<QString, QString>;
    auto props = [](const char *p, const char *t, const char *m) {
        return Map{{QString(WriterColorKey::primaries), QString::fromLatin1(p)},
                   {QString(WriterColorKey::transferFunction), QString::fromLatin1(t)},
                   {QString(WriterColorKey::yCbCrMatrix), QString::fromLatin1(m)}};
    };
    const QString r709 = ColorTag::primariesITU_R_709_2, r2020 = ColorTag::primariesITU_R_2020;
    const QString pq = ColorTag::transferSMPTE_ST_2084_PQ, hlg = ColorTag::transferITU_R_2100_HLG;
    const QString m2020 = ColorTag::matrixITU_R_2020, m601 = ColorTag::matrixITU_R_601_4;
    const QString p3 = ColorTag::primariesP3_D65;
    // The result holds all three keys or is nullopt, and a matrix alone isn't enough for one.
    // Missing tags are filled in: the transfer becomes 709, while a 2020 matrix brings 2020
    // primaries and the other way round. PQ alone therefore gets 709 for both others. A tag that
    // is present stays, as the 601 matrix beside P3 shows.
    const struct {
        const char *name;
        ColorInfo info;
        std::optional<Map> expected;
    } cases[] = {
        {"nothing", tags({}, {}, {}), std::nullopt},
        {"only a matrix", tags({}, {}, m2020), std::nullopt},
        {"only PQ", tags({}, pq, {}), props("ITU_R_709_2", "SMPTE_ST_2084_PQ", "ITU_R_709_2")},
        {"2020 matrix and HLG", tags({}, hlg, m2020), props("ITU_R_2020", "ITU_R_2100_HLG", "ITU_R_2020")},
        {"2020 primaries only", tags(r2020, {}, {}), props("ITU_R_2020", "ITU_R_709_2", "ITU_R_2020")},
        {"P3 primaries keep a 601 matrix", tags(p3, {}, m601), props("P3_D65", "ITU_R_709_2", "ITU_R_601_4")},
        {"709 primaries only", tags(r709, {}, {}), props("ITU_R_709_2", "ITU_R_709_2", "ITU_R_709_2")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.info.writerColorProperties(), c.expected) << c.name;
}

} // namespace
