/*
 * Gives GoogleTest readable output for MacPower and DeviceConditions, found through namespace kbl;
 * the second wraps its battery fields in a MacPower so that both print power alike.
 */
#pragma once

// Readable failure messages for the conditions records.

#include "Conditions/ConditionsReader.h"

#include <ostream>

namespace kbl {

inline void PrintTo(const MacPower &p, std::ostream *os)
{
    *os << "{level ";
    if (p.level)
        *os << *p.level;
    else
        *os << "absent";
    *os << ", " << (p.pluggedIn ? "plugged in" : "on battery") << '}';
}

inline void PrintTo(const DeviceConditions &c, std::ostream *os)
{
    *os << "{thermal " << c.thermal.rawValue() << ", ";
    PrintTo(MacPower{c.batteryLevel, c.isPluggedIn}, os);
    *os << '}';
}

} // namespace kbl
