#pragma once

// Runs blocking work on the global thread pool and awaits it from a coroutine.
//
// The future is kept in a named local: with g++ 12, awaiting a QtConcurrent::run() call whose
// argument is a capturing lambda written inside the co_await expression destroys that lambda
// twice.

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
