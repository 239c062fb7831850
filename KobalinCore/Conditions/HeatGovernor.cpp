/*
 * Keeps one timer for the current warm or nominal run, clearing the other, and uses it to enter or
 * leave a heat pause.
 */
#include "Conditions/HeatGovernor.h"

namespace kbl {

bool HeatGovernor::update(DeviceConditions::Thermal thermal, double now)
{
    using Thermal = DeviceConditions::Thermal;
    const bool warm = thermal > Thermal::nominal;
    if (warm) {
        if (!warmSince)
            warmSince = now;
        coolSince.reset();
        if (pausedForHeat)
            return true; // never ends while warm, even when the reading falls back
    } else {
        warmSince.reset();
        if (!coolSince)
            coolSince = now;
        if (pausedForHeat) {
            // Nominal since 100 with a 120 s cool-down resumes at the first reading from 220 on;
            // one warm reading in between restarts the count.
            if (now - *coolSince >= coolDownSeconds)
                pausedForHeat = false;
            return pausedForHeat;
        }
    }

    const bool hot = thermal >= Thermal::serious;
    switch (HeatLevel::Value(level)) {
    case HeatLevel::early:
        pausedForHeat = warm;
        break;
    case HeatLevel::normal:
        // `warm` guarantees that warmSince is set before it is read.
        pausedForHeat = hot || (warm && now - *warmSince >= holdSeconds);
        break;
    case HeatLevel::late:
        pausedForHeat = hot;
        break;
    }
    return pausedForHeat;
}

} // namespace kbl
