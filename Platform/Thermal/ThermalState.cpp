#include "Thermal/ThermalState.h"

#include <QLatin1String>
#include <algorithm>
#include <optional>

namespace kbl::thermal {

namespace {

bool plausible(qint64 milli) { return milli > 0 && milli < highestPlausibleMilli; }

void lower(std::optional<qint64> &slot, qint64 value) { slot = slot ? std::min(*slot, value) : value; }

int zoneState(const QString &zone)
{
    const auto temp = sysfs::readInteger(zone + QLatin1String("/temp"));
    if (!temp || !plausible(*temp))
        return nominal;

    std::optional<qint64> passive;
    std::optional<qint64> top; // where critical begins
    for (int i = 0;; ++i) {
        const QString trip = zone + QStringLiteral("/trip_point_%1_").arg(i);
        const auto type = sysfs::readText(trip + QLatin1String("type"));
        if (!type)
            break;
        const auto at = sysfs::readInteger(trip + QLatin1String("temp"));
        if (!at || !plausible(*at))
            continue; // disabled trips read 0 or garbage
        if (*type == "passive")
            lower(passive, *at);
        else if (*type == "hot")
            lower(top, *at);
        else if (*type == "critical")
            lower(top, *at - criticalTripMarginMilli);
    }

    qint64 seriousAt = fixedSeriousMilli;
    qint64 criticalAt = fixedCriticalMilli;
    if (passive && top) {
        seriousAt = *passive;
        criticalAt = *top;
    } else if (passive) {
        seriousAt = *passive;
        criticalAt = std::max<qint64>(fixedCriticalMilli, seriousAt + levelStepMilli);
    } else if (top) {
        criticalAt = *top;
        seriousAt = std::min<qint64>(fixedSeriousMilli, criticalAt - levelStepMilli);
    }

    if (*temp >= criticalAt)
        return critical;
    if (*temp >= seriousAt)
        return serious;
    if (*temp >= seriousAt - fairMarginMilli)
        return fair;
    return nominal;
}

bool isProcessorCooling(const QByteArray &type)
{
    return type == "Processor" || type == "intel_powerclamp" || type.startsWith("cpufreq-")
        || type.startsWith("thermal-cpufreq");
}

} // namespace

int thermalState(const QString &sysfsRoot)
{
    const QString classFolder = sysfsRoot + QLatin1String("/class/thermal");
    const auto names = sysfs::entries(classFolder);
    if (!names)
        return nominal;

    int state = nominal;
    bool throttled = false;
    for (const QString &name : *names) {
        const QString folder = classFolder + u'/' + name;
        if (name.startsWith(QLatin1String("thermal_zone"))) {
            state = std::max(state, zoneState(folder));
        } else if (name.startsWith(QLatin1String("cooling_device"))) {
            const auto type = sysfs::readText(folder + QLatin1String("/type"));
            const auto level = sysfs::readInteger(folder + QLatin1String("/cur_state"));
            throttled = throttled || (type && isProcessorCooling(*type) && level && *level > 0);
        }
    }
    return throttled ? std::max(state, serious) : state;
}

} // namespace kbl::thermal
