#pragma once

// Decides from a stream of thermal readings whether the batch must stand still for heat, with a
// hold before pausing (by heat level) and a cool-down before going on.

#include "Conditions/DeviceConditions.h"
#include "Models/ConversionSettings.h"

#include <optional>

namespace kbl {

// Times are seconds on a monotonic clock (the engine's clock `now()`).
struct HeatGovernor {
    static constexpr double defaultHoldSeconds = 60;
    static constexpr double defaultCoolDownSeconds = 120;

    explicit HeatGovernor(HeatLevel level) : level(level) {}

    HeatLevel level;
    double holdSeconds = defaultHoldSeconds;         // at `normal`: warm this long before pausing
    double coolDownSeconds = defaultCoolDownSeconds; // nominal this long before a heat pause ends
    std::optional<double> warmSince;                 // start of the unbroken run of warm readings
    std::optional<double> coolSince;                 // start of the unbroken run of nominal readings
    bool pausedForHeat = false;

    // Takes one reading made at `now`; answers whether the work must pause (the new pausedForHeat).
    bool update(DeviceConditions::Thermal thermal, double now);

    bool operator==(const HeatGovernor &) const = default;
};

} // namespace kbl
