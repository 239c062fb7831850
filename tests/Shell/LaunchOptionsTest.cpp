// The launch options that script the interface, and how their values are read.

#include "../AppModel/ModelRig.h"
#include "Setup/LaunchOptions.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kbl;
using namespace kbl::testing;

namespace {

// The program's path goes in at index 0, as in a real argument list, so the options under test
// start at index 1. The texts are read as UTF-8.
QStringList args(std::initializer_list<const char *> list)
{
    QStringList out{QStringLiteral("/usr/bin/kobalin")};
    for (const char *a : list)
        out.append(QString::fromUtf8(a));
    return out;
}

// Starts the options and answers whether they had ended after `seconds` of virtual time. The flag
// lives in the rig, which outlives the task.
bool applyFor(ModelRig &rig, const QStringList &arguments, double seconds)
{
    // Cleared first, because one rig can be used for several runs and a true left over from an
    // earlier run would pass for an immediate end.
    rig.taskDone = false;
    finishInto(launch::applyOptions(rig.model.get(), arguments, rig.clock), rig.taskDone);
    // With zero seconds the clock is not touched at all, so a true answer then means that the
    // options ended without waiting for anything.
    if (seconds > 0)
        rig.clock.advance(seconds);
    return rig.taskDone;
}

} // namespace

TEST(LaunchArguments, AnOptionsValueIsTheArgumentAfterItsFirstOccurrence)
{
    // The first "-KBLScreen" is followed by "pick", so the later "done" has no effect. The third
    // one stands right after "-KBLTheme" and is therefore read as that option's value. "-KBLLast"
    // ends the list and has nothing after it.
    const QStringList list = args({"-KBLScreen", "pick", "-KBLScreen", "done", "-KBLTheme", "-KBLScreen", "-KBLLast"});
    EXPECT_EQ(launch::value(list, u"-KBLScreen"), QStringLiteral("pick"));
    EXPECT_EQ(launch::value(list, u"-KBLTheme"), QStringLiteral("-KBLScreen")); // taken as it is
    // An option without a following argument gives the same empty answer as one that is not in the
    // list, so callers cannot tell the two apart.
    EXPECT_EQ(launch::value(list, u"-KBLLast"), std::nullopt);
    EXPECT_EQ(launch::value(list, u"-KBLMissing"), std::nullopt);
    // Option names are compared with their case.
    EXPECT_EQ(launch::value(list, u"-kblscreen"), std::nullopt);
}

TEST(LaunchArguments, DecimalIntegersAreStrict)
{
    // One leading sign and leading zeros are accepted; spaces, suffixes, fractions and a second
    // sign are not. Both ends of the qint64 range are read, while the numbers one beyond them give
    // no value instead of wrapping around.
    const std::vector<std::pair<const char *, std::optional<qint64>>> cases{
        {"20", 20},
        {"+20", 20},
        {"-5", -5},
        {"0", 0},
        {"007", 7},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"2GB", std::nullopt},
        {" 200", std::nullopt},
        {"200 ", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"+-1", std::nullopt},
        {"1.5", std::nullopt},
        {"\xd9\xa3", std::nullopt}, // an Arabic-Indic digit
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(launch::decimalInteger(QString::fromUtf8(text)), expected) << text;
}

TEST(LaunchArguments, TheRawCopyKeepsWhatQtWouldStrip)
{
    // Qt takes "-reverse" out of the arguments as an option of its own, so the raw copy has to
    // come straight from argv. The last argument is UTF-8: the bytes c3 a9 become one character.
    const char *argv[] = {"kobalin", "-reverse", "-KBLScreen", "pick", "caf\xc3\xa9"};
    EXPECT_EQ(launch::rawArguments(5, argv), QStringList({QStringLiteral("kobalin"), QStringLiteral("-reverse"),
                                                          QStringLiteral("-KBLScreen"), QStringLiteral("pick"),
                                                          QStringLiteral("caf\u00e9")}));
}

