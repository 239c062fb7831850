#pragma once

// Values of the photo store: assets, their resources, albums, the application's access and the
// store's errors. Plain snapshots; reading one never touches the store again.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kbl::photos {

// The application's read-write access, as the store keeps it. Raw values are stored.
enum class AuthorizationStatus : int { notDetermined = 0, restricted = 1, denied = 2, authorized = 3, limited = 4 };

// Bits of Asset::mediaSubtypes.
namespace MediaSubtype {
inline constexpr quint32 highFrameRateVideo = 1u << 17;
inline constexpr quint32 timelapseVideo = 1u << 18;
inline constexpr quint32 screenRecordingVideo = 1u << 19;
inline constexpr quint32 cinematicVideo = 1u << 21;
} // namespace MediaSubtype

// Bits of Asset::sourceType.
namespace SourceType {
inline constexpr quint32 userLibrary = 1;
inline constexpr quint32 cloudShared = 2;
inline constexpr quint32 synced = 4;
} // namespace SourceType

// Values of Resource::type. Other values are kept as they are.
namespace ResourceType {
inline constexpr int video = 2;
inline constexpr int fullSizeVideo = 6;  // the rendered result of an edit
inline constexpr int adjustmentData = 7; // the description of an edit
} // namespace ResourceType

struct Location {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const Location &) const = default;
};

// One stored file of an asset.
struct Resource {
    QString assetIdentifier;
    int index = 0; // position among the asset's resources
    int type = 0;
    QString originalFilename;
    std::optional<qint64> fileSize;        // none when the catalogue does not know it
    std::optional<bool> locallyAvailable; // none when the catalogue does not know it

    bool operator==(const Resource &) const = default;
};

struct Asset {
    QString localIdentifier;
    quint32 mediaSubtypes = 0;
    double duration = 0; // seconds
    qint64 pixelWidth = 0; // as displayed
    qint64 pixelHeight = 0;
    std::optional<QDateTime> creationDate;
    bool isFavorite = false;
    bool isHidden = false;
    quint32 sourceType = SourceType::userLibrary;
    std::optional<Location> location;
    std::optional<QDateTime> deletionDate; // set while in Recently Deleted
    QList<Resource> resources;             // in the store's order

    bool operator==(const Asset &) const = default;
};

struct Album {
    QString localIdentifier;
    QString title;
    bool canAddContent = true; // false for albums the user cannot add to (shared, synced)

    bool operator==(const Album &) const = default;
};

// What changed, for observers. Observers are told that something changed; the lists are a hint.
struct ChangeDetails {
    QStringList insertedAssets;
    QStringList changedAssets;
    QStringList removedAssets;
};

inline constexpr QLatin1String errorDomain("kbl.photos");

namespace ErrorCode {
inline constexpr int notAuthorized = 1;
inline constexpr int notFound = 2;
inline constexpr int invalidResource = 3;
inline constexpr int networkNotAllowed = 4;
inline constexpr int transferFailed = 5;
inline constexpr int storageFailed = 6;
inline constexpr int userDeclined = 3072; // the user said no to a confirmation
} // namespace ErrorCode

struct PhotosError {
    QString domain = errorDomain;
    int code = 0;
    QString localizedDescription; // short, lower case

    static PhotosError make(int code, QString text) { return {QString(errorDomain), code, std::move(text)}; }
    bool operator==(const PhotosError &) const = default;
};

} // namespace kbl::photos
