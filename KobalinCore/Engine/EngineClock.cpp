/*
 * Backs the engine's clock with steady_clock, UTC wall time and Qt timers, and implements the
 * cancellable sleep. A sleep leaves its resume function with both the timer and the token, so
 * whichever fires first wakes the coroutine.
 */
#include "Engine/EngineClock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cmath>

namespace kbl {

namespace {

class SystemClock final : public EngineClock {
public:
    double now() const override
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    QDateTime wallNow() const override { return QDateTime::currentDateTimeUtc(); }

    void schedule(double seconds, std::function<void()> fn) override
    {
        // Negative delays become 0, and 0.0015 s rounds to 2 ms.
        const auto ms = std::chrono::milliseconds(std::llround(std::max(0.0, seconds) * 1000.0));
        QTimer::singleShot(ms, Qt::PreciseTimer, QCoreApplication::instance(), std::move(fn));
    }

    bool waitUntil(const std::function<bool()> &done, double seconds) override
    {
        QDeadlineTimer deadline(std::chrono::milliseconds(std::llround(seconds * 1000.0)));
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        return done();
    }
};

} // namespace

EngineClock &EngineClock::system()
{
    static SystemClock clock;
    return clock;
}

void TaskToken::cancel()
{
    m_cancelled = true;
    if (m_wake && m_clock) {
        // Moving the wake out first means a second cancel finds nothing to schedule.
        auto wake = std::move(m_wake);
        m_wake = nullptr;
        m_clock->schedule(0, std::move(wake));
    }
}

void TaskToken::SleepAwaiter::await_suspend(std::coroutine_handle<> handle)
{
    // The timer cannot be withdrawn after a cancel, so both copies share this flag; the later one
    // returns without touching a handle that may already be destroyed.
    auto resumed = std::make_shared<bool>(false);
    auto resume = [handle, resumed] {
        if (*resumed)
            return;
        *resumed = true;
        handle.resume();
    };
    token->m_clock = clock;
    token->m_wake = resume;
    clock->schedule(seconds, resume);
}

} // namespace kbl
