#pragma once

// Timing and reporting helpers shared by the benchmarks.

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <time.h>

namespace kbl::bench {

// Wall-clock seconds the work takes.
inline double seconds(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor seconds the whole process has used so far, every thread counted.
inline double processorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The middle value (the upper one of an even count).
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A case's aim and whether it was met, as the last fields of its JSON line (without the braces):
// "aim":"<= 1.0x the peer","met":true. The aim is plain ASCII text without quotes.
inline std::string aimFields(std::string_view aim, bool met)
{
    return "\"aim\":\"" + std::string(aim) + "\",\"met\":" + (met ? "true" : "false");
}

} // namespace kbl::bench
