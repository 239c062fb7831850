/*
 * Translates between FFmpeg's colour enums and string tags, and gathers a track's colour tags, bit
 * depth and Main 10 flag into a ColorInfo. The constructor maps the description through the
 * enum-to-tag functions; the HDR test and the writer properties then work on the tags alone. An
 * unmapped value becomes none in one direction and UNSPECIFIED in the other.
 */
#include "Probe/ColorInfo.h"

namespace kbl {

namespace ColorTag {

std::optional<QString> primaries(AVColorPrimaries value)
{
    switch (value) {
    case AVCOL_PRI_BT709: return QString(primariesITU_R_709_2);
    case AVCOL_PRI_BT470BG: return QString(primariesEBU_3213);
    // Two enums share this tag, so a round trip isn't exact: SMPTE240M comes back from avPrimaries
    // as SMPTE170M.
    case AVCOL_PRI_SMPTE170M:
    case AVCOL_PRI_SMPTE240M: return QString(primariesSMPTE_C);
    case AVCOL_PRI_BT2020: return QString(primariesITU_R_2020);
    case AVCOL_PRI_SMPTE431: return QString(primariesDCI_P3);
    case AVCOL_PRI_SMPTE432: return QString(primariesP3_D65);
    default: return std::nullopt;
    }
}

std::optional<QString> transfer(AVColorTransferCharacteristic value)
{
    switch (value) {
    // These four share one tag, and avTransfer turns it back into BT709 whichever of them it came
    // from.
    case AVCOL_TRC_BT709:
    case AVCOL_TRC_SMPTE170M:
    case AVCOL_TRC_BT2020_10:
    case AVCOL_TRC_BT2020_12: return QString(transferITU_R_709_2);
    case AVCOL_TRC_SMPTE240M: return QString(transferSMPTE_240M_1995);
    case AVCOL_TRC_LINEAR: return QString(transferLinear);
    case AVCOL_TRC_IEC61966_2_1: return QString(transferIEC_sRGB);
    case AVCOL_TRC_SMPTE2084: return QString(transferSMPTE_ST_2084_PQ);
    case AVCOL_TRC_SMPTE428: return QString(transferSMPTE_ST_428_1);
    case AVCOL_TRC_ARIB_STD_B67: return QString(transferITU_R_2100_HLG);
    default: return std::nullopt;
    }
}

std::optional<QString> matrix(AVColorSpace value)
{
    switch (value) {
    case AVCOL_SPC_BT709: return QString(matrixITU_R_709_2);
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M: return QString(matrixITU_R_601_4);
    case AVCOL_SPC_SMPTE240M: return QString(matrixSMPTE_240M_1995);
    // Only the non-constant-luminance form has a tag; BT2020_CL ends as none.
    case AVCOL_SPC_BT2020_NCL: return QString(matrixITU_R_2020);
    default: return std::nullopt;
    }
}

AVColorPrimaries avPrimaries(QStringView tag)
{
    if (tag == primariesITU_R_709_2) return AVCOL_PRI_BT709;
    if (tag == primariesEBU_3213) return AVCOL_PRI_BT470BG;
    if (tag == primariesSMPTE_C) return AVCOL_PRI_SMPTE170M;
    if (tag == primariesITU_R_2020) return AVCOL_PRI_BT2020;
    if (tag == primariesDCI_P3) return AVCOL_PRI_SMPTE431;
    if (tag == primariesP3_D65) return AVCOL_PRI_SMPTE432;
    return AVCOL_PRI_UNSPECIFIED;
}

AVColorTransferCharacteristic avTransfer(QStringView tag)
{
    if (tag == transferITU_R_709_2) return AVCOL_TRC_BT709;
    if (tag == transferSMPTE_240M_1995) return AVCOL_TRC_SMPTE240M;
    if (tag == transferLinear) return AVCOL_TRC_LINEAR;
    if (tag == transferIEC_sRGB) return AVCOL_TRC_IEC61966_2_1;
    if (tag == transferSMPTE_ST_2084_PQ) return AVCOL_TRC_SMPTE2084;
    if (tag == transferSMPTE_ST_428_1) return AVCOL_TRC_SMPTE428;
    if (tag == transferITU_R_2100_HLG) return AVCOL_TRC_ARIB_STD_B67;
    return AVCOL_TRC_UNSPECIFIED;
}

AVColorSpace avMatrix(QStringView tag)
{
    if (tag == matrixITU_R_709_2) return AVCOL_SPC_BT709;
    if (tag == matrixITU_R_601_4) return AVCOL_SPC_SMPTE170M;
    if (tag == matrixSMPTE_240M_1995) return AVCOL_SPC_SMPTE240M;
    if (tag == matrixITU_R_2020) return AVCOL_SPC_BT2020_NCL;
    return AVCOL_SPC_UNSPECIFIED;
}

} // namespace ColorTag

namespace {

constexpr int main10ProfileIdc = 2;

bool declaresMain10(const QByteArray &hvcC)
{
    if (hvcC.size() < 3)
        return false;
    // The low five bits of byte 1 hold the profile; the mask removes profile space and tier. 0x22
    // & 0x1F is 2, so high-tier Main 10 matches too.
    if ((static_cast<unsigned char>(hvcC[1]) & 0x1F) == main10ProfileIdc)
        return true;
    // Other profiles count when their luma depth exceeds 8 bits. Byte 17 stores that depth minus 8
    // in its low three bits: 0xFA & 0x07 is 2, meaning 10 bits. A record under 19 bytes gives
    // false.
    return hvcC.size() >= 19 && (static_cast<unsigned char>(hvcC[17]) & 0x07) != 0;
}

} // namespace

ColorInfo::ColorInfo(const media::VideoFormatDescription &description)
    : primaries(ColorTag::primaries(description.colour.primaries)),
      transfer(ColorTag::transfer(description.colour.transfer)),
      matrix(ColorTag::matrix(description.colour.matrix)),
      bitsPerComponent(description.bitsPerComponent.value_or(8)),
      hevcMain10(description.hvcC && declaresMain10(*description.hvcC))
{
    // The pixel depth corrects a component depth that is missing or at most 8: a depth of 30 gives
    // 10 bits, 24 changes nothing. A stated 10 or 12 stays.
    if (bitsPerComponent <= 8 && description.depth.value_or(0) >= 25)
        bitsPerComponent = 10;
}

bool ColorInfo::isHDRTransfer() const
{
    // A missing transfer equals neither tag, so an untagged video isn't HDR.
    return transfer == ColorTag::transferITU_R_2100_HLG || transfer == ColorTag::transferSMPTE_ST_2084_PQ;
}

std::optional<QMap<QString, QString>> ColorInfo::writerColorProperties() const
{
    // A matrix alone isn't enough to describe the colours, so it gives none as well.
    if (!primaries && !transfer)
        return std::nullopt;
    // Decides how gaps are filled: a BT.2020 matrix without primaries gets BT.2020 primaries, and
    // the reverse. Otherwise gaps become BT.709, as a missing transfer does in both cases.
    const bool wideGamut = primaries == ColorTag::primariesITU_R_2020 || matrix == ColorTag::matrixITU_R_2020;
    QMap<QString, QString> properties;
    properties.insert(WriterColorKey::primaries,
                      primaries.value_or(wideGamut ? ColorTag::primariesITU_R_2020 : ColorTag::primariesITU_R_709_2));
    properties.insert(WriterColorKey::transferFunction, transfer.value_or(ColorTag::transferITU_R_709_2));
    properties.insert(WriterColorKey::yCbCrMatrix,
                      matrix.value_or(wideGamut ? ColorTag::matrixITU_R_2020 : ColorTag::matrixITU_R_709_2));
    return properties;
}

} // namespace kbl
