/*
 * Turns sampler readings and volume queries into plain values, with a fallback wherever the
 * platform reports nothing usable. current() and macPower() fetch the latest shared reading and
 * hand it to the functions ending in From, which work on their argument alone. freeSpace() and
 * volume() climb from the path to an existing ancestor in the same way, so both speak of the same
 * place even for a file not yet created.
 */
#include "Conditions/ConditionsReader.h"

#include "Files/VolumeSpace.h"
#include "Power/PowerSources.h"

#include <QFileInfo>
#include <QStringList>
#include <QVariantMap>
#include <limits>

namespace kbl {

namespace {

// Yields nothing for doubles, strings and unsigned values above the qint64 maximum, which would
// otherwise turn negative; callers then use their own defaults.
std::optional<qint64> integerValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::ULongLong:
        if (value.toULongLong() <= quint64(std::numeric_limits<qint64>::max()))
            return value.toLongLong();
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

bool isString(const QVariant &value) { return value.typeId() == QMetaType::QString; }

// A path as URL path components: "/a/b" is "/", "a", "b"; dropping the last gives "/a", then "/".
struct Components {
    bool absolute = false;
    QStringList parts;

    explicit Components(const QString &path)
        : absolute(path.startsWith(u'/'))
        , parts(path.split(u'/', Qt::SkipEmptyParts))
    {
    }
    // The root counts as a component, so "/" has 1 and "/a/b" has 3.
    qsizetype count() const { return parts.size() + (absolute ? 1 : 0); }
    QString path() const { return (absolute ? QStringLiteral("/") : QString()) + parts.join(u'/'); }
};

} // namespace

DeviceConditions ConditionsReader::current() { return conditionsFrom(DeviceSampler::shared().latest()); }

DeviceConditions ConditionsReader::conditionsFrom(const DeviceReadings &readings)
{
    const auto thermal = DeviceConditions::Thermal::fromRaw(readings.thermalState).value_or(DeviceConditions::Thermal::nominal);
    const MacPower power = macPowerFrom(readings.powerSources);
    return DeviceConditions{thermal, power.level, power.pluggedIn};
}

MacPower ConditionsReader::macPower() { return macPowerFrom(DeviceSampler::shared().latest().powerSources); }

MacPower ConditionsReader::macPowerFrom(const std::optional<QVariantList> &powerSources)
{
    if (!powerSources || powerSources->isEmpty())
        return {std::nullopt, true};

    std::optional<QVariantMap> battery;
    // The first internal battery wins; entries that are not maps are skipped.
    for (const QVariant &entry : *powerSources) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        QVariantMap description = entry.toMap();
        const QVariant type = description.value(power::typeKey);
        if (isString(type) && type.toString() == power::internalBatteryType) {
            battery = std::move(description);
            break;
        }
    }
    if (!battery)
        return {std::nullopt, true};

    // With the maximum missing, a current capacity of 80 reads as 80 / 100 = 0.8; a missing
    // current capacity reads as empty.
    const qint64 current = integerValue(battery->value(power::currentCapacityKey)).value_or(0);
    const qint64 max = integerValue(battery->value(power::maxCapacityKey)).value_or(100);
    const QVariant state = battery->value(power::powerSourceStateKey);

    MacPower result;
    // Below 1 the level stays absent, which also avoids dividing by zero.
    if (max >= 1)
        result.level = double(current) / double(max);
    // Once a battery is found, a missing or non-string state means unplugged, the opposite of the
    // answer without a battery.
    result.pluggedIn = isString(state) && state.toString() == power::acPowerState;
    return result;
}

namespace {

// `path`, or its nearest existing ancestor, or the root.
QString nearestExisting(const QString &path)
{
    Components at(path);
    // If only "/a" exists, "/a/b/c" is tried, then "/a/b", then "/a". Stopping at one component
    // keeps the root, or the first part of a relative path, even if that does not exist.
    while (!QFileInfo::exists(at.path()) && at.count() >= 2)
        at.parts.removeLast();
    return at.path();
}

} // namespace

qint64 ConditionsReader::freeSpace(const QString &path)
{
    const auto capacities = files::volumeCapacities(nearestExisting(path));
    if (!capacities)
        return 0;
    // A figure of zero is treated like a missing one and falls through to the plain available
    // bytes.
    if (capacities->importantUsage && *capacities->importantUsage > 0)
        return *capacities->importantUsage;
    return capacities->available.value_or(0);
}

VolumeSummary ConditionsReader::volumeSummary(const QString &path)
{
    // The total is asked of the path as given, while the free bytes may come from an ancestor.
    const auto capacities = files::volumeCapacities(path);
    const qint64 total = capacities ? capacities->total.value_or(0) : 0;
    return {total, freeSpace(path)};
}

std::optional<quint64> ConditionsReader::volume(const QString &path)
{
    return files::volumeDevice(nearestExisting(path));
}

} // namespace kbl
