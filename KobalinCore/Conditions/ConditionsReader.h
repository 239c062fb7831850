#pragma once

// Readers of the machine's state: heat and power for DeviceConditions, and free space. No state
// of their own; heat and power come from the platform's sampler, so every call answers at once.
// Any thread.

#include "Conditions/DeviceConditions.h"
#include "Thermal/DeviceSampler.h"

#include <QString>
#include <QVariantList>
#include <optional>

namespace kbl {

struct MacPower {
    std::optional<double> level; // charge as a fraction of full
    bool pluggedIn = true;

    bool operator==(const MacPower &) const = default;
};

struct VolumeSummary {
    qint64 total = 0;
    qint64 free = 0;

    bool operator==(const VolumeSummary &) const = default;
};

class ConditionsReader {
public:
    ConditionsReader() = delete;

    static DeviceConditions current();
    // From given readings: a thermal state outside 0...3 counts as nominal.
    static DeviceConditions conditionsFrom(const DeviceReadings &readings);

    // The internal battery: its level, and whether the charger feeds the machine. A machine without
    // one counts as plugged in with no level.
    static MacPower macPower();
    // Over a list of power-source descriptions (QVariantMaps keyed as in Power/PowerSources.h).
    static MacPower macPowerFrom(const std::optional<QVariantList> &powerSources);

    // Free bytes on the volume holding `path`, or its nearest existing ancestor; 0 when unknown.
    static qint64 freeSpace(const QString &path);
    // The volume of `path` itself: its size (0 when unknown) and freeSpace(path).
    static VolumeSummary volumeSummary(const QString &path);
    // The device number of the volume that freeSpace(path) measures; none when it cannot be told.
    static std::optional<quint64> volume(const QString &path);
};

} // namespace kbl
