// Construction, the persisted settings, plain fields and the looks.

#include "Theme/Haptics.h"
#include "ModelRig.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

using namespace kbl;
using namespace kbl::testing;

namespace {

QByteArray settingsData(ConversionSettings s) { return s.toJsonData(); }

// Reads the entry from the store, not from the model, so a test sees what the next session would
// find. With no entry it gives a default-constructed value.
ConversionSettings stored(const settings::SettingsStore &store)
{
    const auto data = store.data(QStringLiteral("defaults"));
    return data ? *ConversionSettings::fromJsonData(*data) : ConversionSettings();
}

} // namespace

TEST(AppModelState, WithNothingStoredTheBuiltInSettingsApplyAndNothingIsWritten)
{
    ModelRig rig;
    EXPECT_EQ(rig.model->limitBytes(), 200'000'000);
    EXPECT_EQ(rig.model->theme(), ThemeKind::Minimal);
    EXPECT_EQ(rig.model->defaults(), ConversionSettings::defaults());
    EXPECT_EQ(rig.model->sheetSettings(), ConversionSettings::defaults());
    // A finished scan sets the floor to the minimum size it asked for. The largest qint64 means
    // that no size has been covered yet, as no limit can lie above it.
    EXPECT_EQ(rig.model->scannedFloor(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(rig.model->scanState(), AppModel::ScanState::Idle);
    EXPECT_EQ(rig.model->sort(), SortOrder::BiggestSaving);
    EXPECT_EQ(rig.model->filter(), std::nullopt);
    EXPECT_EQ(rig.defaults.writes(), 0);
    // The one reading is taken while the model is built; nothing in this test asks for another.
    EXPECT_EQ(rig.probes, 1);
    EXPECT_EQ(rig.model->storage(), rig.disk);
    EXPECT_TRUE(rig.files.floors.isEmpty()); // no scan
}

// Both the type and the content of a stored value must fit. One that doesn't is passed over as a
// whole, and the built-in value applies as if nothing were stored.
TEST(AppModelState, StoredSettingsAreReadStrictly)
{
    ConversionSettings custom = ConversionSettings::defaults();
    custom.quality = Quality::smallest;
    custom.speed = SpeedMode::balanced;
    custom.originals = OriginalsChoice::deleteAfterCheck;

    struct Case {
        const char *name;
        std::vector<std::pair<const char *, settings::Value>> values;
        qint64 limit;
        ThemeKind theme;
        ConversionSettings defaults;
    };
    const ConversionSettings builtIn = ConversionSettings::defaults();
    // A double counts as a limit only when it is a whole number that fits a qint64: 3e8 is read as
    // 300'000'000, 1.5 has a fraction, and 1e19 is whole but above the largest qint64, about
    // 9.22e18. Digits stored as text are not converted. The theme is matched by exact case and
    // must be a string, while the defaults must be bytes, so the same JSON stored as text is
    // refused.
    const std::vector<Case> cases{
        {"whole number off the chips", {{"limitBytes", qint64(1'000'000'000)}}, 1'000'000'000, ThemeKind::Minimal, builtIn},
        {"whole double", {{"limitBytes", 3e8}}, 300'000'000, ThemeKind::Minimal, builtIn},
        {"fraction", {{"limitBytes", 1.5}}, 200'000'000, ThemeKind::Minimal, builtIn},
        {"beyond 64 bits", {{"limitBytes", 1e19}}, 200'000'000, ThemeKind::Minimal, builtIn},
        {"text", {{"limitBytes", QStringLiteral("500000000")}}, 200'000'000, ThemeKind::Minimal, builtIn},
        {"funky", {{"theme", QStringLiteral("funky")}}, 200'000'000, ThemeKind::Funky, builtIn},
        {"Funky", {{"theme", QStringLiteral("Funky")}}, 200'000'000, ThemeKind::Minimal, builtIn},
        {"theme as data", {{"theme", QByteArray("funky")}}, 200'000'000, ThemeKind::Minimal, builtIn},
        {"defaults", {{"defaults", settingsData(custom)}}, 200'000'000, ThemeKind::Minimal, custom},
        {"defaults as text", {{"defaults", QString::fromUtf8(settingsData(custom))}}, 200'000'000, ThemeKind::Minimal, builtIn},
        {"unknown quality", {{"defaults", QByteArray(R"({"quality":"tiny"})")}}, 200'000'000, ThemeKind::Minimal, builtIn},
        {"not JSON", {{"defaults", QByteArray("{")}}, 200'000'000, ThemeKind::Minimal, builtIn},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The rig is made without a model, because the stored values must be in place before the
        // constructor reads them.
        ModelRig rig(false);
        for (const auto &[k, v] : c.values)
            rig.defaults.setValue(QString::fromLatin1(k), v);
        // Filling the store counts as writing too, so the count is taken after it. Finding it
        // unchanged after make() shows that a refused value is neither corrected nor overwritten
        // in the store.
        const int writes = rig.defaults.writes();
        rig.make();
        EXPECT_EQ(rig.model->limitBytes(), c.limit);
        EXPECT_EQ(rig.model->theme(), c.theme);
        EXPECT_EQ(rig.model->defaults(), c.defaults);
        EXPECT_EQ(rig.model->sheetSettings(), builtIn); // only opening the sheet copies the defaults
        EXPECT_EQ(rig.defaults.writes(), writes);
    }
}

TEST(AppModelState, TheFirstRouteFollowsTheLibraryAccess)
{
    // The route is settled while the model is built from the access it is handed. Limited access
    // leads to Home just like full access; undecided and denied access both lead to the permission
    // screen.
    const std::vector<std::pair<LibraryAccess, AppModel::Route>> cases{
        {LibraryAccess::notDetermined, AppModel::Route::Permission},
        {LibraryAccess::denied, AppModel::Route::Permission},
        {LibraryAccess::full, AppModel::Route::Home},
        {LibraryAccess::limited, AppModel::Route::Home},
    };
    for (const auto &[access, route] : cases) {
        ModelRig rig(false);
        rig.make(access);
        EXPECT_EQ(rig.model->route(), route) << int(access);
        EXPECT_EQ(rig.model->access(), access);
    }
}

// Through the properties QML uses: the same value notifies nobody, another value notifies once.
TEST(AppModelState, FieldsNotifyOnlyWhenTheirValueChanges)
{
    SettingsValue gentle;
    gentle.setSpeed(QStringLiteral("gentle"));
    // `same` is what a newly built model already holds, `other` a value that differs from it. An
    // invalid QVariant stands for no video or no item.
    struct Case {
        const char *property;
        QVariant same;
        QVariant other;
    };
    const std::vector<Case> cases{
        {"access", QVariant::fromValue(AppModel::Access::Full), QVariant::fromValue(AppModel::Access::Denied)},
        {"visibleVideoCount", 0, 12},
        {"route", QVariant::fromValue(AppModel::Route::Home), QVariant::fromValue(AppModel::Route::Pick)},
        {"theme", QVariant::fromValue(ThemeKind::Minimal), QVariant::fromValue(ThemeKind::Funky)},
        {"limitBytes", qint64(200'000'000), qint64(500'000'000)},
        {"filter", QString(), QStringLiteral("camera")},
        {"sort", QVariant::fromValue(SortOrder()), QVariant::fromValue(SortOrder(SortOrder::Oldest))},
        {"defaults", QVariant::fromValue(SettingsValue()), QVariant::fromValue(gentle)},
        {"sheetSettings", QVariant::fromValue(SettingsValue()), QVariant::fromValue(gentle)},
        {"showSheet", false, true},
        {"showSettings", false, true},
        {"showCompare", false, true},
        {"compareFromSheet", false, true},
        {"confirmClear", false, true},
        {"compareItem", QVariant(), QVariant::fromValue(VideoValue(video(QStringLiteral("a.mov"))))},
        {"whyItem", QVariant(), QVariant::fromValue(QueueItemValue(QueueItem(video(QStringLiteral("a.mov")),
                                                                                ConversionSettings::defaults())))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.property);
        // A new rig for each property keeps one write from changing the starting value of the next
        // case.
        ModelRig rig;
        rig.scanNow({}); // a scan has run, so changing the limit starts none
        // Looking the property up by name takes the same meta-object route as a QML binding, so
        // the conversion from QVariant is tested along with the setter. write() returns false when
        // the value can't be converted or the property is read-only.
        const QMetaObject *meta = rig.model->metaObject();
        const QMetaProperty property = meta->property(meta->indexOfProperty(c.property));
        ASSERT_TRUE(property.isValid());
        // Made after the scan, so notifications sent while it ran are not counted.
        QSignalSpy spy(rig.model.get(), property.notifySignal());
        ASSERT_TRUE(property.write(rig.model.get(), c.same));
        EXPECT_EQ(spy.count(), 0);
        ASSERT_TRUE(property.write(rig.model.get(), c.other));
        EXPECT_EQ(spy.count(), 1);
        // QVariant compares a custom type with that type's own equality operator, so this checks
        // that the complete value came back, not merely that something was set.
        EXPECT_EQ(property.read(rig.model.get()), c.other);
    }
}

// QML writes the compared video and the explained item as values or by key; anything else is ignored.
TEST(AppModelState, TheComparedVideoAndTheExplainedItemAreSetByValueOrKey)
{
    ModelRig rig;
    const VideoItem a = video(QStringLiteral("a.mov"), 300'000'000);
    const VideoItem b = video(QStringLiteral("b.mov"), 300'000'000);
    rig.scanNow({a, b});
    // The batch puts both videos into the engine's queue. The explained item is a queue item, so
    // its key can only be resolved once the queue holds it; `a` comes first and is found at index
    // 0 below.
    rig.runBatch({a, b});

    rig.model->setProperty("compareItem", b.ref.key());
    EXPECT_EQ(rig.model->compareItem(), b);
    // A key that matches nothing and a value of the wrong type both leave `b` in place. Ignoring a
    // write is thus different from clearing, which takes an explicit null.
    for (const QVariant &ignored : {QVariant(QStringLiteral("file:/nowhere")), QVariant(7)}) {
        rig.model->setProperty("compareItem", ignored);
        EXPECT_EQ(rig.model->compareItem(), b);
    }
    // QML's null arrives as a QVariant holding nullptr, and its undefined as an invalid QVariant
    // like the one written to whyItem below. Both clear the field.
    rig.model->setProperty("compareItem", QVariant::fromValue(nullptr));
    EXPECT_EQ(rig.model->compareItem(), std::nullopt);

    rig.model->setProperty("whyItem", a.ref.key());
    ASSERT_TRUE(rig.model->whyItem());
    EXPECT_EQ(*rig.model->whyItem(), rig.engine.items().at(0));
    rig.model->setProperty("whyItem", QStringLiteral("file:/nowhere"));
    // The unknown key left the former item standing. A queue item's id is the key of its source,
    // which is why the two can be compared.
    EXPECT_EQ(rig.model->whyItem()->id, a.ref.key());
    rig.model->setProperty("whyItem", QVariant());
    EXPECT_EQ(rig.model->whyItem(), std::nullopt);
}

TEST(AppModelState, StorageNotifiesOnEveryReading)
{
    ModelRig rig;
    // The figures are the same at each reading, so the signals follow the readings and not a
    // change. The spy misses the reading made during construction while `probes` includes it,
    // hence 2 signals but 1 + 2 = 3 probes.
    QSignalSpy spy(rig.model.get(), &AppModel::storageChanged);
    rig.model->refreshStorage();
    rig.model->refreshStorage();
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(rig.probes, 3);
}

TEST(AppModelState, TheLookAndTheDefaultsAreStoredOnEveryAssignment)
{
    ModelRig rig;
    // Minimal is already the look, and a new rig has an empty store, so the entry checked next
    // exists only because an unchanged assignment is stored as well.
    rig.model->assignTheme(ThemeKind::Minimal);
    EXPECT_EQ(rig.defaults.string(QStringLiteral("theme")), QStringLiteral("minimal"));
    rig.model->assignTheme(ThemeKind::Funky);
    EXPECT_EQ(rig.defaults.string(QStringLiteral("theme")), QStringLiteral("funky"));

    const int before = rig.defaults.writes();
    rig.model->setDefaults(ConversionSettings::defaults()); // unchanged, stored all the same
    EXPECT_EQ(rig.defaults.writes(), before + 1);
    EXPECT_EQ(stored(rig.defaults), ConversionSettings::defaults());

    // QML changes one member: the whole value comes back through the property and is stored.
    SettingsValue value = rig.model->defaultsValue();
    // This changes a copy. The model learns of it when the whole value is written back through the
    // property, and the members left alone must come through that round trip unchanged.
    value.setSpeed(QStringLiteral("balanced"));
    rig.model->setProperty("defaults", QVariant::fromValue(value));
    ConversionSettings expected = ConversionSettings::defaults();
    expected.speed = SpeedMode::balanced;
    EXPECT_EQ(rig.model->defaults(), expected);
    EXPECT_EQ(stored(rig.defaults), expected);
}

// setTheme() stands for a choice made by the user, so it gives its feedback whether or not the
// look differs; themeChanged still reports real changes only. assignTheme() stores the look
// without the haptic.
TEST(AppModelState, SwitchingTheLookAnimatesAndPlaysTheHapticEvenForTheSameLook)
{
    ModelRig rig;
    QSignalSpy animations(rig.model.get(), &AppModel::themeAnimationRequested);
    QSignalSpy haptics(rig.model.get(), &AppModel::selectionHaptic);
    QSignalSpy changes(rig.model.get(), &AppModel::themeChanged);

    rig.model->setTheme(ThemeKind::Minimal);
    EXPECT_EQ(animations.count(), 1);
    // The first argument of the signal is the duration the animation is to take.
    EXPECT_EQ(animations.at(0).at(0).toDouble(), 0.25);
    EXPECT_EQ(haptics.count(), 1);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(rig.defaults.string(QStringLiteral("theme")), QStringLiteral("minimal"));

    rig.model->toggleTheme();
    EXPECT_EQ(rig.model->theme(), ThemeKind::Funky);
    EXPECT_EQ(rig.defaults.string(QStringLiteral("theme")), QStringLiteral("funky"));
    rig.model->toggleTheme();
    EXPECT_EQ(rig.model->theme(), ThemeKind::Minimal);
    EXPECT_EQ(rig.defaults.string(QStringLiteral("theme")), QStringLiteral("minimal"));
    // One setTheme() and two toggles make 3 animations and 3 haptics. The first call kept Minimal,
    // so only the two toggles count as changes.
    EXPECT_EQ(animations.count(), 3);
    EXPECT_EQ(haptics.count(), 3);
    EXPECT_EQ(changes.count(), 2);
}

TEST(AppModelState, SmallTypesHaveTheirTexts)
{
    // The raw value doubles as the id and must be read back to the same order, so changing one of
    // these texts also changes what fromRawValue() accepts.
    const std::vector<std::tuple<SortOrder::Value, const char *, const char *, const char *>> orders{
        {SortOrder::BiggestSaving, "biggestSaving", "Biggest saving", "Sorted by biggest saving"},
        {SortOrder::BiggestFile, "biggestFile", "Biggest file", "Sorted by biggest file"},
        {SortOrder::Oldest, "oldest", "Oldest", "Sorted by oldest"},
    };
    for (const auto &[value, raw, title, sorted] : orders) {
        const SortOrder order(value);
        EXPECT_EQ(order.rawValue(), QLatin1String(raw));
        EXPECT_EQ(order.id(), QLatin1String(raw));
        EXPECT_EQ(order.title(), QLatin1String(title));
        EXPECT_EQ(order.sortedTitle(), QLatin1String(sorted));
        EXPECT_EQ(SortOrder::fromRawValue(QString::fromLatin1(raw)), order);
    }
    // Raw values are matched exactly: a capital letter or a trailing space gives no order at all
    // instead of a nearest match.
    EXPECT_EQ(SortOrder::fromRawValue(u"BiggestSaving"), std::nullopt);
    EXPECT_EQ(SortOrder::fromRawValue(u"oldest "), std::nullopt);

    // The same choice is worded differently on each platform, so the texts are checked per
    // platform and not once for the choice.
    EXPECT_EQ(PlatformCopy::mac().originals(OriginalsChoice::trash), QStringLiteral("To Trash for 30 days"));
    EXPECT_EQ(PlatformCopy::phone().originals(OriginalsChoice::trash), QStringLiteral("To Recently Deleted for 30 days"));
    EXPECT_EQ(PlatformCopy::phone().originals(OriginalsChoice::deleteAfterCheck),
              QStringLiteral("Delete once the new copy passes the check"));
    EXPECT_EQ(PlatformCopy::phone().permissionBody,
              QStringLiteral("Kobalin looks at the videos on this phone to find the big ones. Nothing leaves your phone."));
    EXPECT_TRUE(PlatformCopy::mac().canChooseOriginals);
    EXPECT_FALSE(PlatformCopy::phone().canChooseOriginals);
    // The desktop names no device brand and promises no fixed time in the Trash.
    const PlatformCopy &desktop = PlatformCopy::desktop();
    EXPECT_EQ(desktop.device, QStringLiteral("computer"));
    EXPECT_EQ(desktop.deviceTitle, QStringLiteral("Computer"));
    EXPECT_EQ(desktop.permissionBody, QStringLiteral("Kobalin looks at the videos on this computer to find the big "
                                                     "ones. Nothing leaves your computer."));
    EXPECT_EQ(desktop.originals(OriginalsChoice::trash), QStringLiteral("To the Trash"));
    EXPECT_TRUE(desktop.canChooseOriginals);

    // Each route must survive the way to its name and back. Names start with a small letter and
    // are matched by case, so "Home" finds no route although "home" does.
    for (AppModel::Route route : {AppModel::Route::Permission, AppModel::Route::Home, AppModel::Route::Pick,
                                  AppModel::Route::Converting, AppModel::Route::Done})
        EXPECT_EQ(AppModel::routeFromName(AppModel::routeName(route)), route);
    EXPECT_EQ(AppModel::routeName(AppModel::Route::Converting), QStringLiteral("converting"));
    EXPECT_EQ(AppModel::routeFromName(u"Home"), std::nullopt);
}

// What the model plays reaches the haptics service, once per operation: a pick, a select-all, a
// chosen look, a finished batch. A run, a plain assignment of the look and a new limit play nothing.
TEST(AppModelState, ItsHapticsPlayThroughTheHapticsService)
{
    using Pattern = Haptics::Pattern;
    // `played` lists the expected patterns in order, and an empty list means that the action must
    // stay silent.
    struct Case {
        const char *name;
        std::function<void(ModelRig &, const VideoItem &)> act;
        QList<Pattern> played;
    };
    const std::vector<Case> cases{
        {"a pick", [](ModelRig &r, const VideoItem &v) { r.model->toggle(v); }, {Pattern::Alignment}},
        {"select all", [](ModelRig &r, const VideoItem &) { r.model->toggleSelectAll(); }, {Pattern::Alignment}},
        {"a chosen look", [](ModelRig &r, const VideoItem &) { r.model->setTheme(ThemeKind::Funky); },
         {Pattern::Alignment}},
        {"the other look", [](ModelRig &r, const VideoItem &) { r.model->toggleTheme(); }, {Pattern::Alignment}},
        {"a finished batch",
         [](ModelRig &r, const VideoItem &v) {
             // Running the batch to its end and calling batchFinished() must give one LevelChange
             // between them, so starting the batch may not add a pattern of its own.
             r.runBatch({v});
             r.model->batchFinished();
         },
         {Pattern::LevelChange}},
        {"a run", [](ModelRig &r, const VideoItem &v) { r.model->setRun({v}, false); }, {}},
        {"an assigned look", [](ModelRig &r, const VideoItem &) { r.model->assignTheme(ThemeKind::Funky); }, {}},
        {"a new limit", [](ModelRig &r, const VideoItem &) { r.model->setLimitBytes(1'000'000'000); }, {}},
    };
    for (const Case &c : cases) {
        ModelRig rig;
        const VideoItem item = video(QStringLiteral("a.mov"), 300'000'000);
        rig.scanNow({item});
        // The haptics service is one instance shared by all cases, so each case listens with its
        // own spy. It starts after the scan, which keeps anything played earlier out of the list.
        QSignalSpy performed(Haptics::instance(), &Haptics::performed);
        c.act(rig, item);
        QList<Pattern> played;
        // as_const keeps the range-for from detaching, and so copying, the spy's list. The pattern
        // is the first argument of each recorded signal.
        for (const QList<QVariant> &arguments : std::as_const(performed))
            played.append(arguments.at(0).value<Pattern>());
        // Comparing whole lists checks the number and the order of the patterns at once, so a
        // haptic played twice for one action fails as well.
        EXPECT_EQ(played, c.played) << c.name;
    }
}
