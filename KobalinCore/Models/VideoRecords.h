/*
 * VideoItem ties the other records together: ref says where the video is, origin what kind it is
 * and facts what was measured. All of them are plain values compared member by member, and the
 * qHash overloads at the end go with those comparisons, so the records can serve as QHash keys.
 * Identity is narrower than equality: VideoItem::id comes from SourceRef::key alone, so two items
 * with one id may still differ in title, date or facts.
 */
#pragma once

// The shared value records of one video: its measured facts, where it lives, its kind, and the
// item a scan finds.

#include "Json/Expected.h"
#include "Models/RawEnum.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonValue>
#include <QString>
#include <array>
#include <optional>
#include <variant>

namespace kbl {

struct VideoFacts {
    qint64 width = 0;          // stored picture, before rotation
    qint64 height = 0;
    qint64 rotation = 0;       // degrees: 0, 90, 180 or 270
    double fps = 0;
    double duration = 0;       // seconds
    QString videoCodec;        // four-character code, e.g. "hvc1"
    double videoBitrate = 0;   // bits per second
    double audioBitrate = 0;   // bits per second
    qint64 audioTrackCount = 0;
    bool isTenBit = false;
    bool isHDR = false;
    qint64 fileBytes = 0;

    // A quarter turn swaps the sides: 1920 x 1080 with rotation 90 or 270 is shown 1080 wide and
    // 1920 high, while 0 and 180 leave it as stored.
    qint64 displayWidth() const { return rotation % 180 != 0 ? height : width; }
    qint64 displayHeight() const { return rotation % 180 != 0 ? width : height; }
    bool isHEVC() const;
    QString resolutionTag() const;

    // Doubles are compared exactly, so 29.97 and 30 fps make two different records.
    bool operator==(const VideoFacts &) const = default;

    QJsonValue toJson() const;
    static Expected<VideoFacts> fromJson(const QJsonValue &value, const QString &path = {});
};

// Where a video lives: a photo-library asset or a file with an optional bookmark.
class SourceRef {
public:
    struct Photos {
        QString localIdentifier;
        bool operator==(const Photos &) const = default;
    };
    struct File {
        QString path;
        // Counts for equality and the hash but not for key(): the same path with and without a
        // bookmark has one key, yet the two refs are unequal.
        std::optional<QByteArray> bookmark;
        bool operator==(const File &) const = default;
    };
    using Case = std::variant<Photos, File>;

    // Lets a VideoItem be created before its ref is known. The result is a file with an empty
    // path, not a separate empty state.
    SourceRef() : m_case(File{}) {}
    static SourceRef photos(QString localIdentifier) { return SourceRef(Photos{std::move(localIdentifier)}); }
    static SourceRef file(QString path, std::optional<QByteArray> bookmark = std::nullopt)
    {
        return SourceRef(File{std::move(path), std::move(bookmark)});
    }

    const Case &value() const { return m_case; }
    bool isPhotos() const { return std::holds_alternative<Photos>(m_case); }
    bool isFile() const { return std::holds_alternative<File>(m_case); }
    // Null when the ref holds the other case, so test the pointer before use.
    const Photos *asPhotos() const { return std::get_if<Photos>(&m_case); }
    const File *asFile() const { return std::get_if<File>(&m_case); }

    // "photos:<identifier>" or "file:<path>": the identity of a video everywhere.
    QString key() const;
    std::optional<QString> filePath() const;

    bool operator==(const SourceRef &) const = default;

    QJsonValue toJson() const;
    static Expected<SourceRef> fromJson(const QJsonValue &value, const QString &path = {});

private:
    // Private, so that a filled ref is built through photos() or file().
    explicit SourceRef(Case c) : m_case(std::move(c)) {}
    Case m_case;
};

// The kind of a video, for grouping and filtering.
class VideoOrigin : public RawEnum<VideoOrigin> {
public:
    // The numbers index rawValues and the title table in chipTitle; a new case needs an entry in
    // allCases and in both, at the same position.
    enum Value { camera, whatsapp, screenRecording, downloads, other };
    static constexpr std::array<Value, 5> allCases{camera, whatsapp, screenRecording, downloads, other};
    static constexpr std::array<const char16_t *, 5> rawValues{u"camera", u"whatsapp", u"screenRecording",
                                                                u"downloads", u"other"};

    constexpr VideoOrigin(Value v = other) : RawEnum(v) {}
    constexpr operator Value() const { return Value(index()); }

    QString chipTitle() const;
    QString header(qint64 count) const;

    static VideoOrigin guess(const QString &fileName, const QString &folderPath);
};

struct VideoItem {
    SourceRef ref;
    QString title;
    QString fileName;
    // Absent when no date is known, which is not the same as a date at the epoch.
    std::optional<QDateTime> date;
    VideoOrigin origin;
    VideoFacts facts;
    bool isFavorite = false;
    bool isCloudOnly = false;
    bool sizeIsEstimated = false;

    QString id() const { return ref.key(); }
    qint64 sourceBytes() const { return facts.fileBytes; }

    bool operator==(const VideoItem &) const = default;
};

size_t qHash(const VideoFacts &facts, size_t seed = 0);
size_t qHash(const SourceRef &ref, size_t seed = 0);
size_t qHash(const VideoItem &item, size_t seed = 0);
// The overloads above hide the global qHash inside this namespace, so the int version has to be
// named with its leading colons.
inline size_t qHash(VideoOrigin origin, size_t seed = 0) { return ::qHash(origin.index(), seed); }

} // namespace kbl
