#pragma once

// Readers of the decoder configuration records in sample descriptions (avcC, hvcC). Every read
// is bounds-checked: a short or malformed record gives "unknown", never a read past its end.

#include "Media/MediaFile.h"

#include <QByteArray>
#include <optional>

namespace kbl::media {

// What the first sequence parameter set of a record says about its pictures; each field only
// when the set was read that far.
struct SequenceParameters {
    std::optional<int> bitDepth;           // luma
    std::optional<AVRational> pixelAspect; // the VUI's sample aspect ratio
    ColourTags colour;                     // the VUI's colour description; UNSPECIFIED when absent
};

SequenceParameters avcSequenceParameters(const QByteArray &avcC);
SequenceParameters hevcSequenceParameters(const QByteArray &hvcC);

// Luma bit depth declared by the first sequence parameter set of an avcC record.
std::optional<int> avcLumaBitDepth(const QByteArray &avcC);

// Luma bit depth of an hvcC record (bitDepthLumaMinus8 + 8).
std::optional<int> hevcLumaBitDepth(const QByteArray &hvcC);

// The high_bitdepth and twelve_bit flags of an av1C record: 8, 10 or 12.
std::optional<int> av1BitDepth(const QByteArray &av1C);

// Mastering display and content light level SEI messages stored in an hvcC record's arrays.
HdrMetadata hevcConfigurationSei(const QByteArray &hvcC);

// The NAL unit payload with emulation-prevention bytes (00 00 03) removed.
QByteArray unescapeRbsp(const char *data, qsizetype size);

} // namespace kbl::media
