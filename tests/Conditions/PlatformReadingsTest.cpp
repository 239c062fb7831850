/*
 * Checks the readings taken from Linux sysfs, from files on disk up to the conditions the app
 * uses. Most tests build a small fake tree, point a reader at its root and compare the result, so
 * machines of many kinds can be described on one. Power goes through a list of source
 * descriptions, heat through a reader that remembers earlier readings. The last tests cover the
 * background sampler and the environment variable that selects the root.
 */
#include "Conditions/ConditionsReader.h"
#include "Printers.h"
#include "Power/PowerSources.h"
#include "SysfsTree.h"
#include "Thermal/DeviceSampler.h"
#include "Thermal/ThermalState.h"

#include <QThread>
#include <QVariantMap>
#include <chrono>
#include <functional>

using namespace kbl;
using kbl::testing::Attributes;
using kbl::testing::SysfsTree;

namespace {

QString q(const char *s) { return QString::fromUtf8(s); }

// A battery that is present, plus the attributes a case adds. An empty slot has to be written out
// by hand, as `present` is fixed to 1 here.
Attributes battery(std::initializer_list<std::pair<const char *, const char *>> extra)
{
    Attributes a{{q("type"), q("Battery")}, {q("present"), q("1")}};
    for (const auto &[k, v] : extra)
        a.push_back({q(k), q(v)});
    return a;
}
Attributes adapter(const char *type, const char *online) { return {{q("type"), q(type)}, {q("online"), q(online)}}; }

} // namespace

TEST(PowerSupplies, MachinesAsTheCoreSeesThem)
{
    // Any adapter that is online means external power; with no adapter listed, the battery's
    // status decides. A level that cannot be worked out stays empty instead of becoming 0.
    const struct {
        const char *what;
        std::function<void(SysfsTree &)> build;
        MacPower expected;
    } cases[] = {
        {"laptop discharging at 57%",
         [](SysfsTree &t) {
             t.supply(q("AC"), adapter("Mains", "0"));
             // The capacity of 57 wins over the energy figures, which would give 1/2, or 50%.
             t.supply(q("BAT0"), battery({{"capacity", "57"}, {"status", "Discharging"}, {"energy_now", "1"}, {"energy_full", "2"}}));
         },
         {0.57, false}},
        {"laptop charging",
         [](SysfsTree &t) {
             t.supply(q("AC"), adapter("Mains", "1"));
             t.supply(q("BAT0"), battery({{"capacity", "80"}, {"status", "Charging"}}));
         },
         {0.80, true}},
        {"charger over USB-C while the mains entry is off",
         [](SysfsTree &t) {
             t.supply(q("AC"), adapter("Mains", "0"));
             t.supply(q("BAT0"), battery({{"capacity", "30"}, {"status", "Discharging"}}));
             // The battery says it is discharging and the mains entry is off, but one online
             // adapter is enough.
             t.supply(q("ucsi-source-psy-USBC000:001"), adapter("USB", "1"));
         },
         {0.30, true}},
        {"a mouse's battery listed before the system's",
         [](SysfsTree &t) {
             // The mouse sorts first and has its own level; its Device scope keeps it from being
             // taken for the machine's battery.
             t.supply(q("hidpp_battery_0"), battery({{"scope", "Device"}, {"capacity", "90"}, {"status", "Discharging"}}));
             t.supply(q("sbs-5-000b"), battery({{"scope", "System"}, {"capacity", "40"}, {"status", "Discharging"}}));
         },
         {0.40, false}},
        {"energy figures only, no adapter: status decides",
         [](SysfsTree &t) { t.supply(q("BAT0"), battery({{"energy_now", "30000000"}, {"energy_full", "40000000"}, {"status", "Not charging"}})); },
         {0.75, true}},
        {"charge figures only, discharging",
         [](SysfsTree &t) { t.supply(q("BAT1"), battery({{"charge_now", "2500000"}, {"charge_full", "5000000"}, {"status", "Discharging"}})); },
         {0.50, false}},
        // A level of 0 would hold every unplugged batch for low battery.
        {"battery with no usable charge figure", [](SysfsTree &t) { t.supply(q("BAT0"), battery({{"status", "Discharging"}, {"energy_full", "0"}, {"energy_now", "0"}})); },
         {std::nullopt, false}},
        {"empty battery slot",
         [](SysfsTree &t) {
             // With the slot empty there is no battery to run on, so this counts as external power
             // although the mains entry reads 0.
             t.supply(q("AC"), adapter("Mains", "0"));
             t.supply(q("BAT0"), {{q("type"), q("Battery")}, {q("present"), q("0")}});
         },
         {std::nullopt, true}},
        {"desktop with only mains", [](SysfsTree &t) { t.supply(q("ACAD"), adapter("Mains", "1")); }, {std::nullopt, true}},
        {"no power-supply class at all", [](SysfsTree &) {}, {std::nullopt, true}},
        {"an empty power-supply class", [](SysfsTree &t) { t.emptyClass(q("power_supply")); }, {std::nullopt, true}},
    };
    for (const auto &c : cases) {
        SysfsTree tree;
        c.build(tree);
        // Runs both halves together: the files become descriptions, and these become a level and a
        // flag.
        EXPECT_EQ(ConditionsReader::macPowerFrom(power::copyPowerSources(tree.root())), c.expected) << c.what;
    }
}

