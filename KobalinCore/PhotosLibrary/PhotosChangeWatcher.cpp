/*
 * Folds notifications from the store's observer and from the catalogue watch into one pending
 * flag. The first one queues a hop to the main thread, which starts the timer; the timer clears
 * the flag and runs the callback. The shared State is held weakly by queued work, so destroying
 * the watcher cancels what still waits.
 */
#include "PhotosLibrary/PhotosChangeWatcher.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace kbl {

namespace {

constexpr double foldSeconds = 1.0;

} // namespace

PhotosChangeWatcher::PhotosChangeWatcher(std::function<void()> onChange, photos::PhotoStore &store,
                                         EngineClock &clock)
    : m_store(store)
    , m_state(std::make_shared<State>())
{
    m_state->onChange = std::move(onChange);
    m_state->clock = &clock;
    m_store.registerChangeObserver(this);
    // Checked once: a store opened later gets no file watch from this object.
    if (m_store.isOpen())
        m_outside = std::make_unique<photos::CatalogueWatch>(m_store.catalogueFile(), [this] { photoLibraryDidChange({}); });
}

PhotosChangeWatcher::~PhotosChangeWatcher()
{
    // The watch goes first because its callback calls into this object, and m_state last because
    // both sources read it.
    m_outside.reset();
    m_store.unregisterChangeObserver(this); // waits for a notification in progress
    m_state.reset();
}

void PhotosChangeWatcher::photoLibraryDidChange(const photos::ChangeDetails &)
{
    const std::shared_ptr<State> state = m_state;
    if (!state)
        return;
    {
        std::lock_guard<std::mutex> locker(state->lock);
        if (state->pending)
            return; // folded into the call already scheduled
        state->pending = true;
    }
    // Timers belong to the main thread: hop there, then wait the second out.
    std::weak_ptr<State> weak = state;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak] {
            const std::shared_ptr<State> alive = weak.lock();
            if (!alive)
                return;
            alive->clock->schedule(foldSeconds, [weak] { fire(weak); });
        },
        Qt::QueuedConnection);
}

void PhotosChangeWatcher::fire(const std::weak_ptr<State> &weak)
{
    const std::shared_ptr<State> state = weak.lock();
    if (!state)
        return; // the watcher is gone
    {
        std::lock_guard<std::mutex> locker(state->lock);
        // Cleared before the callback, so a change arriving while onChange runs schedules another
        // call instead of being lost.
        state->pending = false;
    }
    if (state->onChange)
        state->onChange();
}

} // namespace kbl
