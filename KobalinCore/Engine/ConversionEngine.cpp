/*
 * Works through a batch of videos one at a time and keeps its record current in m_batch. runLoop()
 * asks QueuePlanner for the next step and either awaits process() for one item, waits for room, or
 * finishes the batch. evaluateBlock() turns the user's pause, the device's condition and missing
 * room into the phase, and passes the pause on to the conversion in hand. A change is made in
 * m_batch first, then announced by storeBatch() and handed to the store by saveBatch(). The
 * coroutines hold a QPointer to the engine and test it after suspending, because the engine may be
 * destroyed meanwhile.
 */
#include "Engine/ConversionEngine.h"

#include "Conditions/ConditionsReader.h"
#include "Formatting/Numbers.h"
#include "Queue/QueuePlanner.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <atomic>

namespace kbl {

namespace {

// These are the seconds slept before the loop or the watcher looks again, so they bound how late a
// change that announces itself to nobody, such as a plugged-in charger or freed room, is noticed.
constexpr double userOrDeviceSleep = 1;
constexpr double needsClearingSleep = 2;
constexpr double noSpaceSleep = 5;
constexpr double watcherPeriod = 2;
constexpr double unexpectedInterruptionSleep = 5;
constexpr double lowBatteryLevel = 0.2;
constexpr auto libraryGone = u"its library isn't available";
// Why a clearing cleared nothing when no library failed or was refused.
constexpr auto newFilesMissing = u"the new files are missing";

// Estimates.
constexpr double assumedRate = 3;
constexpr double minimumMeasuredWork = 1;
constexpr double currentJoinsAbove = 0.02;
constexpr double lowestRate = 0.1;
constexpr double balancedMaxRate = 1;
constexpr double gentleFactor = 180.0 / 60.0;
constexpr double finishEstimateAfter = 60;

// Coalesces progress reports from a worker thread into at most one queued main-thread call.
struct ProgressHop {
    std::atomic<double> latest{0};
    std::atomic<bool> queued{false};
};

} // namespace

ConversionEngine::ConversionEngine(LibraryRouter *router, QueueStore *store, ItemProcessor *processor,
                                   ConditionsFunction conditions, EngineClock *clock, QObject *parent)
    : QObject(parent)
    , m_router(router)
    , m_store(store)
    , m_processor(processor)
    , m_readConditions(conditions ? std::move(conditions) : ConditionsFunction(&ConditionsReader::current))
    , m_clock(clock ? clock : &EngineClock::system())
{
}

ConversionEngine::~ConversionEngine()
{
    // The processor uses the library and itself until its task ends, and both belong to whoever
    // owns this engine: stop it and wait for it, telling nobody anything meanwhile.
    m_tearingDown = true;
    // Signals and callbacks are silenced before the wait, since the wait lets process() resume
    // while this object is half torn down. Cancelling the loop's token as well keeps it from
    // taking another item.
    blockSignals(true);
    onFinished = nullptr;
    onRunningChanged = nullptr;
    onItemFinished = nullptr;
    if (m_loopTask)
        m_loopTask->cancel();
    if (m_control)
        m_control->cancel();
    waitForProcessor();
}

void ConversionEngine::waitForProcessor()
{
    // Without an application nothing resumes the processor's task, so nothing would use them.
    while (m_processing && QCoreApplication::instance())
        m_clock->waitUntil([this] { return !m_processing; }, 60);
}

// ---- Observed fields -------------------------------------------------------------------------

void ConversionEngine::setBatch(std::optional<QueueFile> batch)
{
    m_batch = std::move(batch);
    Q_EMIT batchChanged();
}

void ConversionEngine::storeBatch()
{
    // Only announces a change already made inside m_batch; nothing reaches the store until
    // saveBatch() is called.
    Q_EMIT batchChanged();
}

void ConversionEngine::saveBatch()
{
    m_store->save(m_batch);
}

void ConversionEngine::setPhase(Phase phase)
{
    // Setting the same phase again emits nothing, which matters because evaluateBlock() sets it on
    // every pass of the loop and the watcher. The setters below keep the same rule.
    if (m_phase == phase)
        return;
    m_phase = std::move(phase);
    Q_EMIT phaseChanged();
}

void ConversionEngine::setCurrentID(std::optional<QString> id)
{
    if (m_currentID == id)
        return;
    m_currentID = std::move(id);
    Q_EMIT currentIDChanged();
}

void ConversionEngine::setCurrentProgress(double progress)
{
    if (m_currentProgress == progress)
        return;
    m_currentProgress = progress;
    Q_EMIT currentProgressChanged();
}

void ConversionEngine::setConditions(const DeviceConditions &conditions)
{
    if (m_conditions == conditions)
        return;
    m_conditions = conditions;
    Q_EMIT conditionsChanged();
}

void ConversionEngine::setLastClearError(std::optional<QString> error)
{
    if (m_lastClearError == error)
        return;
    m_lastClearError = std::move(error);
    Q_EMIT lastClearErrorChanged();
}

void ConversionEngine::setClearing(bool clearing)
{
    if (m_clearing == clearing)
        return;
    m_clearing = clearing;
    Q_EMIT clearingChanged();
}

// ---- Derived ---------------------------------------------------------------------------------

QList<QueueItem> ConversionEngine::items() const
{
    return m_batch ? m_batch->items : QList<QueueItem>();
}

qsizetype ConversionEngine::total() const
{
    return m_batch ? m_batch->items.size() : 0;
}

namespace {

template <class Pred>
QList<QueueItem> filtered(const std::optional<QueueFile> &batch, Pred pred)
{
    QList<QueueItem> out;
    if (batch)
        for (const QueueItem &item : batch->items)
            if (pred(item))
                out.append(item);
    return out;
}

template <class Pred>
qsizetype counted(const std::optional<QueueFile> &batch, Pred pred)
{
    return batch ? std::count_if(batch->items.cbegin(), batch->items.cend(), pred) : 0;
}

} // namespace

qsizetype ConversionEngine::finishedCount() const
{
    return counted(m_batch, [](const QueueItem &i) { return i.state.isFinished(); });
}

QList<QueueItem> ConversionEngine::doneItems() const
{
    // Cleared items count as done here, as their conversion succeeded; unclearedCount() and
    // unclearedBytes() take only those whose originals have not been cleared yet.
    return filtered(m_batch, [](const QueueItem &i) { return i.state == ItemState::done || i.state == ItemState::cleared; });
}

QList<QueueItem> ConversionEngine::keptItems() const
{
    return filtered(m_batch, [](const QueueItem &i) { return i.state == ItemState::kept; });
}

QList<QueueItem> ConversionEngine::failedItems() const
{
    // A video kept because it was compact already is no failure, so this list can be shorter than
    // keptItems().
    return filtered(m_batch, [](const QueueItem &i) { return i.state == ItemState::kept && !i.alreadyCompact; });
}

qsizetype ConversionEngine::waitingCount() const
{
    return counted(m_batch, [](const QueueItem &i) { return i.state == ItemState::waiting; });
}

qsizetype ConversionEngine::unclearedCount() const
{
    return counted(m_batch, [](const QueueItem &i) { return i.state == ItemState::done; });
}

qint64 ConversionEngine::savedBytes() const
{
    qint64 sum = 0;
    if (m_batch)
        for (const QueueItem &item : m_batch->items)
            sum = saturatingAdd(sum, item.savedBytes());
    return sum;
}

qint64 ConversionEngine::unclearedBytes() const
{
    qint64 sum = 0;
    if (m_batch)
        for (const QueueItem &item : m_batch->items)
            if (item.state == ItemState::done)
                sum = saturatingAdd(sum, item.savedBytes());
    return sum;
}

std::optional<QueueItem> ConversionEngine::current() const
{
    if (!m_batch || !m_currentID)
        return std::nullopt;
    for (const QueueItem &item : m_batch->items)
        if (item.id == *m_currentID)
            return item;
    return std::nullopt;
}

bool ConversionEngine::isActive() const
{
    return m_phase.isRunning() || m_phase.isPaused();
}

qsizetype ConversionEngine::position() const
{
    // The cap matters at the end of an item: process() marks it finished before it resets
    // m_currentID. With the last of ten videos just done, the sum is briefly 11 and the result
    // stays 10.
    return std::min(finishedCount() + (m_currentID ? 1 : 0), total());
}

double ConversionEngine::activeSeconds() const
{
    double seconds = m_batch ? m_batch->activeSeconds : 0;
    // m_lastTick marks the start of the stretch that tickActive() has not yet added to the batch,
    // so the figure keeps growing between two ticks.
    if (m_phase.isRunning() && m_lastTick)
        seconds += m_clock->now() - *m_lastTick;
    return seconds;
}

std::optional<double> ConversionEngine::secondsLeft() const
{
    if (!m_batch)
        return std::nullopt;
    double video = 0;
    double work = 0;
    double remaining = 0;
    qsizetype waiting = 0;
    for (const QueueItem &item : m_batch->items) {
        // Finished items without a measured time are skipped, as they would add video without work
        // and make the rate look too high.
        if (item.state.isFinished() && item.convertSeconds && *item.convertSeconds > 0) {
            video += item.facts.duration;
            work += *item.convertSeconds;
        }
        if (item.state == ItemState::waiting) {
            remaining += item.facts.duration;
            ++waiting;
        }
    }
    if (const auto item = current()) {
        // The video in hand joins the measurement only past 2% progress. A 100-second video at
        // half after 25 seconds adds 50 seconds of video and 25 of work, a rate of 2 if nothing
        // else was measured.
        if (m_currentStarted && m_currentProgress > currentJoinsAbove) {
            video += item->facts.duration * m_currentProgress;
            work += m_clock->now() - *m_currentStarted;
        }
        remaining += (1 - m_currentProgress) * item->facts.duration;
    }
    // Up to one second of measured work the assumed rate of 3 stands in, which also keeps the
    // division away from zero.
    const double rate = work > minimumMeasuredWork ? video / work : assumedRate;
    switch (SpeedMode::Value(m_batch->settings.speed)) {
    case SpeedMode::fast:
        // The floor of 0.1 limits the estimate to ten times the remaining video length, however
        // slow the measured rate is.
        return remaining / std::max(rate, lowestRate);
    case SpeedMode::balanced: {
        // Any rate above 1 is counted as 1 in this mode. With 50 seconds of video left and a rate
        // of 2, fast says 25 seconds, balanced 50 plus the rests, and gentle 75. One rest is added
        // per waiting item: with one video converting and three waiting, three rests are still to
        // come.
        const double divisor = rate > balancedMaxRate ? 1.0 : std::max(rate, lowestRate);
        return remaining / divisor + double(waiting) * SpeedMode(SpeedMode::balanced).restBetweenVideos() * restScale;
    }
    case SpeedMode::gentle:
        break;
    }
    return remaining / std::max(rate, lowestRate) * gentleFactor;
}

std::optional<QDateTime> ConversionEngine::finishEstimate() const
{
    const auto left = secondsLeft();
    // No estimate is given during the first 60 active seconds, while little has been measured.
    if (activeSeconds() < finishEstimateAfter || !left)
        return std::nullopt;
    return m_clock->wallNow().addMSecs(rounded(*left * 1000.0));
}

// ---- Commands --------------------------------------------------------------------------------

void ConversionEngine::removeAllWorkFiles()
{
    for (MediaLibrary *library : m_router->libraries())
        library->removeWorkFiles();
}

void ConversionEngine::restore()
{
    // A batch already in memory wins over the stored one, so a second call does nothing.
    if (m_batch)
        return;
    auto loaded = m_store->load();
    if (!loaded)
        return;
    // Work files go before the loop starts, while no conversion is running that could be using
    // one.
    removeAllWorkFiles();
    setBatch(QueueStore::recovery(*loaded));
    saveBatch();
    if (m_batch->isComplete())
        setPhase(Phase::finished());
    else if (m_batch->userPaused)
        setPhase(Phase::paused(PauseReason::user()));
    else
        startLoop();
}

void ConversionEngine::start(const QList<VideoItem> &videos, const ConversionSettings &settings,
                             const QHash<QString, qint64> &estimates)
{
    // A loop that has not made its first pass yet shows no phase, but its batch is running.
    if (isActive() || m_loopTask)
        return;
    removeAllWorkFiles();
    // What the previous batch left behind, a space block, a pending rest, gentle work time and the
    // heat state, must not hold back the new one.
    m_spaceBlock.reset();
    m_restUntil.reset();
    m_workSinceRest = 0;
    m_heat = HeatGovernor(settings.heat);
    QList<QueueItem> items;
    items.reserve(videos.size());
    for (const VideoItem &video : videos) {
        const auto found = estimates.constFind(video.ref.key());
        // An item with no entry under its key gets no estimate, which is kept apart from an
        // estimate of zero.
        items.append(QueueItem(video, settings, found != estimates.cend() ? std::optional(*found) : std::nullopt));
    }
    setBatch(QueueFile(settings, std::move(items), m_clock->wallNow()));
    saveBatch();
    startLoop();
}

void ConversionEngine::pause()
{
    if (!m_batch || m_batch->isComplete())
        return;
    m_batch->userPaused = true;
    storeBatch();
    saveBatch();
    // Evaluated at once rather than at the loop's next turn, because the loop may be suspended in
    // process() for the whole length of a conversion.
    evaluateBlock();
}

void ConversionEngine::resume()
{
    if (!m_batch || m_batch->isComplete())
        return;
    m_batch->userPaused = false;
    storeBatch();
    saveBatch();
    // A loop that is merely sleeping is left to go on. Only a batch restored as paused has none
    // and needs a new one.
    if (m_loopTask)
        evaluateBlock();
    else
        startLoop();
}

void ConversionEngine::closeBatch()
{
    if (isActive())
        return;
    // Not active yet with a loop means that its first pass is still to come; the cancelled token
    // makes it return before it reads the batch.
    if (m_loopTask) {
        m_loopTask->cancel();
        m_loopTask.reset();
    }
    setBatch(std::nullopt);
    setPhase(Phase::idle());
    setCurrentID(std::nullopt);
    // m_batch is empty by now, so the store is handed no batch in place of the old one.
    saveBatch();
}

void ConversionEngine::stopForQuit()
{
    if (m_control)
        m_control->cancel();
    if (m_loopTask)
        m_loopTask->cancel();
    // The stopped conversion reports back first, so a video saved meanwhile is recorded as done.
    waitForProcessor();
    tickActive(false);
    if (m_batch) {
        // An item still marked as converting has no result to show, so it goes back to waiting and
        // is converted from the start next time.
        for (QueueItem &item : m_batch->items)
            if (item.state == ItemState::converting)
                item.state = ItemState::waiting;
        storeBatch();
        saveBatch();
    }
}

// ---- Run loop --------------------------------------------------------------------------------

void ConversionEngine::startLoop()
{
    // The old token is cancelled before it is replaced, so two loops do not work on the same
    // batch.
    if (m_loopTask)
        m_loopTask->cancel();
    m_loopTask = TaskToken::make();
    runLoop(m_loopTask); // runs on by itself; the token ends it
}

qint64 ConversionEngine::freeSpaceFor(const QueueItem &item) const
{
    MediaLibrary *library = m_router->library(item.sourceRef);
    // An item whose library is gone is reported to the planner as having no free space at all.
    return library ? library->freeSpace(item) : 0;
}

QCoro::Task<> ConversionEngine::runLoop(std::shared_ptr<TaskToken> token)
{
    QPointer<ConversionEngine> self(this);
    // The first pass begins on the clock's next turn, once the command that started the loop has
    // returned: until then the batch reads as its command left it.
    co_await TaskToken::sleep(token, *m_clock, 0);
    if (!self || token->isCancelled())
        co_return;
    evaluateBlock();
    bool roomRanOut = false; // the last item's new file ran out of room
    while (true) {
        if (!self || token->isCancelled() || !m_batch)
            co_return;
        // Read before deviceReason(), which judges the stored m_conditions and not fresh ones.
        setConditions(m_readConditions());
        if (m_batch->userPaused || deviceReason(m_clock->now())) {
            evaluateBlock();
            co_await TaskToken::sleep(token, *m_clock, userOrDeviceSleep);
            continue;
        }
        const OriginalsChoice choice = m_batch->settings.originals;
        const NextStep step = QueuePlanner::next(
            m_batch->items, [this](const QueueItem &item) { return freeSpaceFor(item); },
            [this](const QueueItem &item) {
                MediaLibrary *library = m_router->library(item.sourceRef);
                return library ? library->spaceVolume(item) : std::nullopt;
            },
            [this, choice](const QueueItem &item) {
                MediaLibrary *library = m_router->library(item.sourceRef);
                return library ? library->volumeFreedByClearing(item, choice) : std::nullopt;
            });
        const auto *convert = step.as<NextStep::Convert>();
        // With roomRanOut set, a Convert step falls through to the no-space branch below: the loop
        // shows the pause, sleeps five seconds and lowers the flag, and only the pass after that
        // tries the item again.
        if (convert && !roomRanOut) {
            m_spaceBlock.reset();
            const ItemEnd end = co_await process(convert->index);
            roomRanOut = end == ItemEnd::outOfSpace;
            if (self && end == ItemEnd::interruptedByItself) // never retry at once what stopped by itself
                co_await TaskToken::sleep(token, *m_clock, unexpectedInterruptionSleep);
        } else if (const auto *clearing = step.as<NextStep::NeedsClearing>()) {
            roomRanOut = false;
            m_spaceBlock = PauseReason::needsClearing(clearing->count);
            evaluateBlock();
            co_await TaskToken::sleep(token, *m_clock, needsClearingSleep);
        } else if (convert || step.as<NextStep::NoSpace>()) {
            // Room that ran out a moment ago is waited for like missing room, also when the
            // volume already reports enough again: the item is not tried again at once.
            roomRanOut = false;
            m_spaceBlock = PauseReason::noSpace();
            evaluateBlock();
            co_await TaskToken::sleep(token, *m_clock, noSpaceSleep);
        } else {
            finishBatch();
            co_return;
        }
    }
}

void ConversionEngine::finishBatch()
{
    // The last stretch of work is added before the batch is saved, so the stored total includes
    // it.
    tickActive(false);
    m_batch->finishedAt = m_clock->wallNow();
    storeBatch();
    saveBatch();
    setCurrentID(std::nullopt);
    setPhase(Phase::finished());
    if (m_wasRunning) {
        m_wasRunning = false;
        if (onRunningChanged)
            onRunningChanged(false);
    }
    // Dropped before onFinished is called, because start() refuses while a loop token exists and
    // the callback may want to start the next batch.
    m_loopTask.reset();
    if (onFinished)
        onFinished(*m_batch);
}

void ConversionEngine::evaluateBlock()
{
    setConditions(m_readConditions());
    if (!m_batch)
        return;
    const double now = m_clock->now();
    // Comes before deviceReason(), so a gentle rest that falls due now already pauses this pass.
    trackGentleWork(now);
    // The order sets which reason is shown when several hold: the user's pause first, then the
    // device, then missing room. m_spaceBlock stays set across passes until the loop finds a
    // convertible item, a clearing ends, or a new batch starts.
    std::optional<PauseReason> reason;
    if (m_batch->userPaused)
        reason = PauseReason::user();
    else if (auto device = deviceReason(now))
        reason = device;
    else
        reason = m_spaceBlock;

    if (!reason) {
        if (!m_batch->isComplete()) {
            if (m_control)
                m_control->setPaused(false);
            // The clock is started only when work goes from stopped to running. The phase is still
            // the previous one here, so this test has to come before setPhase().
            if (!m_phase.isRunning())
                tickActive(true);
            setPhase(Phase::running());
        }
    } else {
        if (m_control)
            m_control->setPaused(true);
        if (m_phase.isRunning())
            tickActive(false);
        setPhase(Phase::paused(*reason));
    }

    const bool running = m_phase.isRunning();
    // The callback reports changes only. m_wasRunning is updated first, so a callback that leads
    // back here does not report the same change twice.
    if (running != m_wasRunning) {
        m_wasRunning = running;
        if (onRunningChanged)
            onRunningChanged(running);
    }
}

std::optional<PauseReason> ConversionEngine::deviceReason(double now)
{
    // Needs a batch and is more than a query: it feeds the heat governor and drops a rest that has
    // ended. Settings are copied in on each call, so a change to them counts from the next
    // evaluation.
    m_heat.level = m_batch->settings.heat;
    m_heat.holdSeconds = heatHoldSeconds;
    m_heat.coolDownSeconds = heatCoolDownSeconds;
    if (m_heat.update(m_conditions.thermal, now))
        return PauseReason::warm();
    if (m_batch->settings.speed == SpeedMode::gentle && !m_conditions.isPluggedIn)
        return PauseReason::waitingForCharger();
    // An unknown battery level does not pause. The comparison is strict: 0.19 pauses on battery
    // power, exactly 0.2 does not.
    if (!m_conditions.isPluggedIn && m_conditions.batteryLevel && *m_conditions.batteryLevel < lowBatteryLevel)
        return PauseReason::lowBattery();
    if (m_restUntil) {
        if (now < *m_restUntil)
            return PauseReason::resting();
        m_restUntil.reset();
    }
    return std::nullopt;
}

void ConversionEngine::trackGentleWork(double now)
{
    // Only time between two evaluations in the running phase counts as gentle work. Dropping the
    // tick here keeps a pause from being added when work goes on, while the work already counted
    // is kept.
    if (m_batch->settings.speed != SpeedMode::gentle || !m_phase.isRunning()) {
        m_lastWorkTick.reset();
        return;
    }
    if (m_lastWorkTick)
        m_workSinceRest += now - *m_lastWorkTick;
    m_lastWorkTick = now;
    if (m_workSinceRest >= SpeedMode::gentleWorkSeconds * restScale) {
        // The count starts over as the rest is set, so a full stretch of work lies between two
        // rests.
        m_workSinceRest = 0;
        m_lastWorkTick.reset();
        m_restUntil = now + SpeedMode::gentleRestSeconds * restScale;
    }
}

void ConversionEngine::tickActive(bool running)
{
    const double now = m_clock->now();
    if (m_lastTick && m_batch) {
        // Adds the time since the last tick and then moves the tick on, so calling this repeatedly
        // while running counts no second twice. Passing false closes the stretch, and the next
        // true opens a new one without the gap.
        m_batch->activeSeconds += (now - *m_lastTick) * clockScale;
        storeBatch();
    }
    m_lastTick = running ? std::optional(now) : std::nullopt;
}

QCoro::Task<> ConversionEngine::watch(std::shared_ptr<TaskToken> token)
{
    QPointer<ConversionEngine> self(this);
    while (!token->isCancelled()) {
        // While process() is suspended the loop evaluates nothing, so this is what pauses a
        // running conversion when the device gets warm or its battery runs low.
        co_await TaskToken::sleep(token, *m_clock, watcherPeriod);
        if (!self || m_tearingDown)
            co_return;
        evaluateBlock();
    }
}

QCoro::Task<ConversionEngine::ItemEnd> ConversionEngine::process(qsizetype index)
{
    QPointer<ConversionEngine> self(this);
    if (!m_batch || index < 0 || index >= m_batch->items.size())
        co_return ItemEnd::settled;
    // A copy, because the batch may be closed or changed while the processor is awaited. The index
    // is not trusted afterwards either; the item is looked up again by id.
    const QueueItem item = m_batch->items[index];
    MediaLibrary *library = m_router->library(item.sourceRef);
    if (!library) {
        QueueItem &stored = m_batch->items[index];
        // An item without a library is settled as kept; left waiting, it would be offered to the
        // loop again.
        stored.state = ItemState::kept;
        stored.reason = QString::fromUtf16(libraryGone);
        storeBatch();
        saveBatch();
        co_return ItemEnd::settled;
    }
    m_batch->items[index].state = ItemState::converting;
    storeBatch();
    saveBatch();
    setCurrentID(item.id);
    setCurrentProgress(0);
    m_currentStarted = m_clock->now();
    auto control = std::make_shared<ProcessControl>();
    m_control = control;
    // Runs after m_control is set, so a conversion that begins during a pause is told so before
    // the processor starts.
    evaluateBlock();
    auto watcher = TaskToken::make();
    watch(watcher);

    auto hop = std::make_shared<ProgressHop>();
    const QString id = item.id;
    ProgressFunction progress = [self, id, hop](double value) {
        hop->latest = value;
        if (hop->queued.exchange(true))
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, id, hop] {
                // Lowered before `latest` is read: a value stored after the read then posts a call
                // of its own. The other way round, the last report could be lost.
                hop->queued = false;
                // A late report of an earlier item must not move the bar of the one now
                // converting.
                if (self && self->m_currentID == id)
                    self->setCurrentProgress(hop->latest);
            },
            Qt::QueuedConnection);
    };

    m_processing = true;
    const ProcessResult result = co_await m_processor->process(item, m_batch->settings, library, control, progress);
    if (!self)
        co_return ItemEnd::settled;
    // Cleared before the teardown test, because the destructor is waiting for exactly this; after
    // that nothing else of the engine is touched.
    m_processing = false;
    watcher->cancel();
    if (m_tearingDown)
        co_return ItemEnd::settled;
    m_control.reset();
    ItemEnd ended = ItemEnd::settled;
    // An interruption that nobody asked for through the control is told apart, so that the loop
    // waits before it tries the item again.
    if (result.as<ProcessResult::Interrupted>() && !control->isCancelled())
        ended = ItemEnd::interruptedByItself;
    else if (result.as<ProcessResult::OutOfSpace>())
        ended = ItemEnd::outOfSpace;

    if (!m_batch)
        co_return ItemEnd::settled;
    const auto found = std::find_if(m_batch->items.begin(), m_batch->items.end(),
                                    [&](const QueueItem &i) { return i.id == id; });
    if (found == m_batch->items.end())
        co_return ItemEnd::settled;
    QueueItem &stored = *found;
    const QDateTime now = m_clock->wallNow();
    if (const auto *done = result.as<ProcessResult::Done>()) {
        stored.state = ItemState::done;
        stored.outputRef = done->output;
        stored.outputBytes = done->outputBytes;
        // A source size of zero or less leaves the size the item already had.
        if (done->sourceBytes > 0)
            stored.sourceBytes = done->sourceBytes;
        stored.finishedAt = now;
        stored.convertSeconds = done->seconds;
        stored.sourceModified = done->sourceModified;
    } else if (const auto *kept = result.as<ProcessResult::Kept>()) {
        stored.state = ItemState::kept;
        stored.reason = kept->reason;
        stored.alreadyCompact = kept->alreadyCompact;
        stored.finishedAt = now;
        stored.convertSeconds = kept->seconds;
    } else { // interrupted, or out of room: to be done again
        stored.state = ItemState::waiting;
    }
    // Copied before storeBatch(), whose signal may lead to changes in the list that `stored`
    // refers into.
    const QueueItem updated = stored;
    storeBatch();
    // Adds the running stretch now, so that the save that follows contains the time spent on this
    // item.
    if (m_phase.isRunning())
        tickActive(true);
    saveBatch();
    setCurrentID(std::nullopt);
    setCurrentProgress(0);
    if (updated.state != ItemState::waiting) {
        if (onItemFinished)
            onItemFinished(updated);
        // The callback may have destroyed the engine.
        if (!self)
            co_return ItemEnd::settled;
        const bool anyWaiting = std::any_of(m_batch->items.cbegin(), m_batch->items.cend(),
                                            [](const QueueItem &i) { return i.state == ItemState::waiting; });
        // No rest is set after the last video, where it would only delay the end of the batch.
        if (m_batch->settings.speed == SpeedMode::balanced && anyWaiting)
            m_restUntil = m_clock->now() + SpeedMode(SpeedMode::balanced).restBetweenVideos() * restScale;
    }
    co_return ended;
}

