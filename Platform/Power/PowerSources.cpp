/*
 * Turns the power-supply folders of sysfs into a list of descriptions. A first pass reads each
 * folder into a Supply, a second asks the outside supplies whether one is online, and a third
 * builds the maps. The second must be finished before the third, since a battery's power state
 * depends on supplies that may come later in name order.
 */
#include "Power/PowerSources.h"

#include <QVariantMap>

namespace kbl::power {

namespace {

struct Supply {
    QString folder;
    QByteArray type;
    QByteArray scope;
    // Both stay empty when the attribute is missing or no number, which is not the same as 0.
    std::optional<qint64> present;
    std::optional<qint64> online;
};

// A battery without a "present" attribute counts as present; only an explicit 0 rules it out. It
// is then listed under its plain type.
bool isSystemBattery(const Supply &s)
{
    return s.type == "Battery" && (s.scope.isEmpty() || s.scope == "System") && s.present.value_or(1) != 0;
}

// Supplies that feed the machine from outside: the charger, USB power, a charging pad.
bool isExternalSupply(const Supply &s)
{
    return (s.type == "Mains" || s.type.startsWith("USB") || s.type == "Wireless") && s.scope != "Device";
}

// Charge as a (current, max) pair in one unit; max 0 when the battery gives nothing usable.
std::pair<qint64, qint64> capacities(const QString &folder)
{
    if (const auto percent = sysfs::readInteger(folder + QLatin1String("/capacity")))
        return {*percent, 100};
    // Both halves must come from the same pair, as energy and charge are different units. With
    // energy_now but no energy_full, the charge pair is tried.
    for (const auto &[now, full] : {std::pair{"/energy_now", "/energy_full"}, std::pair{"/charge_now", "/charge_full"}}) {
        const auto current = sysfs::readInteger(folder + QLatin1String(now));
        const auto max = sysfs::readInteger(folder + QLatin1String(full));
        if (current && max)
            return {*current, *max};
    }
    return {0, 0};
}

} // namespace

std::optional<QVariantList> copyPowerSources(const QString &sysfsRoot)
{
    const QString classFolder = sysfsRoot + QLatin1String("/class/power_supply");
    const auto names = sysfs::entries(classFolder);
    if (!names)
        return std::nullopt;

    QList<Supply> supplies;
    for (const QString &name : *names) {
        const QString folder = classFolder + u'/' + name;
        supplies.append({folder, sysfs::readText(folder + QLatin1String("/type")).value_or(QByteArray()),
                         sysfs::readText(folder + QLatin1String("/scope")).value_or(QByteArray()),
                         sysfs::readInteger(folder + QLatin1String("/present")), sysfs::readInteger(folder + QLatin1String("/online"))});
    }

    // The charger counts when any outside supply says so; with none reporting, the battery's own
    // status tells.
    bool reported = false;
    bool online = false;
    for (const Supply &s : supplies) {
        if (isExternalSupply(s) && s.online) {
            reported = true;
            // Only 1 counts as online, but any number read marks the supply as reporting.
            online = online || *s.online == 1;
        }
    }

    QVariantList list;
    for (const Supply &s : supplies) {
        QVariantMap description;
        if (isSystemBattery(s)) {
            const auto [current, max] = capacities(s.folder);
            // A status that is missing or anything but "Discharging", such as "Full", counts as
            // being on the charger.
            const bool onCharger =
                reported ? online : sysfs::readText(s.folder + QLatin1String("/status")).value_or(QByteArray()) != "Discharging";
            description.insert(typeKey, QString(internalBatteryType));
            description.insert(currentCapacityKey, current);
            description.insert(maxCapacityKey, max);
            description.insert(powerSourceStateKey, QString(onCharger ? acPowerState : batteryPowerState));
        } else if (!s.type.isEmpty()) {
            description.insert(typeKey, QString::fromUtf8(s.type));
        }
        // Appended even when empty, so the list keeps one entry per supply.
        list.append(description);
    }
    return list;
}

} // namespace kbl::power
