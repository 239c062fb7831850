#pragma once

// Readers of the decoder configuration records in sample descriptions (avcC, hvcC). Every read
// is bounds-checked: a short or malformed record gives "unknown", never a read past its end.

#include "Media/MediaFile.h"

#include <QByteArray>
#include <optional>

namespace kbl::media {

// Luma bit depth declared by the first sequence parameter set of an avcC record.
std::optional<int> avcLumaBitDepth(const QByteArray &avcC);

// Luma bit depth of an hvcC record (bitDepthLumaMinus8 + 8).
std::optional<int> hevcLumaBitDepth(const QByteArray &hvcC);

// Mastering display and content light level SEI messages stored in an hvcC record's arrays.
HdrMetadata hevcConfigurationSei(const QByteArray &hvcC);

// The NAL unit payload with emulation-prevention bytes (00 00 03) removed.
QByteArray unescapeRbsp(const char *data, qsizetype size);

} // namespace kbl::media
