/*
 * Works out what the converting and done screens display from the conversion engine's state. The
 * functions in namespace progress depend on their arguments alone, the current time included.
 * Signals of the model and the engine lead to ProgressFigures::refresh(), which builds new sets of
 * figures, rows, current item and progress through those functions. Each set replaces the stored
 * one, and is announced, only when it differs. User actions go the other way: they look at the
 * engine's present state before calling the engine or the model.
 */
#include "Screens/ProgressScreens.h"

#include "AppModel/AppModel.h"
#include "AppModel/ModelValues.h"
#include "AppModel/StableSort.h"
#include "Formatting/Format.h"

#include <QVariantMap>
#include <cmath>
#include <limits>

namespace kbl {

namespace progress {

namespace {

// Only adds an "s", so the noun must have a regular plural: 0 gives "0 videos", 1 gives "1 video".
QString plural(qsizetype n, const QString &noun) { return QString::number(n) + u' ' + noun + (n == 1 ? QString() : QStringLiteral("s")); }

// Finishing times for sorting; a missing one counts as the distant past.
qint64 finishedKey(const QueueItem &item)
{
    // An invalid date counts as missing too. The smallest qint64 comes first in the ascending
    // sorts here and last in the descending one of recentFinished().
    return item.finishedAt && item.finishedAt->isValid() ? item.finishedAt->toMSecsSinceEpoch()
                                                          : std::numeric_limits<qint64>::min();
}

// The positions count places in the sorted order, not in `items`. With A kept at 300, B done at
// 100 and C kept at 200, the order is B, C, A and the result is 1, 2.
QList<int> keptPositionsByFinish(const QList<QueueItem> &items, bool finishedOnly)
{
    QList<QueueItem> order;
    for (const QueueItem &item : items)
        if (!finishedOnly || item.state.isFinished())
            order.append(item);
    stableSort(order, [](const QueueItem &a, const QueueItem &b) { return finishedKey(a) < finishedKey(b); });
    QList<int> gaps;
    for (qsizetype i = 0; i < order.size(); ++i)
        if (order.at(i).state == ItemState::kept)
            gaps.append(int(i));
    return gaps;
}

} // namespace

BarChoice barChoice(const EnginePhase &phase)
{
    // The reason is tested before it is read, as a phase may have none. A pause for any other
    // reason still shows "Pause", and act() then calls pause() on the engine.
    const bool userPaused = phase.isPaused() && phase.reason() && phase.reason()->as<PauseReason::User>();
    return userPaused ? BarChoice{QStringLiteral("Resume"), true} : BarChoice{QStringLiteral("Pause"), false};
}

bool barActs(const EnginePhase &phase) { return phase.isRunning() || phase.isPaused(); }

double fillShare(const QList<QueueItem> &items, qint64 savedBytes)
{
    qint64 expected = 0;
    for (const QueueItem &item : items) {
        const qint64 saving = item.sourceBytes - item.estBytes;
        // An item expected to grow or stay the same adds nothing, instead of reducing what the
        // others promise. Items going from 100 to 40 and from 50 to 60 give 60 expected, so 30
        // saved is a share of 0.5.
        if (saving >= 1)
            expected += saving;
    }
    // The test also keeps the division away from zero. The share exceeds 1 when the videos come
    // out smaller than estimated.
    return expected < 1 ? 0 : double(savedBytes) / double(expected);
}

QString finishText(const EnginePhase &phase, double activeSeconds, std::optional<double> secondsLeft,
                   const QDateTime &now)
{
    if (phase.isPaused())
        return QString();
    // The estimate must be finite before it is rounded, since llround() has no defined result for
    // infinity or NaN.
    if (activeSeconds >= finishTextAfterSeconds && secondsLeft && std::isfinite(*secondsLeft)) {
        // The clamp keeps the milliseconds well within qint64, so a wild estimate gives a far-off
        // date instead of an overflow.
        const double ms = std::clamp(*secondsLeft * 1000.0, -1e15, 1e15);
        return QStringLiteral("done by about ") + Format::clockTime(now.addMSecs(std::llround(ms)));
    }
    return QStringLiteral("working out the time");
}

QList<int> finishingGaps(const QList<QueueItem> &items) { return keptPositionsByFinish(items, true); }

// Unlike finishingGaps(), this counts unfinished items, and those without a finishing time sort
// first. One waiting item and one kept item with a time give 1 here, but 0 there.
QList<int> batchGaps(const QList<QueueItem> &items) { return keptPositionsByFinish(items, false); }

QList<qsizetype> recentFinished(const QList<QueueItem> &items)
{
    QList<qsizetype> order;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items.at(i).state.isFinished())
            order.append(i);
    // Sorts indices so that callers can still find the item in `items`. Swapping the comparison,
    // rather than reversing an ascending result, leaves items with equal times in queue order.
    stableSort(order, [&](qsizetype a, qsizetype b) { return finishedKey(items.at(a)) > finishedKey(items.at(b)); });
    return order;
}

qsizetype recentShown(bool wide) { return wide ? 8 : 2; }

QString moreLine(qsizetype more, qsizetype waiting)
{
    QStringList parts;
    if (more >= 1)
        parts.append(QStringLiteral("+ %1 more done").arg(more));
    if (waiting >= 1)
        parts.append(QStringLiteral("%1 waiting").arg(waiting));
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString percentText(double progress)
{
    // A progress that is not finite reads as "0%". The value is not limited to 100: 1.25 gives
    // "125%".
    const double percent = std::isfinite(progress) ? std::clamp(progress * 100.0, -1e15, 1e15) : 0.0;
    return QString::number(std::llround(percent)) + u'%';
}

QString positionText(qsizetype position, qsizetype total)
{
    return QString::number(position) + QStringLiteral(" of ") + QString::number(total);
}

std::optional<qsizetype> indexOf(const QList<QueueItem> &items, const QString &id)
{
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items.at(i).id == id)
            return i;
    return std::nullopt;
}

// Kept items are of two kinds: those whose new video didn't pass, and those that were compact
// already. Only the first kind is reported as failed and can be explained.
bool isFailed(const QueueItem &item) { return item.state == ItemState::kept && !item.alreadyCompact; }

QList<qsizetype> listOrder(const QList<QueueItem> &items)
{
    QList<qsizetype> order;
    for (qsizetype i = 0; i < items.size(); ++i)
        order.append(i);
    // Failure outranks saving: with savings of 10 for A and 30 for C, and B failed between them,
    // the order is 1, 2, 0. Both comparisons must stay strict, as a sort needs equal items to
    // compare false either way.
    stableSort(order, [&](qsizetype a, qsizetype b) {
        const QueueItem &x = items.at(a);
        const QueueItem &y = items.at(b);
        if (isFailed(x) != isFailed(y))
            return isFailed(x);
        return x.savedBytes() > y.savedBytes();
    });
    return order;
}

QString summaryLine(qsizetype converted, double activeSeconds)
{
    return plural(converted, QStringLiteral("video")) + QStringLiteral(" converted in ") + Format::minutes(activeSeconds);
}

QString keptTitle(qsizetype failed)
{
    return failed >= 1 ? QString::number(failed) + QStringLiteral(" kept as it was.") : QString();
}

QString keptMessage(const QList<QueueItem> &failed)
{
    if (failed.isEmpty())
        return QString();
    if (failed.size() == 1)
        return failed.first().title + QStringLiteral(" didn't pass the check. The original is untouched.");
    return QString::number(failed.size()) + QStringLiteral(" videos didn't pass the check. The originals are untouched.");
}

QString compactLine(qsizetype compact)
{
    if (compact < 1)
        return QString();
    return QString::number(compact) + QStringLiteral(" turned out already compact. Left as ")
         + (compact == 1 ? QStringLiteral("it was.") : QStringLiteral("they were."));
}

QString clearErrorLine(const std::optional<QString> &error)
{
    return error ? QStringLiteral("The originals weren't cleared: ") + *error + u'.' : QString();
}

// Originals still to be cleared come before everything else. After that only cleared items count,
// and one photo library item among them decides the answer even when files were cleared too. The
// `originals` choice matters for files alone.
Guidance guidance(const QList<QueueItem> &items, qsizetype uncleared, OriginalsChoice originals)
{
    if (uncleared >= 1)
        return Guidance::clear;
    bool photos = false;
    bool files = false;
    for (const QueueItem &item : items) {
        if (item.state != ItemState::cleared)
            continue;
        (item.sourceRef.isFile() ? files : photos) = true;
    }
    if (photos)
        return Guidance::recentlyDeleted;
    if (files)
        return originals == OriginalsChoice::deleteAfterCheck ? Guidance::deleted : Guidance::trash;
    return Guidance::none;
}

QString clearGuidanceText(qsizetype uncleared)
{
    return plural(uncleared, QStringLiteral("new video"))
         + QStringLiteral(" passed the check. Clear the originals to get the space back.");
}

QString clearButtonTitle(qsizetype uncleared, qint64 unclearedBytes)
{
    return QStringLiteral("Clear ") + plural(uncleared, QStringLiteral("original")) + QStringLiteral(" \u00B7 ")
         + Format::bytesSplit(unclearedBytes).text();
}

// The reason lands inside the brackets of the sentence, so it should be a short phrase without a
// full stop. Without one the text reads "This one didn't pass (the check), so we kept…".
QString whyExplanation(const std::optional<QString> &reason)
{
    return QStringLiteral("We check every new video before touching the original: it must play, be the same length, "
                          "keep its sound and really be smaller. This one didn't pass (")
         + reason.value_or(QStringLiteral("the check")) + QStringLiteral("), so we kept the original exactly as it was.");
}

} // namespace progress