TEST(AppModelLaunch, ALowerLimitWaitsForItsScanBeforeTheScreenOpens)
{
    ModelRig rig;
    // At 30'000'000 bytes the video lies under the first floor of 50'000'000 but over the new
    // limit of 20'000'000, so just a second scan with the lower floor can bring it into the list.
    const VideoItem small = video(QStringLiteral("small.mov"), 30'000'000); // under the first floor
    rig.scanNow({});
    rig.files.result = QList<VideoItem>{small};
    // The gate keeps the next scan open until finish() is called, which lets the test look at the
    // model while the options are still waiting. It is set after scanNow(), whose own scan has to
    // complete.
    rig.files.gated = true;

    bool done = false;
    finishInto(launch::applyOptions(rig.model.get(), args({"-KBLLimitMB", "20", "-KBLScreen", "pick"}), rig.clock), done);
    EXPECT_EQ(rig.model->limitBytes(), 20'000'000);
    EXPECT_EQ(rig.defaults.integer(QStringLiteral("limitBytes")), 20'000'000);
    // The first floor belongs to the rig's own scan, the second to the scan the lower limit set
    // off. The option counts in millions of bytes: 20 becomes 20'000'000.
    EXPECT_EQ(rig.files.floors, QList<qint64>({50'000'000, 20'000'000}));
    // A whole second is far more than the short wait that a limit needs without a scan, so what
    // holds the options back here is the unfinished scan.
    rig.clock.advance(1);
    EXPECT_FALSE(done);
    EXPECT_EQ(rig.model->route(), AppModel::Route::Home);

    rig.files.finish();
    // The end of the scan is noticed a little later and not within finish() itself, so the clock
    // must move once more before the screen opens.
    rig.clock.advance(0.05);
    EXPECT_TRUE(done);
    EXPECT_EQ(rig.model->route(), AppModel::Route::Pick);
    EXPECT_EQ(keys(rig.model->visibleItems()), keys({small}));
    // Opening the screen has started no third scan.
    EXPECT_EQ(rig.files.floors.size(), 2);
}

TEST(AppModelLaunch, ALimitAtOrAboveTheFloorWaitsOnceAndScansNothing)
{
    ModelRig rig;
    rig.scanNow({});
    bool done = false;
    finishInto(launch::applyOptions(rig.model.get(), args({"-KBLLimitMB", "500"}), rig.clock), done);
    // The wait ends between 0.04 s and 0.051 s of virtual time. The two steps close in on it from
    // both sides, so a shorter or a longer wait fails the test.
    rig.clock.advance(0.04);
    EXPECT_FALSE(done);
    rig.clock.advance(0.011);
    EXPECT_TRUE(done);
    EXPECT_EQ(rig.model->limitBytes(), 500'000'000);
    // The one floor recorded comes from scanNow(). What the first scan found already covers a
    // limit of 500'000'000, so it is not repeated.
    EXPECT_EQ(rig.files.floors.size(), 1);
}

TEST(AppModelLaunch, AnUnusableLimitIsIgnoredWithoutWaiting)
{
    // The first three are not decimal integers. The last two are, but do not fit in a qint64 once
    // multiplied by 1'000'000: -9223372036855 would become -9223372036855000000, just below the
    // minimum of -9223372036854775808.
    for (const char *value : {"2GB", " 200", "", "9223372036854775807", "-9223372036855"}) {
        ModelRig rig;
        rig.scanNow({});
        EXPECT_TRUE(applyFor(rig, args({"-KBLLimitMB", value}), 0)) << value;
        // The limit keeps its default of 200'000'000 and nothing is stored, so a mistyped option
        // leaves no trace for the next launch.
        EXPECT_EQ(rig.model->limitBytes(), 200'000'000) << value;
        EXPECT_FALSE(rig.defaults.value(QStringLiteral("limitBytes"))) << value;
    }
    ModelRig rig;
    rig.scanNow({});
    EXPECT_FALSE(applyFor(rig, args({"-KBLLimitMB", "-0"}), 0)); // zero is used: no range check
    rig.clock.advance(0.1);
    EXPECT_EQ(rig.model->limitBytes(), 0);
}

