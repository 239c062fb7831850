/*
 * Builds a fake sysfs tree that lasts as long as the SysfsTree object, whose QTemporaryDir removes
 * it at the end. The helpers for supplies, thermal zones, hwmon chips and cooling devices turn
 * their arguments into name and value pairs and pass them to device(), which writes them as files
 * under class/. Throttle counts live under devices/system/cpu instead, so they are written
 * directly. root() is the folder that holds both branches.
 */
#pragma once

// A small sysfs tree in a temporary folder: class folders with device folders and attribute files.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <utility>
#include <vector>

namespace kbl::testing {

using Attributes = std::vector<std::pair<QString, QString>>;

class SysfsTree {
public:
    QString root() const { return m_dir.path(); }

    // Writes each attribute as the kernel shows it, with a trailing newline.
    void device(const QString &classFolder, const QString &name, const Attributes &attributes)
    {
        const QString folder = m_dir.filePath(QStringLiteral("class/") + classFolder + u'/' + name);
        // A fatal assertion returns from this helper alone; the calling test carries on unless it
        // checks for the failure itself.
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const auto &[key, value] : attributes) {
            QFile file(folder + u'/' + key);
            // Truncate replaces an earlier value, but files that a later call leaves out stay:
            // zone(0, 60) after a zone 0 with one trip keeps its trip_point_0 files.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write((value + u'\n').toUtf8());
        }
    }
    // Gives a class folder without devices, which differs from a class folder that doesn't exist.
    void emptyClass(const QString &classFolder) { ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("class/") + classFolder))); }

    void supply(const QString &name, const Attributes &attributes) { device(QStringLiteral("power_supply"), name, attributes); }

    // A thermal zone at `celsius` with trip points given as (type, °C).
    void zone(int n, double celsius, const std::vector<std::pair<QString, double>> &trips = {})
    {
        Attributes attributes{{QStringLiteral("type"), QStringLiteral("x86_pkg_temp")}, {QStringLiteral("temp"), milli(celsius)}};
        for (std::size_t i = 0; i < trips.size(); ++i) {
            attributes.push_back({QStringLiteral("trip_point_%1_type").arg(i), trips[i].first});
            attributes.push_back({QStringLiteral("trip_point_%1_temp").arg(i), milli(trips[i].second)});
        }
        device(QStringLiteral("thermal"), QStringLiteral("thermal_zone%1").arg(n), attributes);
    }
    // One temperature channel of a hwmon chip, with the limits the chip gives.
    struct Channel {
        double celsius = 0;
        std::optional<double> max;
        std::optional<double> crit;
    };
    void hwmon(int n, const QString &name, const std::vector<Channel> &channels)
    {
        Attributes attributes{{QStringLiteral("name"), name}};
        for (std::size_t i = 0; i < channels.size(); ++i) {
            // Channels are numbered from 1, unlike trip points, so channels[0] becomes
            // temp1_input. A limit without a value gets no file.
            const QString prefix = QStringLiteral("temp%1_").arg(i + 1);
            attributes.push_back({prefix + QStringLiteral("input"), milli(channels[i].celsius)});
            if (channels[i].max)
                attributes.push_back({prefix + QStringLiteral("max"), milli(*channels[i].max)});
            if (channels[i].crit)
                attributes.push_back({prefix + QStringLiteral("crit"), milli(*channels[i].crit)});
        }
        device(QStringLiteral("hwmon"), QStringLiteral("hwmon%1").arg(n), attributes);
    }
    // The kernel's count of thermal throttling events of one processor.
    void throttleCount(int cpu, qint64 count)
    {
        const QString folder = m_dir.filePath(QStringLiteral("devices/system/cpu/cpu%1/thermal_throttle").arg(cpu));
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const char *name : {"package_throttle_count", "core_throttle_count"}) {
            QFile file(folder + u'/' + QLatin1String(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray::number(count) + '\n');
        }
    }
    void cooling(int n, const QString &type, int state)
    {
        // The highest state is fixed at 10, and `state` isn't checked against it.
        device(QStringLiteral("thermal"), QStringLiteral("cooling_device%1").arg(n),
               {{QStringLiteral("type"), type}, {QStringLiteral("cur_state"), QString::number(state)}, {QStringLiteral("max_state"), QStringLiteral("10")}});
    }

private:
    // Sysfs gives thousandths of a degree, so 45.5 becomes "45500"; the cast cuts off anything
    // finer.
    static QString milli(double celsius) { return QString::number(qint64(celsius * 1000)); }

    QTemporaryDir m_dir;
};

} // namespace kbl::testing
