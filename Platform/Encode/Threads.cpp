/*
 * Derives thread counts from the number of cores, and tests by trial whether the process can start
 * a given number of threads.
 */
#include "Encode/Threads.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace kbl::encode {

int coreCount()
{
    // hardware_concurrency() may answer 0 when the count is unknown.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

int pictureDecoderThreads()
{
    return std::min(coreCount() + 1, 16);
}

int scalerThreads()
{
    return std::min(coreCount(), 8);
}

int x265PoolThreads()
{
    return std::min(coreCount(), 32);
}

int x265FrameThreads()
{
    const int cores = coreCount();
    // For example, 12 cores give 3.
    return cores >= 32 ? 6 : cores >= 16 ? 5 : cores >= 8 ? 3 : cores >= 4 ? 2 : 1;
}

bool canStartThreads(int count)
{
    std::mutex lock;
    std::condition_variable released;
    bool release = false;
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(std::max(0, count)));
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        try {
            threads.emplace_back([&] {
                // Each thread parks here, so all of them exist at the same time.
                std::unique_lock hold(lock);
                released.wait(hold, [&] { return release; });
            });
        } catch (const std::system_error &) {
            // The threads already started must still be released and joined below: destroying a
            // joinable std::thread ends the process.
            ok = false;
            break;
        }
    }
    {
        std::lock_guard hold(lock);
        release = true;
    }
    released.notify_all();
    for (std::thread &t : threads)
        t.join();
    return ok;
}

} // namespace kbl::encode
