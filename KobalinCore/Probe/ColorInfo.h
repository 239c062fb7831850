#pragma once

// The colour tags of a picture format description, what they say about 10-bit and HDR, and the
// colour properties the HEVC writer is given.

#include "Media/MediaFile.h"

#include <QLatin1String>
#include <QMap>
#include <QString>
#include <optional>

namespace kbl {

// Tag values as format descriptions carry them; compared by string equality.
namespace ColorTag {
inline constexpr QLatin1String primariesITU_R_709_2{"ITU_R_709_2"};
inline constexpr QLatin1String primariesEBU_3213{"EBU_3213"};
inline constexpr QLatin1String primariesSMPTE_C{"SMPTE_C"};
inline constexpr QLatin1String primariesITU_R_2020{"ITU_R_2020"};
inline constexpr QLatin1String primariesDCI_P3{"DCI_P3"};
inline constexpr QLatin1String primariesP3_D65{"P3_D65"};

inline constexpr QLatin1String transferITU_R_709_2{"ITU_R_709_2"};
inline constexpr QLatin1String transferSMPTE_240M_1995{"SMPTE_240M_1995"};
inline constexpr QLatin1String transferLinear{"Linear"};
inline constexpr QLatin1String transferIEC_sRGB{"IEC_sRGB"};
inline constexpr QLatin1String transferSMPTE_ST_2084_PQ{"SMPTE_ST_2084_PQ"};
inline constexpr QLatin1String transferSMPTE_ST_428_1{"SMPTE_ST_428_1"};
inline constexpr QLatin1String transferITU_R_2100_HLG{"ITU_R_2100_HLG"};

inline constexpr QLatin1String matrixITU_R_709_2{"ITU_R_709_2"};
inline constexpr QLatin1String matrixITU_R_601_4{"ITU_R_601_4"};
inline constexpr QLatin1String matrixSMPTE_240M_1995{"SMPTE_240M_1995"};
inline constexpr QLatin1String matrixITU_R_2020{"ITU_R_2020"};

// FFmpeg's code points to tags; none for unspecified or unknown values.
std::optional<QString> primaries(AVColorPrimaries value);
std::optional<QString> transfer(AVColorTransferCharacteristic value);
std::optional<QString> matrix(AVColorSpace value);

// Tags back to code points for an encoder; UNSPECIFIED for a tag not listed above.
AVColorPrimaries avPrimaries(QStringView tag);
AVColorTransferCharacteristic avTransfer(QStringView tag);
AVColorSpace avMatrix(QStringView tag);
} // namespace ColorTag

// Keys of the writer's colour properties.
namespace WriterColorKey {
inline constexpr QLatin1String primaries{"ColorPrimaries"};
inline constexpr QLatin1String transferFunction{"TransferFunction"};
inline constexpr QLatin1String yCbCrMatrix{"YCbCrMatrix"};
} // namespace WriterColorKey

struct ColorInfo {
    std::optional<QString> primaries;
    std::optional<QString> transfer;
    std::optional<QString> matrix;
    int bitsPerComponent = 8;
    bool hevcMain10 = false;

    ColorInfo() = default;
    explicit ColorInfo(const media::VideoFormatDescription &formatDescription);

    bool isHDRTransfer() const;
    // Primaries, transfer function and matrix for the writer; none when the description carries
    // neither primaries nor transfer.
    std::optional<QMap<QString, QString>> writerColorProperties() const;

    bool operator==(const ColorInfo &) const = default;
};

} // namespace kbl
