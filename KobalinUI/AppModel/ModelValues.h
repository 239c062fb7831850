/*
 * Hands core records to QML as copyable values. Each wrapper owns its record, the getters read
 * from it on demand, and C++ takes the whole record back through item(), settings(), summary() or
 * estimator(). Apart from SettingsValue the wrappers have no setters, so QML sees a change when it
 * is given a new value, not through a notify signal on the old one. EstimatesValue and
 * SheetFigures carry an Estimator instead and answer questions about videos with it. Each type has
 * an equality operator, so an owner can tell whether a new value differs from the one it holds.
 */
#pragma once

// Read-only views of the core records for QML, each a Q_GADGET around the record itself.
// Enumerations travel as their raw values ("looksTheSame", "camera", "done").

#include "AppModel/Estimates.h"
#include "Bitrate/BitratePlanner.h"
#include "Models/ConversionSettings.h"
#include "Models/VideoRecords.h"
#include "Queue/QueueFile.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kbl {

class VideoValue {
    Q_GADGET
    QML_VALUE_TYPE(videoValue)
    Q_PROPERTY(QString key READ key CONSTANT FINAL)
    Q_PROPERTY(QString title READ title CONSTANT FINAL)
    Q_PROPERTY(QString fileName READ fileName CONSTANT FINAL)
    Q_PROPERTY(bool hasDate READ hasDate CONSTANT FINAL)
    Q_PROPERTY(QDateTime date READ date CONSTANT FINAL) // invalid without a date
    Q_PROPERTY(QString origin READ origin CONSTANT FINAL)
    Q_PROPERTY(qint64 width READ width CONSTANT FINAL)
    Q_PROPERTY(qint64 height READ height CONSTANT FINAL)
    Q_PROPERTY(qint64 rotation READ rotation CONSTANT FINAL)
    Q_PROPERTY(double duration READ duration CONSTANT FINAL)
    Q_PROPERTY(QString durationClock READ durationClock CONSTANT FINAL) // "1:05"
    Q_PROPERTY(qint64 fileBytes READ fileBytes CONSTANT FINAL)
    Q_PROPERTY(bool isFile READ isFile CONSTANT FINAL)
    Q_PROPERTY(bool isFavorite READ isFavorite CONSTANT FINAL)
    Q_PROPERTY(bool isCloudOnly READ isCloudOnly CONSTANT FINAL)
    Q_PROPERTY(bool sizeIsEstimated READ sizeIsEstimated CONSTANT FINAL)

public:
    // Value types must be default constructible for the metatype system, so an empty record can
    // exist here.
    VideoValue() = default;
    // Taken by value and moved, so a caller that passes a temporary pays for no copy; explicit, so
    // a record is never wrapped by accident.
    explicit VideoValue(VideoItem item) : m_item(std::move(item)) {}

    const VideoItem &item() const { return m_item; }

    // The same string that PickState keeps in its selection and PickListModel matches rows by, so
    // it can be handed to PickState::toggle as it is.
    QString key() const { return m_item.ref.key(); }
    QString title() const { return m_item.title; }
    QString fileName() const { return m_item.fileName; }
    // Check this before using the date: QML has no optional, so a missing date arrives as an
    // invalid QDateTime.
    bool hasDate() const { return m_item.date.has_value(); }
    QDateTime date() const { return m_item.date.value_or(QDateTime()); }
    QString origin() const { return m_item.origin.rawValue(); }
    qint64 width() const { return m_item.facts.width; }
    qint64 height() const { return m_item.facts.height; }
    qint64 rotation() const { return m_item.facts.rotation; }
    double duration() const { return m_item.facts.duration; }
    QString durationClock() const;
    // JavaScript numbers are doubles, so a 64-bit count is exact in QML only up to 2^53, or
    // 9007199254740992 bytes.
    qint64 fileBytes() const { return m_item.facts.fileBytes; }
    bool isFile() const { return m_item.ref.isFile(); }
    bool isFavorite() const { return m_item.isFavorite; }
    bool isCloudOnly() const { return m_item.isCloudOnly; }
    bool sizeIsEstimated() const { return m_item.sizeIsEstimated; }

    // Defers to the record's own ==, so a field that VideoItem does not compare makes no
    // difference here either.
    bool operator==(const VideoValue &) const = default;

private:
    VideoItem m_item;
};