TEST(AppModelLaunch, TheLookMustBeSpelledExactlyAndIsSavedWithoutAHaptic)
{
    for (const auto &[value, theme] : std::vector<std::pair<const char *, ThemeKind>>{
             {"Funky", ThemeKind::Minimal}, {"funky", ThemeKind::Funky}, {"FUNKY", ThemeKind::Minimal}}) {
        ModelRig rig;
        // Both spies are connected before the options run, so they would also catch a signal sent
        // while the theme is being set.
        QSignalSpy haptics(rig.model.get(), &AppModel::selectionHaptic);
        QSignalSpy animations(rig.model.get(), &AppModel::themeAnimationRequested);
        EXPECT_TRUE(applyFor(rig, args({"-KBLTheme", value}), 0));
        EXPECT_EQ(rig.model->theme(), theme) << value;
        // A spelling that is not accepted leaves the default look and writes no key, so the key is
        // present exactly when the look became Funky.
        EXPECT_EQ(rig.defaults.string(QStringLiteral("theme")).has_value(), theme == ThemeKind::Funky) << value;
        EXPECT_EQ(haptics.count() + animations.count(), 0);
    }
}

TEST(AppModelLaunch, CompareOpensTheFirstVisibleVideoMatchingTheName)
{
    VideoItem beach = video(QStringLiteral("IMG_0001.MOV"), 300'000'000);
    // The word is in the title alone, not in the file name, so this video is found just when
    // titles are searched too.
    beach.title = QStringLiteral("Sunny Beach day");
    const VideoItem mountain = video(QStringLiteral("Mountain.mov"), 900'000'000);
    const VideoItem beachFile = video(QStringLiteral("the-BEACH.mp4"), 500'000'000);
    struct Case {
        QStringList arguments;
        std::optional<VideoItem> compared;
    };
    // Case is ignored, and both title and file name count. A name that matches nothing, such as
    // "desert", is treated like a missing one: the first visible video opens, here the one of
    // 900'000'000 bytes.
    const std::vector<Case> cases{
        {args({"-KBLScreen", "compare", "-KBLCompareName", "BEACH"}), beachFile}, // bigger saving, listed first
        {args({"-KBLScreen", "compare", "-KBLCompareName", "sunny"}), beach},
        {args({"-KBLScreen", "compare", "-KBLCompareName", "desert"}), mountain},
        {args({"-KBLScreen", "compare"}), mountain},
    };
    for (const Case &c : cases) {
        ModelRig rig;
        rig.scanNow({beach, mountain, beachFile});
        EXPECT_TRUE(applyFor(rig, c.arguments, 0));
        EXPECT_EQ(rig.model->route(), AppModel::Route::Pick);
        // Each case names a video, so the message may read c.compared without a check. A case that
        // expects none would need another message.
        EXPECT_EQ(rig.model->compareItem(), c.compared) << c.compared->fileName.toStdString();
        EXPECT_TRUE(rig.model->showCompare());
        EXPECT_FALSE(rig.model->compareFromSheet());
    }
    // With no videos there is nothing to fall back on: the route still changes, but the comparison
    // stays closed.
    ModelRig empty;
    empty.scanNow({});
    EXPECT_TRUE(applyFor(empty, args({"-KBLScreen", "compare"}), 0));
    EXPECT_EQ(empty.model->route(), AppModel::Route::Pick);
    EXPECT_FALSE(empty.model->showCompare());
}

