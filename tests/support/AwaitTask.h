#pragma once

// Runs a coroutine to its end on the real event loop, for tests of code that works on threads.

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <functional>
#include <optional>

namespace kbl::testing {

namespace detail {
template <class T>
QCoro::Task<> store(QCoro::Task<T> task, std::optional<T> &out)
{
    out = co_await std::move(task);
}
} // namespace detail

// Processes events until `done` holds or `seconds` pass; answers `done()`.
inline bool spinUntil(const std::function<bool()> &done, double seconds = 60)
{
    QDeadlineTimer deadline(qint64(seconds * 1000));
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// The task's result, or none when it did not end within `seconds`.
template <class T>
std::optional<T> awaitTask(QCoro::Task<T> task, double seconds = 60)
{
    std::optional<T> out;
    detail::store(std::move(task), out);
    spinUntil([&] { return out.has_value(); }, seconds);
    return out;
}

// The task's result, waiting for it on a local event loop as long as it takes (QCoro::waitFor
// needs a default-constructible result).
template <class T>
T await(QCoro::Task<T> task)
{
    std::optional<T> result;
    QEventLoop loop;
    auto run = [&]() -> QCoro::Task<> { // a named closure: it outlives the task it starts
        result.emplace(co_await task);
        loop.quit();
    };
    auto running = run();
    if (!result)
        loop.exec();
    return std::move(*result);
}

} // namespace kbl::testing