// Wraps each record for use as a plain QML list. PickListModel is the one to use where rows should
// be updated in place.
QVariantList videoValues(const QList<VideoItem> &items);

// Conversion settings that QML edits field by field: each write of a member writes the whole
// value back through the model's property, which stores it.
class SettingsValue {
    Q_GADGET
    QML_VALUE_TYPE(settingsValue)
    Q_PROPERTY(QString quality READ quality WRITE setQuality FINAL)
    Q_PROPERTY(bool shrink4K READ shrink4K WRITE setShrink4K FINAL)
    Q_PROPERTY(QString speed READ speed WRITE setSpeed FINAL)
    Q_PROPERTY(QString heat READ heat WRITE setHeat FINAL)
    Q_PROPERTY(QString originals READ originals WRITE setOriginals FINAL)

public:
    SettingsValue() = default;
    // Copies the settings: edits made on this value stay in it until it is assigned back.
    explicit SettingsValue(ConversionSettings settings) : m_settings(settings) {}

    const ConversionSettings &settings() const { return m_settings; }

    QString quality() const { return m_settings.quality.rawValue(); }
    bool shrink4K() const { return m_settings.shrink4K; }
    QString speed() const { return m_settings.speed.rawValue(); }
    QString heat() const { return m_settings.heat.rawValue(); }
    QString originals() const { return m_settings.originals.rawValue(); }
    // A text that is not a case name changes nothing.
    void setQuality(const QString &raw);
    // A bool has no unknown case, so unlike the text setters this one takes every input.
    void setShrink4K(bool on) { m_settings.shrink4K = on; }
    // With an unknown name the value stays equal to what it was, so the write-back that follows
    // carries unchanged settings.
    void setSpeed(const QString &raw);
    void setHeat(const QString &raw);
    void setOriginals(const QString &raw);

    bool operator==(const SettingsValue &) const = default;

private:
    // Starts from the built-in defaults, the same start that Preferences and the sheet settings in
    // Navigation have, so a value made by QML holds usable settings.
    ConversionSettings m_settings = ConversionSettings::defaults();
};

// A snapshot of one queue entry: progress made after the copy shows only once QML receives a new
// value.
class QueueItemValue {
    Q_GADGET
    QML_VALUE_TYPE(queueItemValue)
    Q_PROPERTY(QString id READ id CONSTANT FINAL)
    Q_PROPERTY(QString title READ title CONSTANT FINAL)
    Q_PROPERTY(QString fileName READ fileName CONSTANT FINAL)
    Q_PROPERTY(QString origin READ origin CONSTANT FINAL)
    Q_PROPERTY(QString state READ state CONSTANT FINAL)
    Q_PROPERTY(QString reason READ reason CONSTANT FINAL) // empty without one
    Q_PROPERTY(bool alreadyCompact READ alreadyCompact CONSTANT FINAL)
    Q_PROPERTY(qint64 sourceBytes READ sourceBytes CONSTANT FINAL)
    Q_PROPERTY(qint64 savedBytes READ savedBytes CONSTANT FINAL)
    Q_PROPERTY(bool isFile READ isFile CONSTANT FINAL)
    Q_PROPERTY(bool isCloudOnly READ isCloudOnly CONSTANT FINAL)

public:
    QueueItemValue() = default;
    explicit QueueItemValue(QueueItem item) : m_item(std::move(item)) {}

    const QueueItem &item() const { return m_item; }

    QString id() const { return m_item.id; }
    QString title() const { return m_item.title; }
    QString fileName() const { return m_item.fileName; }
    QString origin() const { return m_item.origin.rawValue(); }
    QString state() const { return m_item.state.rawValue(); }
    // QML cannot tell a missing reason from an empty one; C++ code that needs the difference reads
    // item().reason.
    QString reason() const { return m_item.reason.value_or(QString()); }
    bool alreadyCompact() const { return m_item.alreadyCompact; }
    qint64 sourceBytes() const { return m_item.sourceBytes; }
    // Asked of the record on each read, while sourceBytes is a stored field.
    qint64 savedBytes() const { return m_item.savedBytes(); }
    // Judged by the source reference, as VideoValue judges by its own ref.
    bool isFile() const { return m_item.sourceRef.isFile(); }
    bool isCloudOnly() const { return m_item.isCloudOnly; }

