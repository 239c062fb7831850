#pragma once

// What the converting and done screens show of a batch, worked out from the engine's state: the
// rules as plain functions (namespace kbl::progress), and ProgressFigures, which keeps them
// current for QML over one app model.
//
//   ProgressFigures { id: figures; model: AppModel; wide: true }
//   TT { text: figures.finishText }

#include "AppModel/BatchRowsModel.h"
#include "Engine/ConversionEngine.h"
#include "Models/ConversionSettings.h"
#include "Queue/QueueFile.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace kbl {

class AppModel;

namespace progress {

// ---- The converting screen ----

// The top bar's action: "Resume" while the user paused the batch, else "Pause".
struct BarChoice {
    QString title;
    bool resumes = false;
    bool operator==(const BarChoice &) const = default;
};
BarChoice barChoice(const EnginePhase &phase);
// Whether the bar's action reaches the engine: only while the batch runs or is paused.
bool barActs(const EnginePhase &phase);

// How full the funky pouch is: the saved bytes over what the whole batch is expected to free
// (each item's source minus estimate where that is at least 1); 0 when nothing is expected.
// Not clamped.
double fillShare(const QList<QueueItem> &items, qint64 savedBytes);

// "" while paused; "done by about <time>" once 60 s of work are counted and an estimate exists;
// else "working out the time".
QString finishText(const EnginePhase &phase, double activeSeconds, std::optional<double> secondsLeft,
                   const QDateTime &now);
inline constexpr double finishTextAfterSeconds = 60;

// Positions of the kept items among the finished ones in finishing order (a missing finishing
// time counts as the distant past): the blanks of the progress strip.
QList<int> finishingGaps(const QList<QueueItem> &items);

// The finished items, latest first (a missing finishing time last), as indices into `items`.
QList<qsizetype> recentFinished(const QList<QueueItem> &items);
// Rows shown of the recently finished: 8 in the wide arrangement, 2 in one column.
qsizetype recentShown(bool wide);

// "+ 3 more done · 2 waiting", "5 waiting", "".
QString moreLine(qsizetype more, qsizetype waiting);

// "13%" for 0.125: the progress in whole percent, halves away from zero.
QString percentText(double progress);

// "<position> of <total>".
QString positionText(qsizetype position, qsizetype total);

// The index of the first item whose id is `id`; none when there is none.
std::optional<qsizetype> indexOf(const QList<QueueItem> &items, const QString &id);

// ---- The done screen ----

// Positions of the kept items among all items sorted by finishing time (missing: earliest).
QList<int> batchGaps(const QList<QueueItem> &items);

// The Videos list: failed videos first in queue order, then by saving, largest first; the rest
// keep their queue order. Indices into `items`.
QList<qsizetype> listOrder(const QList<QueueItem> &items);
bool isFailed(const QueueItem &item);

// "3 videos converted in 12 min".
QString summaryLine(qsizetype converted, double activeSeconds);

// The notice of failed videos: "<m> kept as it was." and its message; empty without failures.
QString keptTitle(qsizetype failed);
QString keptMessage(const QList<QueueItem> &failed);
// "1 turned out already compact. Left as it was."; empty for 0.
QString compactLine(qsizetype compact);
// "The originals weren't cleared: <error>."; empty without an error.
QString clearErrorLine(const std::optional<QString> &error);

// What the done screen says about the originals, the first that applies.
enum class Guidance { none, clear, recentlyDeleted, deleted, trash };
Guidance guidance(const QList<QueueItem> &items, qsizetype uncleared, OriginalsChoice originals);
QString clearGuidanceText(qsizetype uncleared);
// "Clear 1 original · 1.2 GB".
QString clearButtonTitle(qsizetype uncleared, qint64 unclearedBytes);

// ---- Why a video was kept ----
QString whyExplanation(const std::optional<QString> &reason);

} // namespace progress

