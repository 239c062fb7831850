#pragma once

// Time for the engine and its neighbours: a monotonic clock for sleeps, rests and hold times, the
// wall clock for stored dates, and main-thread timers. Tests use a virtual clock.

#include <QDateTime>
#include <coroutine>
#include <functional>
#include <memory>

namespace kbl {

class EngineClock {
public:
    virtual ~EngineClock() = default;

    // Monotonic seconds since some fixed point.
    virtual double now() const = 0;
    virtual QDateTime wallNow() const = 0;
    // Runs `fn` on the calling (main) thread after `seconds`.
    virtual void schedule(double seconds, std::function<void()> fn) = 0;
    // Lets queued work run until `done` holds or `seconds` have passed; answers `done()`.
    virtual bool waitUntil(const std::function<bool()> &done, double seconds) = 0;

    // The real clock: steady_clock, the system time and Qt timers.
    static EngineClock &system();
};

// A cancellable task's shared state: a cancelled task's sleep ends at once.
class TaskToken {
public:
    static std::shared_ptr<TaskToken> make() { return std::make_shared<TaskToken>(); }

    bool isCancelled() const { return m_cancelled; }
    // Ends a sleep in progress soon (on the next turn of the event loop), never inside this call.
    void cancel();

    struct SleepAwaiter {
        std::shared_ptr<TaskToken> token;
        EngineClock *clock;
        double seconds;
        bool await_ready() const noexcept { return token->m_cancelled; }
        void await_suspend(std::coroutine_handle<> handle);
        void await_resume() const noexcept { token->m_wake = nullptr; }
    };

    // co_await token->sleep(clock, 2.0);
    static SleepAwaiter sleep(const std::shared_ptr<TaskToken> &token, EngineClock &clock, double seconds)
    {
        return SleepAwaiter{token, &clock, seconds};
    }

private:
    bool m_cancelled = false;
    EngineClock *m_clock = nullptr;
    std::function<void()> m_wake; // resumes the pending sleep, at most once
};

} // namespace kbl
