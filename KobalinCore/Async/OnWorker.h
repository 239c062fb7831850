#pragma once

// Runs blocking work on the global thread pool and awaits it from a coroutine.
//
// g++ 12 destroys a lambda twice when it is written inside a co_await expression (as the
// argument of QtConcurrent::run() or of any call there). So the work is started in a statement
// of its own and the task awaited after:
//     auto task = onWorker([=] { return slowThing(a, b); });
//     co_return co_await std::move(task);

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <type_traits>

namespace kbl {

template <class F>
auto onWorker(F work, QThreadPool *pool = QThreadPool::globalInstance()) -> QCoro::Task<std::invoke_result_t<F>>
{
    QFuture<std::invoke_result_t<F>> future = QtConcurrent::run(pool, std::move(work));
    co_return co_await future;
}

} // namespace kbl