class ProgressFigures : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(kbl::AppModel *model READ model WRITE setModel NOTIFY modelChanged FINAL)
    // The converting screen's arrangement: how many finished rows it shows.
    Q_PROPERTY(bool wide READ wide WRITE setWide NOTIFY wideChanged FINAL)

    // The engine's phase.
    Q_PROPERTY(bool running READ running NOTIFY figuresChanged FINAL)
    Q_PROPERTY(bool paused READ paused NOTIFY figuresChanged FINAL)
    Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY figuresChanged FINAL) // empty unless paused
    Q_PROPERTY(bool needsClearing READ needsClearing NOTIFY figuresChanged FINAL)
    Q_PROPERTY(QString actionTitle READ actionTitle NOTIFY figuresChanged FINAL)
    Q_PROPERTY(bool actionResumes READ actionResumes NOTIFY figuresChanged FINAL)

    // The converting screen.
    Q_PROPERTY(QString positionText READ positionText NOTIFY figuresChanged FINAL)
    Q_PROPERTY(qint64 position READ position NOTIFY figuresChanged FINAL)
    Q_PROPERTY(QString finishText READ finishText NOTIFY figuresChanged FINAL)
    Q_PROPERTY(double fillShare READ fillShare NOTIFY figuresChanged FINAL)
    Q_PROPERTY(QList<int> finishingGaps READ finishingGaps NOTIFY figuresChanged FINAL)
    Q_PROPERTY(QVariant nowItem READ nowItem NOTIFY nowChanged FINAL) // a QueueItemValue, or undefined
    Q_PROPERTY(int nowIndex READ nowIndex NOTIFY nowChanged FINAL)    // -1 without one
    Q_PROPERTY(double currentProgress READ currentProgress NOTIFY progressChanged FINAL)
    Q_PROPERTY(QString percentText READ percentText NOTIFY progressChanged FINAL)
    // Rows of {item, index, id}: the recently finished shown, and the done screen's list.
    Q_PROPERTY(QVariantList recentRows READ recentRows NOTIFY rowsChanged FINAL)
    // The recently finished shown, as a list model that changes in place, before rowsChanged.
    Q_PROPERTY(kbl::BatchRowsModel *recentList READ recentList CONSTANT FINAL)
    Q_PROPERTY(QStringList finishedIds READ finishedIds NOTIFY rowsChanged FINAL)
    Q_PROPERTY(QString moreLine READ moreLine NOTIFY figuresChanged FINAL)
    Q_PROPERTY(QVariantList listRows READ listRows NOTIFY rowsChanged FINAL)

    // The done screen.
    Q_PROPERTY(qint64 total READ total NOTIFY figuresChanged FINAL)
    Q_PROPERTY(qint64 finishedCount READ finishedCount NOTIFY figuresChanged FINAL)
    Q_PROPERTY(qint64 savedBytes READ savedBytes NOTIFY figuresChanged FINAL)
    Q_PROPERTY(QString savedNumber READ savedNumber NOTIFY figuresChanged FINAL)
    Q_PROPERTY(qint64 convertedCount READ convertedCount NOTIFY figuresChanged FINAL)
    Q_PROPERTY(qint64 keptCount READ keptCount NOTIFY figuresChanged FINAL)
    Q_PROPERTY(QString summaryLine READ summaryLine NOTIFY figuresChanged FINAL)
    Q_PROPERTY(QList<int> batchGaps READ batchGaps NOTIFY figuresChanged FINAL)
    Q_PROPERTY(qint64 failedCount READ failedCount NOTIFY figuresChanged FINAL)
    Q_PROPERTY(QString keptTitle READ keptTitle NOTIFY figuresChanged FINAL)
    Q_PROPERTY(QString keptMessage READ keptMessage NOTIFY figuresChanged FINAL)
    Q_PROPERTY(QString compactLine READ compactLine NOTIFY figuresChanged FINAL)
    Q_PROPERTY(QString clearErrorLine READ clearErrorLine NOTIFY figuresChanged FINAL)
    Q_PROPERTY(Guidance guidance READ guidance NOTIFY figuresChanged FINAL)
    Q_PROPERTY(QString clearGuidanceText READ clearGuidanceText NOTIFY figuresChanged FINAL)
    Q_PROPERTY(QString clearButtonTitle READ clearButtonTitle NOTIFY figuresChanged FINAL)
    // Clearing is offered while no clearing is in flight and the batch is not running.
    Q_PROPERTY(bool canClear READ canClear NOTIFY figuresChanged FINAL)