TEST(AppModelLaunch, TheScreens)
{
    const VideoItem a = video(QStringLiteral("a.mov"), 300'000'000);
    const VideoItem b = video(QStringLiteral("b.mov"), 900'000'000);
    struct Case {
        QStringList arguments;
        AppModel::Route route;
        bool sheet, settings, started;
    };
    // No time passes in these cases, so "done" looks the same as "converting": the batch has been
    // started and has not ended. "Pick" with a capital is no known screen, and of two screen
    // options the first one counts.
    const std::vector<Case> cases{
        {args({"-KBLScreen", "pick"}), AppModel::Route::Pick, false, false, false},
        {args({"-KBLScreen", "sheet"}), AppModel::Route::Pick, true, false, false},
        {args({"-KBLScreen", "converting"}), AppModel::Route::Converting, false, false, true},
        {args({"-KBLScreen", "done"}), AppModel::Route::Converting, false, false, true},
        {args({"-KBLScreen", "settings"}), AppModel::Route::Home, false, true, false},
        {args({"-KBLScreen", "Pick"}), AppModel::Route::Home, false, false, false},
        {args({"-KBLScreen", "sheet", "-KBLScreen", "pick"}), AppModel::Route::Pick, true, false, false},
        {args({"-KBLScreen"}), AppModel::Route::Home, false, false, false},
    };
    for (const Case &c : cases) {
        ModelRig rig;
        rig.scanNow({a, b});
        EXPECT_TRUE(applyFor(rig, c.arguments, 0));
        const std::string name = c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(rig.model->route(), c.route) << name;
        EXPECT_EQ(rig.model->showSheet(), c.sheet) << name;
        EXPECT_EQ(rig.model->showSettings(), c.settings) << name;
        EXPECT_EQ(bool(rig.engine.batch()), c.started) << name;
        if (c.sheet || c.started) {
            // Both videos are in the sheet though the test selected none, and the larger one comes
            // first, whatever order the scan gave them in.
            EXPECT_EQ(keys(rig.model->sheetItems()), keys({b, a})) << name;
        }
        if (c.started) {
            EXPECT_EQ(rig.engine.batch()->settings, ConversionSettings::defaults());
        }
    }
}

TEST(AppModelLaunch, ConvertingWithNothingSelectedLeavesTheSheetOpen)
{
    ModelRig rig;
    rig.scanNow({video(QStringLiteral("a.mov"), 300'000'000)});
    // Emptied after the scan, since a scan leaves its videos selected, as the sheet in TheScreens
    // shows.
    rig.model->setSelection({});
    EXPECT_TRUE(applyFor(rig, args({"-KBLScreen", "converting"}), 0));
    EXPECT_EQ(rig.model->route(), AppModel::Route::Pick);
    EXPECT_TRUE(rig.model->showSheet());
    EXPECT_FALSE(rig.engine.batch());
}

TEST(AppModelLaunch, TheOptionsOutliveNoModel)
{
    ModelRig rig;
    rig.scanNow({});
    // The limit makes the options wait, so the screen option behind it has not been applied yet
    // when the model goes away.
    EXPECT_FALSE(applyFor(rig, args({"-KBLLimitMB", "300", "-KBLScreen", "pick"}), 0));
    // Only the model is destroyed. The clock and the flag stay in the rig, so the waiting task can
    // still resume and end. There is no expectation after it: the test passes if resuming does not
    // touch the model.
    rig.model.reset();
    rig.clock.advance(1); // the wait ends and finds no model
}

// A batch restored at launch keeps running; a screen option that starts one shows that batch
// instead of leaving the before-starting sheet open over it.
TEST(AppModelLaunch, AStartingScreenOverARestoredBatchShowsThatBatch)
{
    const VideoItem saved = video(QStringLiteral("saved.mov"), 300'000'000);
    const VideoItem found = video(QStringLiteral("found.mov"), 300'000'000);
    for (const char *screen : {"converting", "done"}) {
        SCOPED_TRACE(screen);
        ModelRig rig;
        const QueueFile batch(ConversionSettings::defaults(), {QueueItem(saved, ConversionSettings::defaults())});
        // The batch must be in the store before restore() reads it.
        rig.store.save(batch);
        rig.engine.restore();
        rig.scanNow({found});
        ASSERT_TRUE(rig.engine.isActive());

        EXPECT_TRUE(applyFor(rig, args({"-KBLScreen", screen}), 0));
        EXPECT_EQ(rig.model->route(), AppModel::Route::Converting);
        EXPECT_FALSE(rig.model->showSheet());
        // The same ID shows that the restored batch was kept and not replaced by a new one made
        // from the scanned video.
        EXPECT_EQ(rig.engine.batch()->batchID, batch.batchID);
        // The sheet had been filled with the scanned video before it was closed in favour of the
        // running batch.
        EXPECT_EQ(keys(rig.model->sheetItems()), keys({found}));
    }
}