TEST(PowerSupplies, DescribesEverySupplyInNameOrder)
{
    SysfsTree tree;
    tree.supply(q("AC"), adapter("Mains", "0"));
    tree.supply(q("BAT0"), battery({{"capacity", "57"}, {"status", "Discharging"}}));
    tree.supply(q("hidpp_battery_0"), battery({{"scope", "Device"}, {"capacity", "90"}}));

    const auto sources = power::copyPowerSources(tree.root());
    ASSERT_TRUE(sources);
    // Adapters and device batteries are listed by type only. An adapter's effect shows in the
    // system battery's power state, and as `capacity` is a percentage, its maximum is 100.
    const QVariantList expected{
        QVariantMap{{q("Type"), q("Mains")}},
        QVariantMap{{q("Type"), q("InternalBattery")}, {q("Current Capacity"), qint64(57)}, {q("Max Capacity"), qint64(100)},
                    {q("Power Source State"), q("Battery Power")}},
        QVariantMap{{q("Type"), q("Battery")}},
    };
    EXPECT_EQ(*sources, expected);
}

TEST(ThermalSensors, StateFromTheLimitsEachSensorGives)
{
    using Trips = std::vector<std::pair<QString, double>>;
    using Channel = SysfsTree::Channel;
    // With these trips a zone is fair from 80, serious from 90 and critical from 100, which is 5
    // below the critical trip.
    const Trips laptop{{q("passive"), 90}, {q("critical"), 105}};
    // Builds one coretemp device with a critical limit of 100 and a second channel at 40, which
    // must not hide the warmer first one.
    const auto coretemp = [](double celsius, std::optional<double> max) {
        // Copies its captures, because the returned function runs after this call has ended.
        return [=](SysfsTree &t) { t.hwmon(0, q("coretemp"), {Channel{celsius, max, 100}, Channel{40, max, 100}}); };
    };
    // Every sensor is judged by its own limits and the worst state wins. With a critical trip
    // alone, serious starts 15 below it: 90 for 105, and 55 for 70, so 56 is already serious. With
    // a passive trip alone, critical starts 10 above it. For hwmon, max and critical both at 100
    // give serious at 95 and fair at 85; a max of 90 lowers these to 90 and 80. Without any limits
    // the steps are fixed at 100, 105 and 110.
    const struct {
        const char *what;
        std::function<void(SysfsTree &)> build;
        int expected;
    } cases[] = {
        {"no thermal class (virtual machine)", [](SysfsTree &) {}, thermal::nominal},
        {"no zones", [](SysfsTree &t) { t.emptyClass(q("thermal")); }, thermal::nominal},
        {"cool", [&](SysfsTree &t) { t.zone(0, 50, laptop); }, thermal::nominal},
        {"just short of fair", [&](SysfsTree &t) { t.zone(0, 79.9, laptop); }, thermal::nominal},
        {"within 10 degrees of passive", [&](SysfsTree &t) { t.zone(0, 80, laptop); }, thermal::fair},
        {"at the passive trip", [&](SysfsTree &t) { t.zone(0, 90, laptop); }, thermal::serious},
        {"5 degrees below critical", [&](SysfsTree &t) { t.zone(0, 100, laptop); }, thermal::critical},
        {"at a hot trip below critical", [](SysfsTree &t) { t.zone(0, 97, {{q("passive"), 90}, {q("hot"), 97}, {q("critical"), 110}}); }, thermal::critical},
        {"active (fan) trips do not count", [](SysfsTree &t) { t.zone(0, 70, {{q("active"), 45}, {q("active"), 60}, {q("passive"), 95}, {q("critical"), 110}}); }, thermal::nominal},
        {"lowest passive trip counts", [](SysfsTree &t) { t.zone(0, 76, {{q("passive"), 95}, {q("passive"), 85}, {q("critical"), 110}}); }, thermal::fair},
        {"disabled trips read 0", [](SysfsTree &t) { t.zone(0, 60, {{q("passive"), 0}, {q("passive"), 0}}); }, thermal::nominal},
        {"critical trip only: fair 20 degrees below it", [](SysfsTree &t) { t.zone(0, 86, {{q("critical"), 105}}); }, thermal::fair},
        {"critical trip only: serious 15 degrees below it", [](SysfsTree &t) { t.zone(0, 90, {{q("critical"), 105}}); }, thermal::serious},
        {"a low critical trip pulls serious down", [](SysfsTree &t) { t.zone(0, 56, {{q("critical"), 70}}); }, thermal::serious},
        {"passive trip only: critical 10 degrees above it", [](SysfsTree &t) { t.zone(0, 95, {{q("passive"), 85}}); }, thermal::critical},
        {"sensor reporting nonsense", [&](SysfsTree &t) { t.zone(0, -274, laptop); }, thermal::nominal},
        {"the warmest zone wins",
         [&](SysfsTree &t) {
             // The hottest zone is neither first nor last, so a reader that kept only one end of
             // the list would fail.
             t.zone(0, 40, laptop);
             t.zone(1, 101, laptop);
             t.zone(2, 82, laptop);
         },
         thermal::critical},
        // A package sensor without trip points runs past 80 degrees in any full encode.
        {"no limits anywhere: a package at 80", [](SysfsTree &t) { t.zone(0, 80); }, thermal::nominal},
        {"no limits anywhere: a desktop at its designed 95", [](SysfsTree &t) { t.zone(0, 95); }, thermal::nominal},
        {"no limits anywhere: fixed fair", [](SysfsTree &t) { t.zone(0, 100); }, thermal::fair},
        {"no limits anywhere: fixed serious", [](SysfsTree &t) { t.zone(0, 105); }, thermal::serious},
        {"no limits anywhere: fixed critical", [](SysfsTree &t) { t.zone(0, 110); }, thermal::critical},
        {"a sensor with limits decides over a zone without", [&](SysfsTree &t) {
             // By the fixed steps 86 would be nominal; the coretemp limit makes it fair, as its
             // range starts at 85.
             t.zone(0, 86);
             coretemp(86, std::nullopt)(t);
         }, thermal::fair},
        // hwmon: critical at crit, serious at max or 5 below crit, fair 10 below serious.
        {"coretemp max = crit: below fair", coretemp(84.9, 100), thermal::nominal},
        {"coretemp max = crit: fair", coretemp(85, 100), thermal::fair},
        {"coretemp max = crit: serious", coretemp(95, 100), thermal::serious},
        {"coretemp at its critical limit", coretemp(100, 100), thermal::critical},
        {"coretemp with a lower max", coretemp(90, 90), thermal::serious},
        {"coretemp with a lower max: fair", coretemp(80, 90), thermal::fair},
        {"coretemp without max", coretemp(95, std::nullopt), thermal::serious},
        {"only max: serious", [](SysfsTree &t) { t.hwmon(0, q("nvme"), {Channel{81, 80, std::nullopt}}); }, thermal::serious},
        {"only max: critical 10 above it", [](SysfsTree &t) { t.hwmon(0, q("nvme"), {Channel{90, 80, std::nullopt}}); }, thermal::critical},
        {"the warmest channel wins", [](SysfsTree &t) { t.hwmon(3, q("coretemp"), {Channel{40, 100, 100}, Channel{96, 100, 100}}); }, thermal::serious},
        {"a channel without limits", [](SysfsTree &t) { t.hwmon(0, q("acpi_fan"), {Channel{95, std::nullopt, std::nullopt}}); }, thermal::nominal},
        {"a channel reading nonsense", [](SysfsTree &t) { t.hwmon(0, q("coretemp"), {Channel{-5, 100, 100}}); }, thermal::nominal},
        // k10temp's max is a fixed 70, the full-cooling point: a desktop Ryzen holds 95 under load.
        {"k10temp under full load", [](SysfsTree &t) { t.hwmon(1, q("k10temp"), {Channel{95, 70, std::nullopt}}); }, thermal::nominal},
        {"k10temp with a critical limit", [](SysfsTree &t) { t.hwmon(1, q("k10temp"), {Channel{96, 70, 100}}); }, thermal::serious},
        {"processor cooling at rest, fan running",
         [&](SysfsTree &t) {
             // A fan at work is normal cooling and not throttling, and a state of -1 counts as
             // idle.
             t.zone(0, 50, laptop);
             t.cooling(0, q("Processor"), 0);
             t.cooling(1, q("Fan"), 3);
             t.cooling(2, q("intel_powerclamp"), -1);
         },
         thermal::nominal},
    };
    for (const auto &c : cases) {
        SysfsTree tree;
        c.build(tree);
        // A single reading at time 0 can only show temperature, since throttling needs time to
        // count.
        EXPECT_EQ(thermal::ThermalReader(tree.root()).read(0), c.expected) << c.what;
    }
}

