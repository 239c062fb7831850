#pragma once

// What a converted video keeps of its source's metadata: the items for the new file, with a creation
// date and an ISO 6709 location added when the copied ones lack them, and the source's best creation
// date for the new file's movie header. Nothing here fails its caller.

#include "Json/Expected.h"
#include "Metadata/QuickTimeMetadata.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QStringList>
#include <optional>
#include <vector>

namespace kbl {

class MetadataCopier {
public:
    MetadataCopier() = delete;

    // The loaded view of one source item.
    struct Loaded {
        std::optional<QString> identifier;
        std::optional<QString> keySpace;
        std::optional<QString> commonKey;
        std::optional<QByteArray> value;
        std::optional<QString> stringValue;
        std::optional<quint32> dataType;
        std::optional<QString> extendedLanguageTag;
        std::optional<QString> locale;

        bool operator==(const Loaded &) const = default;
    };

    // One Loaded per item, in the same order.
    static std::vector<Loaded> load(const std::vector<MetadataItem> &items);

    // The items the new file is written with: the source's QuickTime metadata items (no software or
    // "…encoder" item, no repeated identifier, no item without a value), then a creation date and a
    // location when those were not copied. The container type does not change the list.
    static std::vector<MetadataItem> writerMetadata(const std::vector<MetadataItem> &items,
                                                    const QString &fileType = {});

    static std::optional<QString> firstString(const std::vector<Loaded> &loaded, const QStringList &keys,
                                              const QStringList &identifiers);
    static std::optional<QString> locationString(const std::vector<Loaded> &loaded);
    static bool isISO6709(const QString &text);
    static std::optional<QDateTime> parseDate(const QString &text);

    // The source's best creation date: the asset's own creation-date item, the metadata's QuickTime
    // creation date, the movie header's creation time, then the earlier of the file's birth and
    // modification times. `assetPath` is the source file; `url` is optional as the caller may not
    // know the file.
    static std::optional<QDateTime> creationDateBlocking(const QString &assetPath,
                                                         const std::vector<MetadataItem> &metadata,
                                                         const std::optional<QString> &url);
    static QCoro::Task<std::optional<QDateTime>> creationDate(QString assetPath, std::vector<MetadataItem> metadata,
                                                              std::optional<QString> url);

    // The source's items (QuickTimeMetadata::read) on a worker thread.
    static Expected<std::vector<MetadataItem>, AtomFileError> readItemsBlocking(const QString &path);
    static QCoro::Task<Expected<std::vector<MetadataItem>, AtomFileError>> readItems(QString path);

    // Writes the items into a finished file (QuickTimeMetadata::append), on a worker thread.
    static std::optional<AtomFileError> writeItemsBlocking(const QString &path, const std::vector<MetadataItem> &items);
    static QCoro::Task<std::optional<AtomFileError>> writeItems(QString path, std::vector<MetadataItem> items);

    // For `kbl-probe --metadata`: {"items": what would be written, "sourceItems": what was read,
    // "creationDate": "…Z" when found, "error": text when the file could not be read}.
    // Each item: identifier, keySpace, key, type, typeCode, value (text) or valueBase64,
    // extendedLanguageTag, locale; absent fields are left out.
    static QJsonObject probeReport(const QString &path);
    static QJsonObject toJson(const MetadataItem &item);
};

} // namespace kbl
