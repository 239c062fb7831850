/*
 * Feeds command lines to runCommand against a model on the real engine and a recording host, then
 * compares one short text read from the model, the engine or the host's calls. The main test is a
 * table: each row gets a fresh Commands, an optional preparation, its lines, and an observer
 * function that turns the resulting state into text. Commands::run settles the clock only after
 * the last line, so the observers see the state once pending work has had its turn. The other two
 * tests call runCommand directly, because they need its return value or the state before the clock
 * moves.
 */
#include "AutomationRig.h"
#include "Automation/AutomationCommands.h"
#include "Automation/StatusDump.h"

#include <gtest/gtest.h>

namespace kbl::testing {
namespace {

using automation::AfterCommand;
using automation::runCommand;

// Three found videos: a and b are worth converting at the default limit, c is below it.
struct Commands {
    ModelRig rig;
    // Has to stay below rig: members are initialised in order of declaration, and the host keeps a
    // reference to the model that the rig owns.
    RecordingHost host{*rig.model};

    // The scan leaves a and b picked. The sizes also fix the orders seen in the table: b at 400 MB
    // comes before a at 300 MB when sorted by saving, while the scan order is a, b.
    Commands()
    {
        rig.scanNow({video(QStringLiteral("a.mov"), 300'000'000, VideoOrigin::camera),
                     video(QStringLiteral("b.mov"), 400'000'000, VideoOrigin::whatsapp),
                     video(QStringLiteral("c.mov"), 60'000'000)});
    }

    // The lines run back to back without moving the clock, like the lines of one poll, so a later
    // line does not see work that an earlier one has only scheduled.
    void run(const std::vector<const char *> &lines)
    {
        for (const char *line : lines)
            runCommand(QString::fromUtf8(line), host, rig.dir.filePath(QStringLiteral("control.dump")));
        rig.clock.settle();
    }