// ---- Clearing --------------------------------------------------------------------------------

// What one clearing has recorded so far in the batch it was asked for.
struct ConversionEngine::ClearingRun {
    QUuid batchID;
    QSet<QString> recorded; // ids of the items it made cleared
};

bool ConversionEngine::recordCleared(ClearingRun &run, const QString &id, const OutputRef &output)
{
    // Results belong to the batch they were asked for; a batch closed or replaced meanwhile is
    // left alone.
    if (run.recorded.contains(id) || !m_batch || m_batch->batchID != run.batchID)
        return false;
    const auto found = std::find_if(m_batch->items.begin(), m_batch->items.end(),
                                    [&](const QueueItem &i) { return i.id == id; });
    if (found == m_batch->items.end())
        return false;
    found->state = ItemState::cleared;
    found->outputRef = output;
    run.recorded.insert(id);
    return true;
}

QCoro::Task<qsizetype> ConversionEngine::clearOriginals()
{
    QPointer<ConversionEngine> self(this);
    // One clearing at a time: a second call while one runs returns 0 and changes nothing.
    if (!m_batch || m_clearing)
        co_return 0;
    const QList<QueueItem> done = filtered(m_batch, [](const QueueItem &i) { return i.state == ItemState::done; });
    if (done.isEmpty())
        co_return 0;
    // Shared with the reporting callback, so a report that arrives after this coroutine has ended
    // still finds its record.
    auto run = std::make_shared<ClearingRun>(ClearingRun{m_batch->batchID, {}});
    const OriginalsChoice choice = m_batch->settings.originals;
    setClearing(true);
    setLastClearError(std::nullopt);

    // Items are grouped so that each library is asked once for all of its items, in the order in
    // which the libraries first appear. Items whose library is gone are left out and stay done.
    QList<std::pair<MediaLibrary *, QList<QueueItem>>> groups;
    for (const QueueItem &item : done) {
        MediaLibrary *library = m_router->library(item.sourceRef);
        if (!library)
            continue;
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto &g) { return g.first == library; });
        if (group == groups.end())
            groups.append({library, {item}});
        else
            group->second.append(item);
    }

    // Each item is saved as soon as its library reports it, so a clearing cut short (a kill, a
    // library that never answers) keeps what it did. Reports from other threads hop here.
    QThread *home = thread();
    const ClearedItem reported = [self, run, home](const QString &id, const OutputRef &output) {
        const auto apply = [self, run, id, output] {
            if (self && !self->m_tearingDown && self->recordCleared(*run, id, output)) {
                self->storeBatch();
                self->saveBatch();
            }
        };
        if (QThread::currentThread() == home)
            apply();
        else
            QMetaObject::invokeMethod(QCoreApplication::instance(), apply, Qt::QueuedConnection);
    };

    ClearedOutputs cleared;
    bool refused = false;
    for (const auto &[library, items] : groups) {
        auto result = co_await library->clearOriginals(items, choice, reported);
        if (!self)
            co_return 0;
        if (result) {
            for (auto it = result->cbegin(); it != result->cend(); ++it)
                cleared.insert(it.key(), it.value());
        } else if (result.error().kind() == LibraryError::Kind::declined) {
            // A declined request is remembered but not shown as an error. Other failures are
            // shown, the latest replacing the one before, and the remaining libraries are still
            // asked.
            refused = true;
        } else {
            setLastClearError(result.error().errorDescription());
        }
    }
    setClearing(false);

    if (m_batch && m_batch->batchID == run->batchID) {
        // Catches items that a library returned without reporting them one by one, or whose report
        // is still queued for this thread.
        for (auto it = cleared.cbegin(); it != cleared.cend(); ++it)
            recordCleared(*run, it.key(), it.value());
        storeBatch();
        saveBatch();
        // Reached with nothing cleared, nothing declined and no error: without this text the user
        // would see no reason at all.
        if (run->recorded.isEmpty() && !refused && !m_lastClearError)
            setLastClearError(QString::fromUtf16(newFilesMissing));
    }
    if (m_phase.isPaused() && m_phase.reason() && m_phase.reason()->isNeedsClearing()) {
        // Clearing may have made room, so the block is lifted at once. The loop checks the space
        // again on its next turn and puts the block back if there is still too little.
        m_spaceBlock.reset();
        evaluateBlock();
    }
    co_return run->recorded.size();
}

} // namespace kbl
