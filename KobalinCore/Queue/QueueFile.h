#pragma once

// The persisted batch: its items, their states and where converted videos went.

#include "Json/Expected.h"
#include "Models/ConversionSettings.h"
#include "Models/RawEnum.h"
#include "Models/VideoRecords.h"

#include <QDateTime>
#include <QList>
#include <QUuid>
#include <optional>
#include <variant>

namespace kbl {

class ItemState : public RawEnum<ItemState> {
public:
    enum Value { waiting, converting, done, kept, cleared };
    static constexpr std::array<Value, 5> allCases{waiting, converting, done, kept, cleared};
    static constexpr std::array<const char16_t *, 5> rawValues{u"waiting", u"converting", u"done", u"kept", u"cleared"};

    constexpr ItemState(Value v = waiting) : RawEnum(v) {}
    constexpr operator Value() const { return Value(index()); }

    bool isFinished() const { return Value(*this) == done || Value(*this) == kept || Value(*this) == cleared; }
};

// Where a converted video went: a new photo-library asset or a new file.
class OutputRef {
public:
    struct Photos {
        QString localIdentifier;
        bool operator==(const Photos &) const = default;
    };
    struct File {
        QString path;
        bool operator==(const File &) const = default;
    };
    using Case = std::variant<Photos, File>;

    OutputRef() : m_case(File{}) {}
    static OutputRef photos(QString localIdentifier) { return OutputRef(Photos{std::move(localIdentifier)}); }
    static OutputRef file(QString path) { return OutputRef(File{std::move(path)}); }

    const Case &value() const { return m_case; }
    const Photos *asPhotos() const { return std::get_if<Photos>(&m_case); }
    const File *asFile() const { return std::get_if<File>(&m_case); }

    bool operator==(const OutputRef &) const = default;

    QJsonValue toJson() const;
    static Expected<OutputRef> fromJson(const QJsonValue &value, const QString &path = {});

private:
    explicit OutputRef(Case c) : m_case(std::move(c)) {}
    Case m_case;
};

struct QueueItem {
    QString id;                 // sourceRef.key()
    SourceRef sourceRef;
    QString title;
    QString fileName;
    VideoOrigin origin;
    std::optional<QDateTime> date;
    VideoFacts facts;
    qint64 sourceBytes = 0;
    qint64 estBytes = 0;
    ItemState state;
    std::optional<OutputRef> outputRef;
    std::optional<qint64> outputBytes;
    std::optional<QString> reason;
    bool alreadyCompact = false;
    bool isCloudOnly = false;
    std::optional<QDateTime> finishedAt;
    std::optional<double> convertSeconds;
    // The original's modification time, to the second, when it was converted; absent in older
    // batches and where the original is no file of its own.
    std::optional<QDateTime> sourceModified;

    QueueItem() = default;
    // A new waiting item; without an estimate the size model's is used.
    QueueItem(const VideoItem &video, const ConversionSettings &settings, std::optional<qint64> estimate = std::nullopt);

    // Bytes freed, or to be freed once the source is cleared; never negative.
    qint64 savedBytes() const;

    bool operator==(const QueueItem &) const = default;

    QJsonValue toJson() const;
    static Expected<QueueItem> fromJson(const QJsonValue &value, const QString &path = {});
};

struct QueueFile {
    QUuid batchID;
    ConversionSettings settings = ConversionSettings::defaults();
    QList<QueueItem> items;
    QDateTime startedAt;
    std::optional<QDateTime> finishedAt;
    double activeSeconds = 0;
    bool userPaused = false;

    QueueFile() = default;
    // A new batch: new identity, started now, nothing done yet.
    QueueFile(const ConversionSettings &settings, QList<QueueItem> items,
              const QDateTime &now = QDateTime::currentDateTimeUtc());

    bool isComplete() const;

    QJsonObject toJson() const;
    static Expected<QueueFile> fromJson(const QJsonValue &value);

    // The bytes of "queue.json", or nothing when a number in the batch is not finite.
    std::optional<QByteArray> encode() const;
    static Expected<QueueFile> decode(const QByteArray &text);
};

size_t qHash(const OutputRef &ref, size_t seed = 0);
size_t qHash(const QueueItem &item, size_t seed = 0);

} // namespace kbl
