/*
 * Runs a worker thread that reads heat and power through readDevice() and publishes the result in
 * m_latest, which latest() copies out under m_mutex. A caller therefore waits at most for a copy
 * or a swap.
 */
#include "Thermal/DeviceSampler.h"

#include "Power/PowerSources.h"
#include "Thermal/ThermalState.h"

#include <pthread.h>

namespace kbl {

namespace {

double monotonicSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

// Members initialise in declaration order, so the first reading is in m_latest before the thread
// starts and needs no lock.
DeviceSampler::DeviceSampler(QString sysfsRoot, std::chrono::milliseconds interval)
    : m_root(std::move(sysfsRoot))
    , m_thermal(m_root)
    , m_interval(interval)
    , m_latest(readDevice())
    , m_thread([this](std::stop_token stop) { run(std::move(stop)); })
{
}

DeviceReadings DeviceSampler::latest() const
{
    std::lock_guard lock(m_mutex);
    return m_latest;
}

DeviceSampler &DeviceSampler::shared()
{
    static DeviceSampler sampler;
    return sampler;
}

void DeviceSampler::run(std::stop_token stop)
{
    pthread_setname_np(pthread_self(), "kbl.conditions");
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            // Ends early when the owner goes: std::jthread asks to stop, which wakes this wait.
            m_wake.wait_for(lock, stop, m_interval, [] { return false; });
            if (stop.stop_requested())
                return;
        }
        DeviceReadings fresh = readDevice(); // outside the lock: reads can be slow
        std::lock_guard lock(m_mutex);
        m_latest = std::move(fresh);
    }
}

DeviceReadings DeviceSampler::readDevice()
{
    // Needs no lock for m_thermal, whose throttling history changes here: the constructor's call
    // finishes before the worker's first one.
    return {m_thermal.read(monotonicSeconds()), power::copyPowerSources(m_root)};
}

} // namespace kbl