// ---- ProgressFigures ----------------------------------------------------------------------------

ProgressFigures::ProgressFigures(QObject *parent)
    : QObject(parent), m_model(AppModel::shared()), m_recentList(new BatchRowsModel(this))
{
    // The initializer list must have made m_recentList by now, because refresh() writes to it
    // through update().
    connectModel();
    refresh();
}

ProgressFigures::~ProgressFigures() = default;

AppModel *ProgressFigures::model() const { return m_model; }

void ProgressFigures::setModel(AppModel *model)
{
    if (m_model == model)
        return;
    m_model = model;
    // Connections move to the new model before anyone hears of it. The figures follow only after
    // modelChanged, so a handler of that signal still reads those of the previous model. A null
    // model is fine: it leaves no connections, and update() falls back to its idle texts.
    connectModel();
    Q_EMIT modelChanged();
    refresh();
}

void ProgressFigures::setWide(bool wide)
{
    if (m_wide == wide)
        return;
    m_wide = wide;
    Q_EMIT wideChanged();
    refresh();
}

void ProgressFigures::connectModel()
{
    // Without this the previous model would go on triggering refreshes after a switch.
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (!m_model)
        return;
    // The braced list needs all its signals to have the same member pointer type; one with other
    // parameters needs a connect() of its own.
    for (auto signal : {&AppModel::batchChanged, &AppModel::phaseChanged, &AppModel::lastClearErrorChanged})
        m_connections.append(connect(m_model, signal, this, &ProgressFigures::refresh));
    // The finishing time follows the clock, which moves on with the progress.
    m_connections.append(connect(m_model, &AppModel::currentProgressChanged, this, &ProgressFigures::refresh));
    // The engine is looked up once, here, so this connection relies on the model keeping the same
    // engine.
    m_connections.append(connect(m_model->engine(), &ConversionEngine::clearingChanged, this, &ProgressFigures::refresh));
}