public:
    enum class Guidance {
        None = int(progress::Guidance::none),
        Clear = int(progress::Guidance::clear),
        RecentlyDeleted = int(progress::Guidance::recentlyDeleted),
        Deleted = int(progress::Guidance::deleted),
        Trash = int(progress::Guidance::trash),
    };
    Q_ENUM(Guidance)

    // Follows the shared app model until another is set.
    explicit ProgressFigures(QObject *parent = nullptr);
    ~ProgressFigures() override;

    AppModel *model() const;
    void setModel(AppModel *model);
    bool wide() const { return m_wide; }
    void setWide(bool wide);

    bool running() const { return m_f.running; }
    bool paused() const { return m_f.paused; }
    QString statusTitle() const { return m_f.statusTitle; }
    bool needsClearing() const { return m_f.needsClearing; }
    QString actionTitle() const { return m_f.bar.title; }
    bool actionResumes() const { return m_f.bar.resumes; }
    QString positionText() const { return m_f.positionText; }
    qint64 position() const { return m_f.position; }
    QString finishText() const { return m_f.finishText; }
    double fillShare() const { return m_f.fillShare; }
    QList<int> finishingGaps() const { return m_f.finishingGaps; }
    QVariant nowItem() const;
    int nowIndex() const { return m_now.index; }
    double currentProgress() const { return m_progress.progress; }
    QString percentText() const { return m_progress.percent; }
    QVariantList recentRows() const { return m_rows.recent; }
    BatchRowsModel *recentList() const { return m_recentList; }
    QStringList finishedIds() const { return m_rows.finishedIds; }
    QString moreLine() const { return m_f.moreLine; }
    QVariantList listRows() const { return m_rows.list; }
    qint64 total() const { return m_f.total; }
    qint64 finishedCount() const { return m_f.finishedCount; }
    qint64 savedBytes() const { return m_f.savedBytes; }
    QString savedNumber() const { return m_f.savedNumber; }
    qint64 convertedCount() const { return m_f.converted; }
    qint64 keptCount() const { return m_f.kept; }
    QString summaryLine() const { return m_f.summaryLine; }
    QList<int> batchGaps() const { return m_f.batchGaps; }
    qint64 failedCount() const { return m_f.failed; }
    QString keptTitle() const { return m_f.keptTitle; }
    QString keptMessage() const { return m_f.keptMessage; }
    QString compactLine() const { return m_f.compactLine; }
    QString clearErrorLine() const { return m_f.clearErrorLine; }
    Guidance guidance() const { return m_f.guidance; }
    QString clearGuidanceText() const { return m_f.clearGuidanceText; }
    QString clearButtonTitle() const { return m_f.clearButtonTitle; }
    bool canClear() const { return m_f.canClear; }

    // The bar's action: pauses or resumes the batch; does nothing unless it runs or is paused.
    Q_INVOKABLE void act();
    // Clears the originals, asking first where the model does; nothing unless canClear.
    Q_INVOKABLE void clear();
    // Shows why the first failed video was kept.
    Q_INVOKABLE void explainFirstFailed();
    // Shows why the item of `id` was kept, when it failed; any other item does nothing.
    Q_INVOKABLE void explain(const QString &id);

    // Works everything out again now (the finishing time reads the clock).
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void modelChanged();
    void wideChanged();
    void figuresChanged();
    void nowChanged();
    void progressChanged();
    void rowsChanged();

private:
    struct Figures {
        bool running = false;
        bool paused = false;
        QString statusTitle;
        bool needsClearing = false;
        progress::BarChoice bar;
        QString positionText;
        qint64 position = 0;
        QString finishText;
        double fillShare = 0;
        QList<int> finishingGaps;
        QString moreLine;
        qint64 total = 0;
        qint64 finishedCount = 0;
        qint64 savedBytes = 0;
        QString savedNumber;
        qint64 converted = 0;
        qint64 kept = 0;
        QString summaryLine;
        QList<int> batchGaps;
        qint64 failed = 0;
        QString keptTitle;
        QString keptMessage;
        QString compactLine;
        QString clearErrorLine;
        Guidance guidance = Guidance::None;
        QString clearGuidanceText;
        QString clearButtonTitle;
        bool canClear = false;
        bool operator==(const Figures &) const = default;
    };
    struct Now {
        std::optional<QueueItem> item;
        int index = -1;
        bool operator==(const Now &) const = default;
    };
    struct Progress {
        double progress = 0;
        QString percent = QStringLiteral("0%");
        bool operator==(const Progress &) const = default;
    };
    struct Rows {
        QVariantList recent;
        QStringList finishedIds;
        QVariantList list;
        QList<QueueItem> recentItems; // compared instead of the variants
        QList<BatchRowsModel::Row> recentList;
        QList<QueueItem> listItems;
        bool operator==(const Rows &other) const
        {
            return recentItems == other.recentItems && listItems == other.listItems && finishedIds == other.finishedIds;
        }
    };

    void connectModel();
    void update();
    void updateProgress();

    QPointer<AppModel> m_model;
    QList<QMetaObject::Connection> m_connections;
    bool m_wide = false;
    Figures m_f;
    Now m_now;
    Progress m_progress;
    Rows m_rows;
    BatchRowsModel *const m_recentList;
};

// The texts of the why sheet for QML: ProgressTexts.whyExplanation(item.reason).
class ProgressTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // An empty reason reads as none.
    Q_INVOKABLE QString whyExplanation(const QString &reason) const;
    // "1.2 GB".
    Q_INVOKABLE QString bytes(qint64 bytes) const;
};

} // namespace kbl