    bool operator==(const QueueItemValue &) const = default;

private:
    QueueItem m_item;
};

// The queue's counterpart of videoValues, with the same conversion from records to QML values.
QVariantList queueItemValues(const QList<QueueItem> &items);

// The result of a scan in figures, plus the videos worth converting as a list.
class SummaryValue {
    Q_GADGET
    QML_VALUE_TYPE(summaryValue)
    Q_PROPERTY(QVariantList worth READ worth CONSTANT FINAL)
    Q_PROPERTY(qint64 worthCount READ worthCount CONSTANT FINAL)
    Q_PROPERTY(qint64 alreadyCompact READ alreadyCompact CONSTANT FINAL)
    Q_PROPERTY(qint64 freeableBytes READ freeableBytes CONSTANT FINAL)
    Q_PROPERTY(qint64 sourceBytes READ sourceBytes CONSTANT FINAL)

public:
    SummaryValue() = default;
    explicit SummaryValue(ScanSummary summary) : m_summary(std::move(summary)) {}

    const ScanSummary &summary() const { return m_summary; }

    // Converts the whole list on each read, so a binding that needs only the number should use
    // worthCount.
    QVariantList worth() const { return videoValues(m_summary.worth); }
    qint64 worthCount() const { return m_summary.worth.size(); }
    // A count here, unlike the flag of the same name in QueueItemValue.
    qint64 alreadyCompact() const { return m_summary.alreadyCompact; }
    qint64 freeableBytes() const { return m_summary.freeableBytes; }
    qint64 sourceBytes() const { return m_summary.sourceBytes; }

    bool operator==(const SummaryValue &) const = default;

private:
    ScanSummary m_summary;
};

// The estimates at the moment the value was read; the model's property changes whenever the
// defaults or the samples do, so bindings that call these re-evaluate.
class EstimatesValue {
    Q_GADGET
    QML_VALUE_TYPE(estimatesValue)

public:
    EstimatesValue() = default;
    // Keeps its own Estimator, so the answers of one value belong together even if the model moves
    // on to another.
    explicit EstimatesValue(Estimator estimator) : m_estimator(std::move(estimator)) {}

    const Estimator &estimator() const { return m_estimator; }

    // An empty quality or an undefined shrink choice takes the defaults'.
    Q_INVOKABLE qint64 estimate(const kbl::VideoValue &video, const QString &quality = QString(),
                                const QVariant &shrink4K = QVariant()) const;
    // Takes no quality or shrink choice, unlike estimate, so it cannot answer for settings a
    // person is only trying out.
    Q_INVOKABLE double saving(const kbl::VideoValue &video) const;
    Q_INVOKABLE bool hasSample(const kbl::VideoValue &video) const;

    // Written out instead of defaulted, so a member added to this class counts in the comparison
    // only once the body includes it.
    bool operator==(const EstimatesValue &other) const;

private:
    Estimator m_estimator;
};

// The before-starting sheet's figures.
class SheetFigures {
    Q_GADGET
    QML_VALUE_TYPE(sheetFigures)
    Q_PROPERTY(bool hasBigVideos READ hasBigVideos CONSTANT FINAL)

public:
    SheetFigures() = default;
    // Holds the list it is given, so picking or unpicking videos later does not alter these
    // figures; a new value has to be made.
    SheetFigures(Estimator estimator, QList<VideoItem> items, bool shrink4K)
        : m_estimator(std::move(estimator)), m_items(std::move(items)), m_shrink4K(shrink4K)
    {
    }

    bool hasBigVideos() const;
    // What the sheet's videos would free at a quality; an undefined shrink choice takes the sheet's.
    Q_INVOKABLE qint64 freeable(const QString &quality, const QVariant &shrink4K = QVariant()) const;

    // As with EstimatesValue, a new member must be added to the body by hand, or two differing
    // values could pass as equal.
    bool operator==(const SheetFigures &other) const;

private:
    Estimator m_estimator;
    QList<VideoItem> m_items;
    // The fallback for freeable when QML passes no shrink choice.
    bool m_shrink4K = false;
};

// An undefined or null variant gives none.
std::optional<bool> optionalBool(const QVariant &value);

} // namespace kbl