// Every signal takes this full path, even a mere step in progress. The comparisons in both halves
// keep QML from being notified of values that stayed the same.
void ProgressFigures::refresh()
{
    update();
    updateProgress();
}

namespace {

QVariantMap row(const QueueItem &item, qsizetype index)
{
    return {{QStringLiteral("item"), QVariant::fromValue(QueueItemValue(item))},
            {QStringLiteral("index"), int(index)},
            {QStringLiteral("id"), item.id}};
}

} // namespace

void ProgressFigures::update()
{
    Figures f;
    Now now;
    Rows rows;
    if (m_model) {
        const ConversionEngine &engine = *m_model->engine();
        const EnginePhase &phase = engine.phase();
        // One list serves the whole pass, so the indices, gaps and rows worked out below agree
        // with each other.
        const QList<QueueItem> items = engine.items();

        f.running = phase.isRunning();
        f.paused = phase.isPaused();
        f.statusTitle = phase.reason() ? phase.reason()->title(m_model->copy().device) : QString();
        f.needsClearing = phase.reason() && phase.reason()->isNeedsClearing();
        f.bar = progress::barChoice(phase);
        f.position = engine.position();
        f.positionText = progress::positionText(engine.position(), engine.total());
        f.finishText = progress::finishText(phase, engine.activeSeconds(), engine.secondsLeft(),
                                            QDateTime::currentDateTime());
        f.fillShare = progress::fillShare(items, engine.savedBytes());
        f.finishingGaps = progress::finishingGaps(items);

        const QList<qsizetype> finished = progress::recentFinished(items);
        // With 5 finished items in the narrow arrangement, 2 become rows, finishedIds still gets
        // all 5, and moreLine says "+ 3 more done".
        const qsizetype shown = std::min(finished.size(), progress::recentShown(m_wide));
        for (qsizetype i = 0; i < finished.size(); ++i) {
            const QueueItem &item = items.at(finished.at(i));
            rows.finishedIds.append(item.id);
            if (i < shown) {
                // Looked up by id, as explain() does, so if an id occurred twice both rows would
                // carry the index of the first.
                const qsizetype index = progress::indexOf(items, item.id).value_or(0);
                rows.recent.append(row(item, index));
                // Rows::operator== compares these copies in place of the variants. Row content
                // that comes from elsewhere could change without rowsChanged being emitted.
                rows.recentItems.append(item);
                rows.recentList.append({item, int(index)});
            }
        }
        f.moreLine = progress::moreLine(finished.size() - shown, engine.waitingCount());

        for (qsizetype i : progress::listOrder(items)) {
            const QueueItem &item = items.at(i);
            rows.list.append(row(item, progress::indexOf(items, item.id).value_or(0)));
            rows.listItems.append(item);
        }

        // Item and index are set together or not at all: with no current item, or one not in the
        // list, nowItem stays undefined and nowIndex -1.
        if (const auto current = engine.current()) {
            if (const auto index = progress::indexOf(items, current->id)) {
                now.item = items.at(*index);
                now.index = int(*index);
            }
        }

        const QList<QueueItem> failed = engine.failedItems();
        const qsizetype kept = engine.keptItems().size();
        f.total = engine.total();
        f.finishedCount = engine.finishedCount();
        f.savedBytes = engine.savedBytes();
        f.savedNumber = Format::bytesSplit(engine.savedBytes()).number;
        f.converted = engine.doneItems().size();
        f.kept = kept;
        f.summaryLine = progress::summaryLine(f.converted, engine.batch() ? engine.activeSeconds() : 0);
        f.batchGaps = progress::batchGaps(items);
        f.failed = failed.size();
        f.keptTitle = progress::keptTitle(failed.size());
        f.keptMessage = progress::keptMessage(failed);
        // Takes it that failed items are among the kept ones, so the remainder was compact
        // already: 5 kept and 2 failed give "3 turned out already compact. Left as they were."
        f.compactLine = progress::compactLine(kept - failed.size());
        f.clearErrorLine = progress::clearErrorLine(engine.lastClearError());
        const OriginalsChoice originals = engine.batch() ? engine.batch()->settings.originals : OriginalsChoice(OriginalsChoice::trash);
        f.guidance = Guidance(progress::guidance(items, engine.unclearedCount(), originals));
        f.clearGuidanceText = progress::clearGuidanceText(engine.unclearedCount());
        f.clearButtonTitle = progress::clearButtonTitle(engine.unclearedCount(), engine.unclearedBytes());
        // A paused batch may be cleared; only a running one, or a clearing under way, prevents it.
        f.canClear = !engine.isClearing() && !phase.isRunning();
    } else {
        // Without a model the screen still gets complete texts: "Pause", "0 of 0" and "working out
        // the time".
        f.bar = progress::barChoice(EnginePhase::idle());
        f.positionText = progress::positionText(0, 0);
        f.finishText = progress::finishText(EnginePhase::idle(), 0, std::nullopt, QDateTime::currentDateTime());
        f.summaryLine = progress::summaryLine(0, 0);
        f.savedNumber = Format::bytesSplit(0).number;
    }

    // Each set is stored before its signal, so handlers read the new values of that set. A
    // rowsChanged handler still sees the earlier current item and figures, which are replaced
    // further down.
    if (!(rows == m_rows)) {
        m_rows = std::move(rows);
        // Reads from m_rows because `rows` has just been moved from.
        m_recentList->update(m_rows.recentList);
        Q_EMIT rowsChanged();
    }
    if (!(now == m_now)) {
        m_now = std::move(now);
        Q_EMIT nowChanged();
    }
    if (!(f == m_f)) {
        m_f = std::move(f);
        Q_EMIT figuresChanged();
    }
}

