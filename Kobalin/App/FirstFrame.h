#pragma once

// The start-up benchmark's hook: when KBL_FIRST_FRAME_FILE names a file, the first frame the
// window shows writes the monotonic time in nanoseconds and the process's peak memory in kB there,
// then `then` runs (the benchmark quits). Without the variable nothing happens.

#include <QQuickWindow>
#include <functional>

namespace kbl::shell {

void reportFirstFrame(QQuickWindow *window, std::function<void()> then);

} // namespace kbl::shell
