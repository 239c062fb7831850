#pragma once

// The machine's power sources from /sys/class/power_supply, described the way the core reads
// power sources everywhere: one description per source, a map with the keys below.
//
// A battery of type "Battery" whose scope is absent or "System" and that is present is the
// "InternalBattery"; it carries its charge as "Current Capacity" of "Max Capacity" (percent, else
// energy, else charge; a max of 0 when none of them is usable) and the machine's "Power Source
// State". Every other supply is listed under its own sysfs type, with no capacities.

#include "Power/Sysfs.h"

#include <QLatin1String>
#include <QVariantList>
#include <optional>

namespace kbl::power {

inline constexpr QLatin1String typeKey("Type");
inline constexpr QLatin1String currentCapacityKey("Current Capacity");
inline constexpr QLatin1String maxCapacityKey("Max Capacity");
inline constexpr QLatin1String powerSourceStateKey("Power Source State");

inline constexpr QLatin1String internalBatteryType("InternalBattery");
inline constexpr QLatin1String acPowerState("AC Power");
inline constexpr QLatin1String batteryPowerState("Battery Power");

// One QVariantMap per supply, in name order; nothing when there is no power-supply class at all.
// Reads sysfs: keep it off the GUI thread.
std::optional<QVariantList> copyPowerSources(const QString &sysfsRoot = sysfs::root());

} // namespace kbl::power