    AppModel &model() { return *rig.model; }
};

// Keeps the order of the list, so the expected texts check the order as well as the selection.
QString names(const QList<VideoItem> &items)
{
    QStringList out;
    for (const VideoItem &item : items)
        out.append(item.fileName);
    return out.join(u' ');
}

QString accessName(LibraryAccess access)
{
    // Without a default branch the compiler can warn when an access value is added; the return
    // below serves values outside the enumeration.
    switch (access) {
    case LibraryAccess::notDetermined: return QStringLiteral("notDetermined");
    case LibraryAccess::full: return QStringLiteral("full");
    case LibraryAccess::limited: return QStringLiteral("limited");
    case LibraryAccess::denied: return QStringLiteral("denied");
    }
    return {};
}

using Observe = QString (*)(Commands &);

QString route(Commands &c) { return AppModel::routeName(c.model().route()); }
QString access(Commands &c) { return accessName(c.model().access()); }
QString limit(Commands &c) { return QString::number(c.model().limitBytes()); }
// Lists the items even when the sheet is hidden, which lets a row show that closesheet hides the
// sheet but keeps its items.
QString sheet(Commands &c)
{
    return (c.model().showSheet() ? QStringLiteral("shown:") : QStringLiteral("hidden:")) + names(c.model().sheetItems());
}
QString sheetSettings(Commands &c)
{
    const ConversionSettings &s = c.model().sheetSettings();
    return QStringList{s.quality.rawValue(), s.shrink4K ? QStringLiteral("shrink") : QStringLiteral("full size"),
                       s.speed.rawValue(), s.originals.rawValue()}
        .join(u' ');
}
QString batch(Commands &c) { return route(c) + u' ' + automation::phaseDescription(c.rig.engine.phase()); }
QString settingsShown(Commands &c) { return c.model().showSettings() ? QStringLiteral("shown") : QStringLiteral("hidden"); }
QString confirmShown(Commands &c) { return c.model().confirmClear() ? QStringLiteral("shown") : QStringLiteral("hidden"); }
// A comparison shown without a video reads "-", so it cannot be mistaken for a hidden one.
QString compare(Commands &c)
{
    const AppModel &m = c.model();
    if (!m.showCompare())
        return QStringLiteral("hidden");
    return QStringLiteral("%1 fromSheet=%2")
        .arg(m.compareItem() ? m.compareItem()->fileName : QStringLiteral("-"), m.compareFromSheet() ? u"yes" : u"no");
}
QString theme(Commands &c) { return rawValue(c.model().theme()); }
QString why(Commands &c) { return c.model().whyItem() ? c.model().whyItem()->fileName : QStringLiteral("none"); }
QString selected(Commands &c) { return names(c.model().selectedItems()); }
QString filter(Commands &c) { return c.model().filterRawValue(); }
QString sort(Commands &c) { return c.model().sort().rawValue(); }
// Joined with a bar because the recorded calls contain spaces themselves, as in a path like
// "/tmp/a b.png".
QString hostCalls(Commands &c) { return c.host.calls.join(u'|'); }

// A batch of one video that the demonstration processor keeps, so the engine has a failed item.
void failedBatch(Commands &c) { c.rig.runBatch({video(QStringLiteral("4.mov"), 300'000'000)}); }
// After a scan every video worth converting is picked; this leaves only a.
void unpickB(Commands &c)
{
    // toggle flips the pick, so this unpicks b only because the scan had picked it; a second call
    // would pick it again.
    for (const VideoItem &item : c.model().allItems())
        if (item.fileName == u"b.mov")
            c.model().toggle(item);
}

// Verbs treat a bad argument in two ways. route, limit and size ignore it, while access, theme,
// filter, sort and the sheet settings go back to their default. Rows for the second kind therefore
// set another value first: "sort oldest" then "sort newest" ends at biggestSaving, not oldest.
TEST(AutomationCommands, EachVerbActsOnTheModelOrTheWindowAsItsArgumentSays)
{
    struct Case {
        std::vector<const char *> lines;
        Observe observe;
        const char *expected;
        // Runs after the scan and before the lines; rows that leave it out start with a and b
        // picked.
        void (*prepare)(Commands &) = nullptr;
    };
    // selectall works as a switch: with a and b picked the first one empties the selection, so
    // "sheet" shows nothing, and a second one picks both again. sheetall ignores the picks and
    // keeps scan order. "limit 100000" means 100'000'000'000 bytes, far above the 400 MB of b, so
    // compare finds no video. Of the four size lines only 1080x760 reaches the host, which is why
    // one call is expected.
    const Case cases[] = {
        {{"route done"}, route, "done"},
        {{"route Done"}, route, "home"},
        {{"route done "}, route, "home"},
        {{"   route pick"}, route, "pick"},
        {{"route  pick"}, route, "home"},
        {{"route"}, route, "home"},

        {{"access denied"}, access, "denied"},
        {{"access limited"}, access, "limited"},
        {{"access denied", "access"}, access, "full"},
        {{"access denied", "access Denied"}, access, "full"},

        {{"limit 500"}, limit, "500000000"},
        {{"limit 0.5"}, limit, "200000000"},
        {{"limit 9223372036855"}, limit, "200000000"},
        {{"limit 500 "}, limit, "200000000"},

        {{"sheetall"}, sheet, "shown:a.mov b.mov"},
        {{"sheet"}, sheet, "shown:b.mov a.mov"},
        {{"sheet"}, sheet, "shown:a.mov", unpickB},
        {{"selectall", "sheet"}, sheet, "shown:"},
        {{"selectall", "sheetall"}, sheet, "shown:a.mov b.mov"},
        {{"sheetall", "closesheet"}, sheet, "hidden:a.mov b.mov"},

        {{"sheetall", "quality smallest", "shrink on", "speed gentle", "originals delete"}, sheetSettings,
         "smallest shrink gentle deleteAfterCheck"},
        {{"sheetall", "quality smaller", "quality Smaller"}, sheetSettings, "looksTheSame full size fast trash"},
        {{"sheetall", "shrink on", "shrink ON"}, sheetSettings, "looksTheSame full size fast trash"},
        {{"sheetall", "speed balanced", "speed slow"}, sheetSettings, "looksTheSame full size fast trash"},
        {{"sheetall", "originals delete", "originals"}, sheetSettings, "looksTheSame full size fast trash"},

        {{"sheetall", "start"}, batch, "converting running"},
        {{"sheetall", "start", "pause"}, batch, "converting paused(KobalinCore.PauseReason.user)"},
        {{"sheetall", "start", "pause", "resume"}, batch, "converting running"},
        {{"start"}, batch, "home idle"},

        {{"settings"}, settingsShown, "shown"},
        {{"settings Off"}, settingsShown, "shown"},
        {{"settings", "settings off"}, settingsShown, "hidden"},
        {{"confirm"}, confirmShown, "shown"},
        {{"confirm", "confirm off"}, confirmShown, "hidden"},

        {{"compare"}, compare, "b.mov fromSheet=no"},
        {{"compare"}, compare, "a.mov fromSheet=no", unpickB},
        {{"selectall", "compare"}, compare, "a.mov fromSheet=no"}, // none picked: the first worth converting
        {{"sheetall", "compare"}, compare, "b.mov fromSheet=yes"},
        {{"compare", "compare off"}, compare, "hidden"},
        {{"limit 100000", "compare"}, compare, "hidden"}, // nothing is worth converting

        {{"theme funky"}, theme, "funky"},
        {{"theme funky", "theme Funky"}, theme, "minimal"},

        {{"why"}, why, "4.mov", failedBatch},
        {{"why", "why off"}, why, "none", failedBatch},
        {{"why"}, why, "none"},

        {{"selectall"}, selected, ""},
        {{"selectall", "selectall"}, selected, "b.mov a.mov"},

        {{"filter screenRecording"}, filter, "screenRecording"},
        {{"filter camera", "filter Camera"}, filter, ""},
        {{"sort oldest"}, sort, "oldest"},
        {{"sort oldest", "sort newest"}, sort, "biggestSaving"},

        {{"size 1080x760", "size 1080", "size 1x2x3", "size 0x5"}, hostCalls, "size 1080x760"},
        {{"dark", "light"}, hostCalls, "dark|light"},
        {{"snap /tmp/a b.png", "snap3x  /tmp/c.png"}, hostCalls, "snap /tmp/a b.png|snap3x  /tmp/c.png"},
        {{"quit"}, hostCalls, "quit"},

        {{"ROUTE done", "bogus route done", "routedone"}, route, "home"},
    };
    for (const Case &c : cases) {
        Commands commands;
        if (c.prepare)
            c.prepare(commands);
        commands.run(c.lines);
        // Converted to std::string so that a failure prints readable text, with the row's lines as
        // its label.
        EXPECT_EQ(c.observe(commands).toStdString(), c.expected)
            << QStringList(c.lines.begin(), c.lines.end()).join(QStringLiteral(" / ")).toStdString();
    }
}

// The return value tells the caller whether to go on with the remaining lines. The verb has to
// match as a whole, so "quitnow" is an unknown command and does not stop them.
TEST(AutomationCommands, QuitEndsTheBatchOfLines)
{
    Commands commands;
    EXPECT_EQ(runCommand(u"quit", commands.host, QString()), AfterCommand::stop);
    EXPECT_EQ(runCommand(u"quitnow", commands.host, QString()), AfterCommand::goOn);
    EXPECT_EQ(runCommand(u"route done", commands.host, QString()), AfterCommand::goOn);
}

// scan, clear and close start their work only after the lines of the poll, which still see the
// state from before it.
TEST(AutomationCommands, ScanClearAndCloseBeginAfterThePoll)
{
    Commands commands;
    // Gives close a batch to remove; without it the last check would hold from the start.
    commands.rig.runBatch({video(QStringLiteral("a.mov"), 300'000'000)});
    // The scan in the constructor has already recorded floors, so the test compares with this
    // count instead of zero.
    const auto floorsBefore = commands.rig.files.floors.size();

    // runCommand is called directly because Commands::run would settle the clock and hide the
    // moment between the lines and their work.
    for (const char16_t *verb : {u"scan", u"clear", u"close"})
        runCommand(verb, commands.host, QString());
    EXPECT_EQ(commands.rig.files.floors.size(), floorsBefore);
    EXPECT_EQ(commands.rig.files.clearCalls, 0);
    EXPECT_TRUE(commands.rig.engine.batch().has_value());

    // Moving the clock is what lets the scheduled work begin. The scan check asks only for more
    // floors than before, while the clearing has to have happened exactly once.
    commands.rig.clock.advance(5);
    EXPECT_GT(commands.rig.files.floors.size(), floorsBefore);
    EXPECT_EQ(commands.rig.files.clearCalls, 1);
    EXPECT_FALSE(commands.rig.engine.batch().has_value());
}

} // namespace
} // namespace kbl::testing
