#pragma once

// The batch runner: holds the one batch, works through it one item at a time, pauses for the
// user, the device and free space, and clears the originals at the end. Main thread only.

#include "Conditions/DeviceConditions.h"
#include "Conditions/HeatGovernor.h"
#include "Conditions/PauseReason.h"
#include "Engine/EngineClock.h"
#include "Engine/ItemProcessor.h"
#include "Library/MediaLibrary.h"
#include "Queue/QueueFile.h"
#include "Queue/QueueStore.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace kbl {

class EnginePhase {
public:
    enum class Kind { paused, idle, running, finished };

    static EnginePhase paused(PauseReason reason) { return EnginePhase(Kind::paused, std::move(reason)); }
    static EnginePhase idle() { return EnginePhase(Kind::idle, std::nullopt); }
    static EnginePhase running() { return EnginePhase(Kind::running, std::nullopt); }
    static EnginePhase finished() { return EnginePhase(Kind::finished, std::nullopt); }

    Kind kind() const { return m_kind; }
    bool isPaused() const { return m_kind == Kind::paused; }
    bool isRunning() const { return m_kind == Kind::running; }
    // The reason of a paused phase.
    const std::optional<PauseReason> &reason() const { return m_reason; }

    bool operator==(const EnginePhase &) const = default;

private:
    EnginePhase(Kind kind, std::optional<PauseReason> reason) : m_kind(kind), m_reason(std::move(reason)) {}
    Kind m_kind;
    std::optional<PauseReason> m_reason;
};

class ConversionEngine final : public QObject {
    Q_OBJECT

public:
    using Phase = EnginePhase;
    using ConditionsFunction = std::function<DeviceConditions()>;

    // `conditions` defaults to the machine's own readings.
    ConversionEngine(LibraryRouter *router, QueueStore *store, ItemProcessor *processor,
                     ConditionsFunction conditions = {}, EngineClock *clock = nullptr, QObject *parent = nullptr);
    ~ConversionEngine() override;

    // ---- Observed state ----
    const std::optional<QueueFile> &batch() const { return m_batch; }
    const Phase &phase() const { return m_phase; }
    const std::optional<QString> &currentID() const { return m_currentID; }
    double currentProgress() const { return m_currentProgress; }
    const DeviceConditions &conditions() const { return m_conditions; }
    const std::optional<QString> &lastClearError() const { return m_lastClearError; }
    // A clearOriginals() is in flight.
    bool isClearing() const { return m_clearing; }

    // ---- Settings the shell makes ----
    double clockScale = 1;
    std::function<void(const QueueFile &)> onFinished;
    std::function<void(bool)> onRunningChanged;
    std::function<void(const QueueItem &)> onItemFinished;
    double heatHoldSeconds = 60;
    double heatCoolDownSeconds = 120;
    double restScale = 1;

    // ---- Derived ----
    QList<QueueItem> items() const;
    qsizetype total() const;
    qsizetype finishedCount() const;
    QList<QueueItem> doneItems() const;
    QList<QueueItem> keptItems() const;
    QList<QueueItem> failedItems() const;
    qsizetype waitingCount() const;
    qsizetype unclearedCount() const;
    qint64 savedBytes() const;
    qint64 unclearedBytes() const;
    std::optional<QueueItem> current() const;
    bool isActive() const;
    qsizetype position() const;
    double activeSeconds() const;
    std::optional<double> secondsLeft() const;
    std::optional<QDateTime> finishEstimate() const;

    // ---- Commands ----
    void restore();
    void start(const QList<VideoItem> &videos, const ConversionSettings &settings,
               const QHash<QString, qint64> &estimates);
    void pause();
    void resume();
    void closeBatch();
    // Stops the conversion in progress, waits for the processor to end, and saves a batch the next
    // launch can resume.
    void stopForQuit();
    // Asks each library to clear its done originals; answers how many were cleared. One clearing
    // at a time: a call while another runs answers 0 at once.
    QCoro::Task<qsizetype> clearOriginals();

Q_SIGNALS:
    void batchChanged();
    void phaseChanged();
    void currentIDChanged();
    void currentProgressChanged();
    void conditionsChanged();
    void lastClearErrorChanged();
    void clearingChanged();

private:
    void setBatch(std::optional<QueueFile> batch);
    void storeBatch(); // announces a change made in place
    void saveBatch();
    void setPhase(Phase phase);
    void setCurrentID(std::optional<QString> id);
    void setCurrentProgress(double progress);
    void setConditions(const DeviceConditions &conditions);
    void setLastClearError(std::optional<QString> error);
    void setClearing(bool clearing);

    struct ClearingRun;
    // Marks the item cleared in the batch the clearing was asked for; true when it changed.
    bool recordCleared(ClearingRun &run, const QString &id, const OutputRef &output);

    void startLoop();
    QCoro::Task<> runLoop(std::shared_ptr<TaskToken> token);
    void finishBatch();
    void evaluateBlock();
    std::optional<PauseReason> deviceReason(double now);
    void trackGentleWork(double now);
    void tickActive(bool running);
    // How an item's turn ended, as far as the run loop cares.
    enum class ItemEnd {
        settled,
        interruptedByItself, // interrupted although nobody stopped it
        outOfSpace,          // its new file ran out of room
    };
    QCoro::Task<ItemEnd> process(qsizetype index);
    QCoro::Task<> watch(std::shared_ptr<TaskToken> token);
    qint64 freeSpaceFor(const QueueItem &item) const;
    void removeAllWorkFiles();
    // Lets the event loop run until the processor has ended; a cancelled one ends soon.
    void waitForProcessor();

    LibraryRouter *m_router;
    QueueStore *m_store;
    ItemProcessor *m_processor;
    ConditionsFunction m_readConditions;
    EngineClock *m_clock;

    std::optional<QueueFile> m_batch;
    Phase m_phase = Phase::idle();
    std::optional<QString> m_currentID;
    double m_currentProgress = 0;
    DeviceConditions m_conditions;
    std::optional<QString> m_lastClearError;

    std::shared_ptr<TaskToken> m_loopTask;
    std::shared_ptr<ProcessControl> m_control;
    std::optional<PauseReason> m_spaceBlock;
    std::optional<double> m_lastTick;
    std::optional<double> m_currentStarted;
    bool m_wasRunning = false;
    HeatGovernor m_heat{HeatLevel::normal};
    std::optional<double> m_restUntil;
    double m_workSinceRest = 0;
    std::optional<double> m_lastWorkTick;

    bool m_processing = false;  // the processor is working on an item
    bool m_clearing = false;    // a clearOriginals() is in flight
    bool m_tearingDown = false; // the destructor runs: nothing more is changed or told
};

} // namespace kbl
