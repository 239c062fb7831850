/*
 * Turns one line of text into a call on the app model, its engine or the host. runCommand() splits
 * the line, treats `quit` itself and looks up other verbs in a table of small handlers, which
 * receive what they need through a Context. Most handlers act at once; a few queue their work on
 * the model's event loop through later(). Handlers return nothing, so a caller learns only whether
 * to go on with further lines.
 */
#include "Automation/AutomationCommands.h"

#include "AppModel/AppModel.h"
#include "Automation/AutomationHost.h"
#include "Automation/CommandLine.h"
#include "Automation/StatusDump.h"

#include <QMetaObject>
#include <functional>

namespace kbl::automation {

namespace {

// Holds references only, valid while the handler runs. Queued work must not keep it, which is why
// later() takes the model alone.
struct Context {
    AutomationHost &host;
    AppModel &model;
    ConversionEngine &engine;
    const QString &argument;
    const QString &dumpPath;
};

using Handler = void (*)(const Context &);

// Runs `work` once the current poll has run all its lines.
void later(AppModel &model, void (AppModel::*work)())
{
    // A queued call runs when control returns to the event loop of the model's thread, so the
    // remaining lines of the same batch run before it.
    QMetaObject::invokeMethod(&model, work, Qt::QueuedConnection);
}

// Edits a copy of the current settings and sets it back whole, so changing one field keeps the
// others and the model sees the change through its setter.
void editSheetSettings(AppModel &model, const std::function<void(ConversionSettings &)> &edit)
{
    ConversionSettings settings = model.sheetSettings();
    edit(settings);
    model.setSheetSettings(settings);
}

// The lambdas capture nothing, which lets them convert to plain function pointers. The order of
// entries does not matter as long as each verb appears once.
const std::pair<const char16_t *, Handler> commands[] = {
    {u"route",
     [](const Context &c) {
         // A name that matches no route leaves the current one in place.
         if (const auto route = AppModel::routeFromName(c.argument))
             c.model.setRoute(*route);
     }},
    {u"access",
     [](const Context &c) {
         // Any argument other than the two named here, an empty one included, gives full access.
         c.model.setAccess(c.argument == u"denied"    ? LibraryAccess::denied
                           : c.argument == u"limited" ? LibraryAccess::limited
                                                      : LibraryAccess::full);
     }},
    {u"dark", [](const Context &c) { c.host.setDarkAppearance(true); }},
    {u"light", [](const Context &c) { c.host.setDarkAppearance(false); }},
    {u"limit",
     [](const Context &c) {
         // An argument of "500" becomes 500,000,000 bytes, as a megabyte is counted as 1,000,000.
         if (const auto bytes = limitBytesFromMegabytes(c.argument))
             c.model.setLimitBytes(*bytes);
     }},
    {u"sheet", [](const Context &c) { c.model.openSheet(c.model.selectedItems()); }},
    {u"sheetall", [](const Context &c) { c.model.openSheet(c.model.summary().worth); }},
    {u"closesheet", [](const Context &c) { c.model.setShowSheet(false); }},
    {u"quality",
     [](const Context &c) {
         editSheetSettings(c.model, [&](ConversionSettings &s) {
             // An unknown name selects looksTheSame and does not keep the earlier choice; `speed`
             // falls back to fast in the same way.
             s.quality = Quality::fromRawValue(c.argument).value_or(Quality::looksTheSame);
         });
     }},
    {u"shrink",
     [](const Context &c) {
         // Only the exact word "on" switches it on; anything else switches it off.
         editSheetSettings(c.model, [&](ConversionSettings &s) { s.shrink4K = c.argument == u"on"; });
     }},
    {u"originals",
     [](const Context &c) {
         editSheetSettings(c.model, [&](ConversionSettings &s) {
             // Deleting needs the exact word "delete"; every other argument means the trash.
             s.originals = c.argument == u"delete" ? OriginalsChoice::deleteAfterCheck : OriginalsChoice::trash;
         });
     }},
    {u"start", [](const Context &c) { c.model.start(); }},
    {u"pause", [](const Context &c) { c.engine.pause(); }},
    {u"resume", [](const Context &c) { c.engine.resume(); }},
    {u"settings", [](const Context &c) { c.model.setShowSettings(c.argument != u"off"); }},
    {u"compare",
     [](const Context &c) {
         if (c.argument == u"off")
             return c.model.setShowCompare(false);
         // Prefers the user's selection and falls back to the items the summary lists as worth
         // converting. With neither there is nothing to compare and no view opens.
         QList<VideoItem> candidates = c.model.selectedItems();
         if (candidates.isEmpty())
             candidates = c.model.summary().worth;
         if (!candidates.isEmpty())
             c.model.openCompare(candidates.first(), c.model.showSheet());
     }},
    {u"theme",
     [](const Context &c) { c.model.assignTheme(c.argument == u"funky" ? ThemeKind::Funky : ThemeKind::Minimal); }},
    {u"speed",
     [](const Context &c) {
         editSheetSettings(c.model, [&](ConversionSettings &s) {
             s.speed = SpeedMode::fromRawValue(c.argument).value_or(SpeedMode::fast);
         });
     }},
    {u"why",
     [](const Context &c) {
         // Stays empty for "off" and when nothing has failed, and setting the empty value clears
         // the item shown before.
         std::optional<QueueItem> item;
         if (c.argument != u"off") {
             const QList<QueueItem> failed = c.engine.failedItems();
             if (!failed.isEmpty())
                 item = failed.first();
         }
         c.model.setWhyItem(std::move(item));
     }},
    {u"clear", [](const Context &c) { later(c.model, &AppModel::requestClearOriginals); }},
    {u"confirm", [](const Context &c) { c.model.setConfirmClear(c.argument != u"off"); }},
    {u"selectall", [](const Context &c) { c.model.toggleSelectAll(); }},
    {u"filter", [](const Context &c) { c.model.setFilter(VideoOrigin::fromRawValue(c.argument)); }},
    {u"sort",
     [](const Context &c) { c.model.setSort(SortOrder::fromRawValue(c.argument).value_or(SortOrder::BiggestSaving)); }},
    {u"scan", [](const Context &c) { later(c.model, &AppModel::requestScan); }},
    {u"close", [](const Context &c) { later(c.model, &AppModel::requestCloseDone); }},
    {u"size",
     [](const Context &c) {
         // An argument of "800x600" asks for content 800 points wide and 600 high.
         if (const auto size = contentSizeFrom(c.argument))
             c.host.setContentSize(*size);
     }},
    {u"snap", [](const Context &c) { c.host.snap(c.argument); }},
    {u"snap3x", [](const Context &c) { c.host.snap3x(c.argument); }},
    {u"dump", [](const Context &c) { writeStatusDump(c.model, c.dumpPath); }},
};

} // namespace

AfterCommand runCommand(QStringView line, AutomationHost &host, const QString &dumpPath)
{
    const CommandLine command = CommandLine::parse(line);
    // Kept out of the table because handlers cannot return a result, and this verb must tell the
    // caller to drop the remaining lines.
    if (command.verb == u"quit") {
        host.quit();
        return AfterCommand::stop;
    }
    AppModel &model = host.model();
    for (const auto &[verb, handler] : commands) {
        // Compares whole verbs, case included, so "sheet" never catches "sheetall". A verb without
        // an entry falls through to goOn.
        if (command.verb == QStringView(verb)) {
            handler(Context{host, model, *model.engine(), command.argument, dumpPath});
            break;
        }
    }
    return AfterCommand::goOn;
}

} // namespace kbl::automation
