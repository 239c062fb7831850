#pragma once

// Keeps recent readings of heat and power, taken on a worker thread every couple of seconds, so
// that the main thread can ask at any moment without waiting for sysfs.

#include "Power/Sysfs.h"
#include "Thermal/ThermalState.h"

#include <QString>
#include <QVariantList>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace kbl {

struct DeviceReadings {
    int thermalState = 0;                     // as thermal::ThermalReader gives it
    std::optional<QVariantList> powerSources; // as power::copyPowerSources gives them
};

class DeviceSampler {
public:
    static constexpr std::chrono::milliseconds defaultInterval{2000};

    // Takes the first reading on the calling thread, then refreshes every `interval`.
    explicit DeviceSampler(QString sysfsRoot = sysfs::root(), std::chrono::milliseconds interval = defaultInterval);
    DeviceSampler(const DeviceSampler &) = delete;
    DeviceSampler &operator=(const DeviceSampler &) = delete;

    // The latest readings; never touches sysfs.
    DeviceReadings latest() const;

    // The process-wide sampler over sysfs::root(), started at its first use.
    static DeviceSampler &shared();

private:
    void run(std::stop_token stop);
    DeviceReadings readDevice(); // on the sampling thread (first: the constructing one)

    const QString m_root;
    thermal::ThermalReader m_thermal;
    const std::chrono::milliseconds m_interval;
    mutable std::mutex m_mutex;
    std::condition_variable_any m_wake;
    DeviceReadings m_latest;
    std::jthread m_thread; // last: stopped and joined before the rest goes
};

} // namespace kbl
