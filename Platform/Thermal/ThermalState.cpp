/*
 * Turns sysfs temperatures and throttling signs into one state from nominal to critical.
 * ThermalReader::read() takes the worst state over the thermal zones and hwmon channels, each
 * judged by stateAt() against the limits collected for it. It then raises the result to serious if
 * throttledNow() has held long enough. The reader carries the last counter sum and the start of
 * the current throttling from call to call, so results depend on regular, successive calls with a
 * clock that never goes back.
 */
#include "Thermal/ThermalState.h"

#include <QDir>
#include <QLatin1String>
#include <QRegularExpression>
#include <algorithm>

namespace kbl::thermal {

namespace {

bool plausible(qint64 milli) { return milli > 0 && milli < highestPlausibleMilli; }

// An empty slot takes the value; a filled one keeps the smaller, so the strictest limit wins in
// whatever order the limits are found.
void lower(std::optional<qint64> &slot, qint64 value) { slot = slot ? std::min(*slot, value) : value; }

std::optional<qint64> plausibleAt(const QString &path)
{
    const auto value = sysfs::readInteger(path);
    return value && plausible(*value) ? value : std::nullopt; // disabled limits read 0 or garbage
}

// What a sensor says of itself; either may be missing.
struct Limits {
    std::optional<qint64> serious;
    std::optional<qint64> critical;
};

int stateAt(qint64 temp, const Limits &limits)
{
    qint64 fairAt = fixedFairMilli;
    qint64 seriousAt = fixedSeriousMilli;
    qint64 criticalAt = fixedCriticalMilli;
    if (limits.serious || limits.critical) {
        criticalAt = limits.critical.value_or(*limits.serious + levelStepMilli);
        // Serious is capped at critical so the levels stay in order: a passive trip at 100000 with
        // a hot trip at 95000 gives serious 95000 and fair 85000.
        seriousAt = std::min(limits.serious.value_or(criticalAt - levelStepMilli), criticalAt);
        fairAt = seriousAt - fairMarginMilli;
    }
    if (temp >= criticalAt)
        return critical;
    if (temp >= seriousAt)
        return serious;
    if (temp >= fairAt)
        return fair;
    return nominal;
}

int zoneState(const QString &zone)
{
    const auto temp = plausibleAt(zone + QLatin1String("/temp"));
    if (!temp)
        return nominal;
    Limits limits;
    // Trips are numbered from 0 without a known count, so the first missing type ends the scan. A
    // trip with an implausible temperature is only skipped, since later ones may still count.
    for (int i = 0;; ++i) {
        const QString trip = zone + QStringLiteral("/trip_point_%1_").arg(i);
        const auto type = sysfs::readText(trip + QLatin1String("type"));
        if (!type)
            break;
        const auto at = plausibleAt(trip + QLatin1String("temp"));
        if (!at)
            continue;
        if (*type == "passive")
            lower(limits.serious, *at);
        else if (*type == "hot")
            lower(limits.critical, *at);
        else if (*type == "critical")
            lower(limits.critical, *at - criticalTripMarginMilli);
    }
    return stateAt(*temp, limits);
}

int hwmonState(const QString &chip, const QByteArray &name)
{
    static const QRegularExpression input(QStringLiteral("^temp(\\d+)_input$"));
    int state = nominal;
    for (const QString &attribute : sysfs::attributes(chip).value_or(QStringList())) {
        const auto match = input.match(attribute);
        if (!match.hasMatch())
            continue;
        const QString channel = chip + QLatin1String("/temp") + match.captured(1);
        const auto temp = plausibleAt(channel + QLatin1String("_input"));
        if (!temp)
            continue;
        Limits limits;
        limits.critical = plausibleAt(channel + QLatin1String("_crit"));
        if (name != "k10temp")
            limits.serious = plausibleAt(channel + QLatin1String("_max"));
        // With a critical limit of 100000, a maximum of 80000 stays the serious limit, while a
        // maximum of 100000, or none, gives 95000.
        if (limits.critical)
            lower(limits.serious, *limits.critical - seriousBelowCritMilli);
        state = std::max(state, stateAt(*temp, limits));
    }
    return state;
}

bool isProcessorCooling(const QByteArray &type)
{
    // Other cooling devices, such as fans, may run above state 0 without the processor being
    // slowed, so they don't count. The prefixes accept types that carry a suffix.
    return type == "Processor" || type == "intel_powerclamp" || type.startsWith("cpufreq-")
        || type.startsWith("thermal-cpufreq");
}

} // namespace

ThermalReader::ThermalReader(QString sysfsRoot)
    : m_root(std::move(sysfsRoot))
{
}

bool ThermalReader::throttledNow()
{
    bool throttled = false;
    const QString thermalClass = m_root + QLatin1String("/class/thermal");
    for (const QString &name : sysfs::entries(thermalClass).value_or(QStringList())) {
        if (!name.startsWith(QLatin1String("cooling_device")))
            continue;
        const QString folder = thermalClass + u'/' + name;
        const auto type = sysfs::readText(folder + QLatin1String("/type"));
        const auto level = sysfs::readInteger(folder + QLatin1String("/cur_state"));
        throttled = throttled || (type && isProcessorCooling(*type) && level && *level > 0);
    }

    // The counters only ever grow; a reading above the last one means throttling in between.
    std::optional<qint64> count;
    const QString cpus = m_root + QLatin1String("/devices/system/cpu");
    for (const QString &cpu : sysfs::entries(cpus).value_or(QStringList())) {
        const QString folder = cpus + u'/' + cpu + QLatin1String("/thermal_throttle/");
        // The counters of all processors go into one sum. Counts shared by a package may be added
        // several times, which does no harm because only a rise matters.
        for (const char *counter : {"core_throttle_count", "package_throttle_count"})
            if (const auto value = sysfs::readInteger(folder + QLatin1String(counter)); value && *value >= 0)
                count = count.value_or(0) + *value;
    }
    throttled = throttled || (count && m_lastThrottleCount && *count > *m_lastThrottleCount);
    // Stored even when a cooling device has already settled the answer, so the next call compares
    // with this reading and not an older one. If no counter could be read, the next call has
    // nothing to compare with.
    m_lastThrottleCount = count;
    return throttled;
}

int ThermalReader::read(double now)
{
    // A zone's hwmon mirror gives its critical trip as temp1_crit, which is never stricter than
    // the zone itself, so reading both changes nothing.
    int state = nominal;
    const QString thermalClass = m_root + QLatin1String("/class/thermal");
    for (const QString &name : sysfs::entries(thermalClass).value_or(QStringList()))
        if (name.startsWith(QLatin1String("thermal_zone")))
            state = std::max(state, zoneState(thermalClass + u'/' + name));
    const QString hwmonClass = m_root + QLatin1String("/class/hwmon");
    for (const QString &name : sysfs::entries(hwmonClass).value_or(QStringList())) {
        const QString chip = hwmonClass + u'/' + name;
        state = std::max(state, hwmonState(chip, sysfs::readText(chip + QLatin1String("/name")).value_or(QByteArray())));
    }

    // Runs on each reading, even when the state is already critical, to keep the counter sum
    // current. One reading without throttling restarts the wait.
    if (!throttledNow()) {
        m_throttledSince.reset();
        return state;
    }
    if (!m_throttledSince)
        m_throttledSince = now;
    // Throttling first seen at 100.0 leaves the state alone at 108.0 and makes it at least serious
    // from 110.0; a critical state stays critical.
    return now - *m_throttledSince >= sustainedThrottleSeconds ? std::max(state, serious) : state;
}

} // namespace kbl::thermal
