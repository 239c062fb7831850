/*
 * Gathers the videos of several libraries into one list without duplicate keys, in a coroutine
 * that waits for each library before asking the next. Progress reports hop to the main thread and
 * count only while their step is the current one.
 */
#include "AppModel/LibraryScan.h"

#include "AppModel/Assign.h"
#include "Formatting/Numbers.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>

namespace kbl {

LibraryScan::LibraryScan(QObject *parent) : QObject(parent) {}

void LibraryScan::setState(State state) { assign(this, m_state, state, &LibraryScan::stateChanged); }

void LibraryScan::setFound(qint64 found) { assign(this, m_found, found, &LibraryScan::foundChanged); }

void LibraryScan::setItems(QList<VideoItem> items) { assign(this, m_items, std::move(items), &LibraryScan::itemsChanged); }

void LibraryScan::setError(std::optional<QString> error)
{
    assign(this, m_error, std::move(error), &LibraryScan::errorChanged);
}

void LibraryScan::setScannedFloor(qint64 floor)
{
    assign(this, m_scannedFloor, floor, &LibraryScan::scannedFloorChanged);
}

void LibraryScan::start()
{
    setState(State::Scanning);
    setFound(0);
    setError(std::nullopt);
}

QCoro::Task<> LibraryScan::collect(QList<MediaLibrary *> libraries, qint64 floor)
{
    // The scan can be destroyed while the coroutine is suspended, so self is checked after
    // co_await before any member is touched.
    QPointer<LibraryScan> self(this);
    const quint64 scanID = ++m_scanCount;

    QList<VideoItem> collected;
    for (qsizetype i = 0; i < libraries.size(); ++i) {
        // With 40 videos from the first library, a report of 5 from the second shows 45.
        const qint64 earlier = collected.size();
        const Step step{scanID, i};
        m_step = step;
        // Called from any thread; the count reaches the scan as a main-thread call of its own.
        std::function<void(qint64)> found = [self, step, earlier](qint64 n) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, step, earlier, n] {
                    // Tested when the queued call runs, since the step may have moved on after it
                    // was posted.
                    if (self && self->m_step == step)
                        self->setFound(saturatingAdd(earlier, n));
                },
                Qt::QueuedConnection);
        };
        auto task = libraries[i]->scan(floor, std::move(found));
        auto result = co_await std::move(task);
        if (!self)
            co_return;
        // A later failure replaces an earlier message; videos already collected stay.
        if (result)
            collected.append(*result);
        else
            setError(result.error().errorDescription());
    }
    m_step = Step{}; // later reports of this scan are dropped

    // Published in one go: the first record of every key wins.
    QList<VideoItem> kept;
    kept.reserve(collected.size());
    QSet<QString> seen;
    for (VideoItem &item : collected) {
        const QString id = item.ref.key();
        if (seen.contains(id))
            continue;
        seen.insert(id);
        kept.append(std::move(item));
    }
    // Taken before the move below empties kept; dropped duplicates can make it lower than the
    // running count.
    const qint64 keptCount = kept.size();
    setItems(std::move(kept));
    setFound(keptCount);
    setScannedFloor(floor);
    // Comes last, so a listener to stateChanged finds the items, count and floor already in place.
    setState(State::Done);
}

} // namespace kbl
