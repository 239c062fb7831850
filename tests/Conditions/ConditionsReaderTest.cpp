/*
 * Checks how raw power, thermal and disk readings become the values the app acts on. Power
 * descriptions and thermal numbers are passed in as plain data, so those cases need no hardware.
 * The disk tests use a temporary folder and the machine's own volumes, and compare the reader's
 * answers with those of the lower-level queries.
 */
#include "Conditions/ConditionsReader.h"
#include "Printers.h"
#include "Files/VolumeSpace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QVariantMap>
#include <gtest/gtest.h>

using namespace kbl;

namespace {

QString q(const char *s) { return QString::fromUtf8(s); }

// Takes the map by value, so a shared description such as `onAC` stays unchanged and can also
// serve in a case with another type.
QVariantMap internalBattery(QVariantMap fields)
{
    fields.insert(q("Type"), q("InternalBattery"));
    return fields;
}

} // namespace

TEST(ConditionsReader, MacPowerOverDescriptionLists)
{
    const QVariantMap onAC{{q("Current Capacity"), 57}, {q("Max Capacity"), 100}, {q("Power Source State"), q("AC Power")}};
    // Without an internal battery the level is empty and the machine counts as on external power.
    // With one, the level is current over maximum, 30,000,000 / 40,000,000 = 0.75, and only the
    // state "AC Power" makes the flag true. A maximum of 0 or less leaves the level empty instead
    // of dividing, while the flag still comes from the battery.
    const struct {
        const char *what;
        std::optional<QVariantList> sources;
        MacPower expected;
    } cases[] = {
        {"no snapshot", std::nullopt, {std::nullopt, true}},
        {"empty list", QVariantList{}, {std::nullopt, true}},
        {"no internal battery", QVariantList{QVariantMap{{q("Type"), q("UPS")}}, QVariantMap{}}, {std::nullopt, true}},
        {"entries that are not descriptions or have no string type",
         QVariantList{QVariant(), q("InternalBattery"), QVariantMap{{q("Type"), 7}}}, {std::nullopt, true}},
        {"a battery of another type first, then the internal one",
         QVariantList{QVariantMap{{q("Type"), q("Battery")}, {q("Current Capacity"), 90}, {q("Max Capacity"), 100}}, internalBattery(onAC)},
         {0.57, true}},
        {"the first internal battery counts",
         QVariantList{internalBattery({{q("Current Capacity"), 1}, {q("Max Capacity"), 4}}), internalBattery(onAC)}, {0.25, false}},
        {"max 0", QVariantList{internalBattery({{q("Current Capacity"), 57}, {q("Max Capacity"), 0}})}, {std::nullopt, false}},
        {"negative max", QVariantList{internalBattery({{q("Current Capacity"), 57}, {q("Max Capacity"), -1}})}, {std::nullopt, false}},
        {"missing max counts as 100", QVariantList{internalBattery({{q("Current Capacity"), 57}})}, {0.57, false}},
        {"missing current counts as 0", QVariantList{internalBattery({{q("Max Capacity"), 80}})}, {0.0, false}},
        {"numbers that are not integers",
         QVariantList{internalBattery({{q("Current Capacity"), q("57")}, {q("Max Capacity"), 50.0}})}, {0.0, false}},
        {"64-bit figures", QVariantList{internalBattery({{q("Current Capacity"), qint64(30'000'000)}, {q("Max Capacity"), qint64(40'000'000)}})},
         {0.75, false}},
        {"not clamped", QVariantList{internalBattery({{q("Current Capacity"), 110}, {q("Max Capacity"), 100}})}, {1.1, false}},
        {"on battery power", QVariantList{internalBattery({{q("Power Source State"), q("Battery Power")}})}, {0.0, false}},
        {"state that is not a string", QVariantList{internalBattery({{q("Power Source State"), 1}})}, {0.0, false}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ConditionsReader::macPowerFrom(c.sources), c.expected) << c.what;
    }
}

TEST(ConditionsReader, ConditionsFromReadings)
{
    using T = DeviceConditions::Thermal;
    const QVariantList laptop{internalBattery({{q("Current Capacity"), 57}, {q("Max Capacity"), 100}})};
    // Thermal numbers 0 to 3 map to the four states; those outside, such as 7 and -1, fall back to
    // nominal. The power half is worked out independently of the thermal one.
    const struct {
        int thermal;
        std::optional<QVariantList> power;
        DeviceConditions expected;
    } cases[] = {
        {0, std::nullopt, {T::nominal, std::nullopt, true}},
        {2, laptop, {T::serious, 0.57, false}},
        {3, std::nullopt, {T::critical, std::nullopt, true}},
        {7, std::nullopt, {T::nominal, std::nullopt, true}},
        {-1, laptop, {T::nominal, 0.57, false}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ConditionsReader::conditionsFrom({c.thermal, c.power}), c.expected) << "thermal " << c.thermal;
}

TEST(ConditionsReader, FreeSpaceWalksUpToTheNearestExistingFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto here = files::volumeCapacities(dir.path());
    // Both optionals must hold a value before the checks below read through them.
    ASSERT_TRUE(here && here->available);
    EXPECT_FALSE(here->importantUsage);
    ASSERT_GT(*here->available, 0);

    // Answers within the cache's lifetime come from the same query, so they match exactly.
    EXPECT_EQ(ConditionsReader::freeSpace(dir.filePath(q("not-yet/deeper/new.mov"))), *here->available);
    // Repeated and trailing slashes must not stop the walk.
    EXPECT_EQ(ConditionsReader::freeSpace(dir.path() + q("/not-yet//")), *here->available);
    EXPECT_EQ(ConditionsReader::freeSpace(dir.path()), *here->available);

    const auto root = files::volumeCapacities(q("/"));
    ASSERT_TRUE(root && root->available);
    // With no existing folder on the way, the walk goes all the way up to the root.
    EXPECT_EQ(ConditionsReader::freeSpace(q("/kbl-no-such-folder/a/b/new.mov")), *root->available);

    // The walk stops at the first ancestor that exists, even when its volume has no room.
    if (QStorageInfo(q("/proc")).rootPath() == q("/proc")) {
        // Guarded because the expected 0 holds only where /proc is a mount of its own; going on to
        // `/` would report that volume's space instead.
        EXPECT_EQ(ConditionsReader::freeSpace(q("/proc/kbl-no-such-entry/new.mov")), 0);
    }

    // An empty path has nothing to walk up from and gives 0.
    EXPECT_EQ(ConditionsReader::freeSpace(QString()), 0);
}

TEST(ConditionsReader, VolumeSummaryMeasuresThePathItself)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file has to exist on disk, since the total is measured only for a path that is there.
    QFile file(dir.filePath(q("clip.mov")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    const VolumeSummary existing = ConditionsReader::volumeSummary(file.fileName());
    // A file reports the size of the volume that holds it, the same as its folder does.
    EXPECT_EQ(existing.total, QStorageInfo(dir.path()).bytesTotal());
    EXPECT_GT(existing.total, 0);
    EXPECT_EQ(existing.free, ConditionsReader::freeSpace(file.fileName()));
    EXPECT_GT(existing.free, 0);

    // No walk up for the size: a path that is not there yet has none, but free space is measured.
    const VolumeSummary missing = ConditionsReader::volumeSummary(dir.filePath(q("later/clip.mov")));
    EXPECT_EQ(missing.total, 0);
    // Here `later` does not exist, so free space comes from the temporary folder above it.
    EXPECT_EQ(missing.free, ConditionsReader::freeSpace(dir.path()));
}
