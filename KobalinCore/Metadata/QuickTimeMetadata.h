#pragma once

// Movie-level metadata items of a QuickTime / ISO base media file, read and written on the box walker:
// moov/meta with handler 'mdta' (keys + ilst), moov/udta ©xxx text and moov/udta/meta with handler 'mdir'.

#include "Json/Expected.h"
#include "Metadata/MovieAtoms.h"

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <optional>
#include <vector>

class QIODevice;

namespace kbl {

// One metadata value with where it belongs. Identifier, common key and string value derive from these.
struct MetadataItem {
    QString keySpace;   // MetadataKeySpace
    QByteArray key;     // mdta: the key name as stored (UTF-8); udta, itsk: the four type bytes
    std::optional<QByteArray> value;           // as stored; absent when the item has none that reads
    std::optional<quint32> dataType;           // QuickTime well-known type of `value` (MetadataDataType)
    std::optional<QString> extendedLanguageTag; // BCP 47: "fr", "en-GB", "und"
    std::optional<QString> locale;             // "fr_FR", "fr"

    bool operator==(const MetadataItem &) const = default;
};

namespace MetadataKeySpace {
inline constexpr QLatin1String quickTimeMetadata{"mdta"};
inline constexpr QLatin1String quickTimeUserData{"udta"};
inline constexpr QLatin1String iTunes{"itsk"};
} // namespace MetadataKeySpace

// "<key space>/<key>", bytes outside printable ASCII and '%' written as %XX.
namespace MetadataIdentifier {
inline constexpr QLatin1String quickTimeMetadataCreationDate{"mdta/com.apple.quicktime.creationdate"};
inline constexpr QLatin1String quickTimeMetadataLocationISO6709{"mdta/com.apple.quicktime.location.ISO6709"};
inline constexpr QLatin1String quickTimeMetadataSoftware{"mdta/com.apple.quicktime.software"};
inline constexpr QLatin1String quickTimeUserDataCreationDate{"udta/%A9day"};
inline constexpr QLatin1String quickTimeUserDataLocationISO6709{"udta/%A9xyz"};
inline constexpr QLatin1String iTunesMetadataReleaseDate{"itsk/%A9day"};
// Identifiers of the format-independent view; items read from a file never carry them.
inline constexpr QLatin1String commonCreationDate{"common/creationDate"};
inline constexpr QLatin1String commonLocation{"common/location"};
} // namespace MetadataIdentifier

namespace MetadataCommonKey {
inline constexpr QLatin1String creationDate{"creationDate"};
inline constexpr QLatin1String location{"location"};
} // namespace MetadataCommonKey

// Well-known types of the QuickTime 'data' atom.
namespace MetadataDataType {
inline constexpr quint32 binary = 0;
inline constexpr quint32 utf8 = 1;
inline constexpr quint32 utf16 = 2;
} // namespace MetadataDataType

class QuickTimeMetadata {
public:
    QuickTimeMetadata() = delete;

    // Limits that keep a hostile file from filling memory; what lies beyond them is left out.
    static constexpr quint64 maxValueBytes = quint64{16} << 20;
    static constexpr quint64 maxTotalBytes = quint64{64} << 20;
    static constexpr std::size_t maxItems = 4096;

    static std::optional<QString> identifier(const MetadataItem &item);
    static std::optional<QString> commonKey(const MetadataItem &item);
    static std::optional<QString> stringValue(const MetadataItem &item);
    static QString dataTypeName(quint32 dataType);

    // The movie's items in the order the boxes hold them. Fails only when the file cannot be read.
    static Expected<std::vector<MetadataItem>, AtomFileError> read(QIODevice &file, quint64 fileSize);
    static Expected<std::vector<MetadataItem>, AtomFileError> read(const QString &path);

    // A QuickTime 'meta' box (hdlr mdta, keys, ilst) holding the mdta items that have a value;
    // empty when there are none.
    static Expected<QByteArray, AtomFileError> metaBox(const std::vector<MetadataItem> &items);

    // Appends metaBox(items) as the last child of moov and grows moov's size. moov must be the last
    // top-level box and end at the end of the file, so no sample offset moves; otherwise nothing is
    // written. An older mdta 'meta' in moov becomes 'free'. Without items the file is left alone.
    static std::optional<AtomFileError> append(const QString &path, const std::vector<MetadataItem> &items);
    static std::optional<AtomFileError> append(QIODevice &file, quint64 fileSize,
                                               const std::vector<MetadataItem> &items);

    // The 'data' atom's locale field: country (ISO 3166) in the high half, language (packed
    // ISO 639-2/T) in the low half, 0 = any. Items tagged "und" without a country get 0.
    static quint32 localeIndicator(const MetadataItem &item);
    static void setLocale(MetadataItem &item, quint32 indicator);
};

} // namespace kbl