QVariant ProgressFigures::nowItem() const
{
    return m_now.item ? QVariant::fromValue(QueueItemValue(*m_now.item)) : QVariant();
}

// Progress is kept apart from Figures so that a step which changes nothing else re-evaluates only
// the two progress bindings.
void ProgressFigures::updateProgress()
{
    Progress p;
    if (m_model) {
        p.progress = m_model->engine()->currentProgress();
        p.percent = progress::percentText(p.progress);
    }
    if (!(p == m_progress)) {
        m_progress = p;
        Q_EMIT progressChanged();
    }
}

void ProgressFigures::act()
{
    if (!m_model)
        return;
    ConversionEngine &engine = *m_model->engine();
    // Asks the engine rather than m_f, which may lag behind. Without this test an idle engine
    // would be told to pause, since barChoice() answers "Pause" for it.
    if (!progress::barActs(engine.phase()))
        return;
    if (progress::barChoice(engine.phase()).resumes)
        engine.resume();
    else
        engine.pause();
}

void ProgressFigures::clear()
{
    // Brings canClear up to date first, so a clearing or a run that began since the last refresh
    // stops the request. The model is tested afterwards because the refresh emits signals, whose
    // handlers may change it.
    refresh();
    if (m_model && m_f.canClear)
        m_model->requestClearOriginalsWithConfirm();
}

void ProgressFigures::explainFirstFailed()
{
    if (!m_model)
        return;
    const QList<QueueItem> failed = m_model->engine()->failedItems();
    if (!failed.isEmpty())
        m_model->setWhyItem(failed.first());
}

void ProgressFigures::explain(const QString &id)
{
    if (!m_model)
        return;
    const QList<QueueItem> items = m_model->engine()->items();
    // The index is tested before it is used, so an unknown id ends here quietly.
    if (const auto index = progress::indexOf(items, id); index && progress::isFailed(items.at(*index)))
        m_model->setWhyItem(items.at(*index));
}

QString ProgressTexts::whyExplanation(const QString &reason) const
{
    // Passed on as it is, an empty reason would print empty brackets; turned into none, it gets
    // the fallback wording.
    return progress::whyExplanation(reason.isEmpty() ? std::nullopt : std::optional(reason));
}

QString ProgressTexts::bytes(qint64 bytes) const { return Format::bytesSplit(bytes).text(); }

} // namespace kbl
