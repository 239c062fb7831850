#pragma once

// The machine's thermal state, 0 nominal, 1 fair, 2 serious, 3 critical, worked out from the
// thermal zones in /sys/class/thermal and their trip points (passive, hot, critical; fan steps
// of type "active" are left out), and from processor cooling devices that are throttling.
//
// Per zone: critical from a little below its lowest hot or critical trip, serious from its lowest
// passive trip, fair from 10 °C below that. A zone without those trips uses fixed temperatures.
// Any processor cooling device at work means serious or worse. Nothing to read (virtual machines)
// means nominal.

#include "Power/Sysfs.h"

#include <QString>

namespace kbl::thermal {

inline constexpr int nominal = 0;
inline constexpr int fair = 1;
inline constexpr int serious = 2;
inline constexpr int critical = 3;

// Temperatures in millidegrees Celsius, as sysfs gives them.
inline constexpr int criticalTripMarginMilli = 5'000; // critical this far below a critical trip
inline constexpr int fairMarginMilli = 10'000;        // fair this far below the serious threshold
inline constexpr int levelStepMilli = 10'000;         // between serious and critical when one is derived
inline constexpr int fixedCriticalMilli = 95'000;     // zones without trip points
inline constexpr int fixedSeriousMilli = 85'000;
// Readings outside (0, 200 °C) are sensors that are off or broken.
inline constexpr int highestPlausibleMilli = 200'000;

// Reads sysfs (ACPI reads can take tens of milliseconds): keep it off the GUI thread.
int thermalState(const QString &sysfsRoot = sysfs::root());

} // namespace kbl::thermal