// Throttling counts as serious once it has gone on without a break for a while.
TEST(ThermalSensors, SustainedThrottlingIsSerious)
{
    using Trips = std::vector<std::pair<QString, double>>;
    const Trips laptop{{q("passive"), 90}, {q("critical"), 105}};
    struct Reading {
        double at;
        // Applied to the tree just before the reading, so a case tells what changed since the one
        // before.
        std::function<void(SysfsTree &)> change;
        int expected;
    };
    const auto cooling = [](int state) { return [state](SysfsTree &t) { t.cooling(0, q("Processor"), state); }; };
    // Gives two processors their own counters, the second at half the value, so both rise
    // together.
    const auto counted = [](qint64 count) {
        return [count](SysfsTree &t) {
            t.throttleCount(0, count);
            t.throttleCount(1, count / 2);
        };
    };
    // Leaving the files alone means different things: a cooling device stays at work, so
    // throttling goes on, while a counter that has not risen means it has stopped.
    const auto same = [](SysfsTree &) {};
    // Ten seconds without a break are needed. The cooling device is at work from 0 and turns
    // serious at 10, not at 9.9; after the stop at 12 it starts again at 14 and turns serious at
    // 24. The counters rise at 2, 6 and 12, which makes ten seconds, and the unchanged reading at
    // 14 ends it at once. In the spike case an unchanged reading follows every rise, so no run
    // gets long enough.
    const struct {
        const char *what;
        double celsius;
        std::vector<Reading> readings;
    } cases[] = {
        {"a processor cooling device at work", 50,
         {{0, cooling(2), thermal::nominal}, {9.9, same, thermal::nominal}, {10, same, thermal::serious},
          {12, cooling(0), thermal::nominal}, {14, cooling(1), thermal::nominal}, {23, same, thermal::nominal},
          {24, same, thermal::serious}}},
        {"throttle counters rising", 50,
         {{0, counted(100), thermal::nominal}, // a first count says nothing of what happened before
          {2, counted(150), thermal::nominal},
          {6, counted(200), thermal::nominal},
          {12, counted(260), thermal::serious},
          {14, same, thermal::nominal}}},
        {"a spike at the start of an encode", 50,
         {{0, counted(100), thermal::nominal}, {2, counted(120), thermal::nominal}, {4, same, thermal::nominal},
          {6, counted(140), thermal::nominal}, {8, same, thermal::nominal}, {20, same, thermal::nominal}}},
        {"throttling never lowers a critical zone", 104,
         {{0, cooling(1), thermal::critical}, {30, same, thermal::critical}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SysfsTree tree;
        tree.zone(0, c.celsius, laptop);
        // One reader serves the whole case, because it has to remember the last counts and when
        // throttling began. The time is passed in, so nothing waits.
        thermal::ThermalReader reader(tree.root());
        for (const Reading &r : c.readings) {
            r.change(tree);
            EXPECT_EQ(reader.read(r.at), r.expected) << "at " << r.at << " s";
        }
    }
}

TEST(DeviceSampler, RefreshesOnItsOwnThreadAndStopsPromptly)
{
    using namespace std::chrono_literals;
    // Declared outside the sampler's scope, so the files outlive the thread that reads them.
    SysfsTree tree;
    tree.zone(0, 50, {{q("passive"), 90}});
    tree.supply(q("BAT0"), battery({{"capacity", "57"}, {"status", "Discharging"}}));

    const auto started = std::chrono::steady_clock::now();
    {
        DeviceSampler sampler(tree.root(), 20ms);
        EXPECT_EQ(sampler.latest().thermalState, thermal::nominal); // the first reading is there at once
        EXPECT_EQ(ConditionsReader::conditionsFrom(sampler.latest()),
                  (DeviceConditions{DeviceConditions::Thermal::nominal, 0.57, false}));

        // 95 is above the passive trip at 90 but below 100, where critical would start, so the
        // state to wait for is serious.
        tree.zone(0, 95, {{q("passive"), 90}});
        bool seen = false;
        // Polls for up to 200 × 10 ms, about 2 s, against an interval of 20 ms, and stops as soon
        // as the change is seen.
        for (int i = 0; i < 200 && !seen; ++i) {
            QThread::msleep(10);
            seen = sampler.latest().thermalState == thermal::serious;
        }
        EXPECT_TRUE(seen);
    }
    {
        DeviceSampler idle(tree.root(), 1h); // destruction must not wait out the interval
    }
    // The limit covers both samplers; waiting for the hour-long interval to pass would break it by
    // far.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

TEST(DeviceSampler, RootComesFromTheEnvironment)
{
    // Keeps the caller's value so that it can be put back for the tests that run later in this
    // process.
    const QByteArray saved = qgetenv("KBL_SYSFS_ROOT");
    qputenv("KBL_SYSFS_ROOT", "/tmp/kbl-sysfs");
    EXPECT_EQ(sysfs::root(), q("/tmp/kbl-sysfs"));
    qunsetenv("KBL_SYSFS_ROOT");
    // The second answer differs within one process, so the root must be looked up at each call and
    // not remembered. Without the variable it is the real /sys.
    EXPECT_EQ(sysfs::root(), q("/sys"));
    // A null array means the variable was not set at all, and then it stays unset.
    if (!saved.isNull())
        qputenv("KBL_SYSFS_ROOT", saved);
}

// The engine's default reader, over a machine given through the environment.
TEST(ConditionsReader, CurrentReadsTheSampledMachine)
{
    SysfsTree tree;
    // 91 is past the passive trip at 90 and short of 100, so the expected state is serious.
    tree.zone(0, 91, {{q("passive"), 90}, {q("critical"), 105}});
    tree.supply(q("AC"), adapter("Mains", "0"));
    tree.supply(q("BAT0"), battery({{"capacity", "57"}, {"status", "Discharging"}}));
    // Neither call below takes a root, so the variable must be set before them, and the tree must
    // exist for as long as they read it.
    qputenv("KBL_SYSFS_ROOT", tree.root().toUtf8());

    EXPECT_EQ(ConditionsReader::current(), (DeviceConditions{DeviceConditions::Thermal::serious, 0.57, false}));
    EXPECT_EQ(ConditionsReader::macPower(), (MacPower{0.57, false}));
    qunsetenv("KBL_SYSFS_ROOT");
}
