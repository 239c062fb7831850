#pragma once

// The machine's thermal state, 0 nominal, 1 fair, 2 serious, 3 critical, worked out from every
// temperature sensor with the limits it gives, and from throttling.
//
// Sensors and their limits:
// - thermal zones in /sys/class/thermal: serious from the lowest passive trip, critical from the
//   lowest hot trip or 5 °C below the lowest critical trip (fan trips of type "active" are left out);
// - hwmon channels in /sys/class/hwmon (temp<n>_input): critical at temp<n>_crit, serious at
//   temp<n>_max or 5 °C below the critical limit, whichever is lower. k10temp's temp1_max is a
//   constant 70 °C, the point of full fan cooling rather than a limit, and is left out.
// A sensor with one limit gets the other 10 °C away; fair starts 10 °C below serious. A sensor
// with no limits at all uses fixed temperatures at and above the limits desktop processors are
// built to run at, so a normal encode on a desktop never counts as warm.
//
// Throttling counts as serious once it has lasted: a processor cooling device above state 0, or
// the kernel's thermal_throttle counters rising between readings, without a break for
// `sustainedThrottleSeconds`. Nothing to read (virtual machines) means nominal.

#include "Power/Sysfs.h"

#include <QString>
#include <optional>

namespace kbl::thermal {

inline constexpr int nominal = 0;
inline constexpr int fair = 1;
inline constexpr int serious = 2;
inline constexpr int critical = 3;

// Temperatures in millidegrees Celsius, as sysfs gives them.
inline constexpr int criticalTripMarginMilli = 5'000; // critical this far below a zone's critical trip
inline constexpr int seriousBelowCritMilli = 5'000;   // serious this far below an hwmon critical limit
inline constexpr int fairMarginMilli = 10'000;        // fair this far below the serious threshold
inline constexpr int levelStepMilli = 10'000;         // between serious and critical when one is derived
// Sensors that give no limits: above where desktop processors hold themselves under full load.
inline constexpr int fixedFairMilli = 100'000;
inline constexpr int fixedSeriousMilli = 105'000;
inline constexpr int fixedCriticalMilli = 110'000;
// Readings outside (0, 200 °C) are sensors that are off or broken.
inline constexpr int highestPlausibleMilli = 200'000;

inline constexpr double sustainedThrottleSeconds = 10;

// Keeps what throttling needs between readings; one reader per sampling thread.
class ThermalReader {
public:
    explicit ThermalReader(QString sysfsRoot = sysfs::root());

    // The state now; `now` is monotonic seconds. Reads sysfs (ACPI reads can take tens of
    // milliseconds): keep it off the GUI thread.
    int read(double now);

private:
    bool throttledNow();

    QString m_root;
    std::optional<qint64> m_lastThrottleCount;
    std::optional<double> m_throttledSince;
};

} // namespace kbl::thermal
