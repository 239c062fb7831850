#pragma once

// An awaitable that parks the awaiting coroutine in a handle the test resumes when it likes.
//
//   co_await ParkIn{&m_waiting};   ...   std::exchange(m_waiting, nullptr).resume();

#include <coroutine>

namespace kbl::testing {

struct ParkIn {
    std::coroutine_handle<> *slot;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const noexcept { *slot = handle; }
    void await_resume() const noexcept {}
};

} // namespace kbl::testing
