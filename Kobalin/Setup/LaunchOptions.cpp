/*
 * Looks up and parses launch options, then drives the app model with them at start-up. The parsing
 * helpers return an empty optional for anything unusable, and the appliers treat that like an
 * absent option, so a typo leaves the model as it was. applyOptions() is the coroutine that ties
 * them together: theme first, then the byte limit with the scan it causes, and the screen last,
 * because the sheet and compare screens work on the items the model holds by then.
 */
#include "Setup/LaunchOptions.h"

#include "AppModel/AppModel.h"

#include <QPointer>
#include <limits>

namespace kbl::launch {

std::optional<QString> value(const QStringList &arguments, QStringView name)
{
    const qsizetype at = arguments.indexOf(name);
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    return arguments.at(at + 1);
}

// Works on UTF-16 units and accepts ASCII digits only, so spaces, separators and digits of other
// scripts are rejected. A lone sign is rejected too, by the second emptiness check.
std::optional<qint64> decimalInteger(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    // Accumulate towards the negative side, which holds one value more.
    qint64 result = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        // "+42" runs 0, -4, -42 and is negated to 42 at the end. The overflow checks stop at the
        // first digit that leaves the range, so an input of any length is handled without
        // wrapping.
        if (__builtin_mul_overflow(result, 10, &result) || __builtin_sub_overflow(result, digit, &result))
            return std::nullopt;
    }
    if (!negative) {
        // 9223372036854775808 accumulates to exactly the minimum, which has no positive
        // counterpart. With a leading "-" the same digits are valid and skip this branch.
        if (result == std::numeric_limits<qint64>::min())
            return std::nullopt;
        result = -result;
    }
    return result;
}

QStringList rawArguments(int argc, const char *const *argv)
{
    QStringList out;
    out.reserve(argc);
    for (int i = 0; i < argc; ++i)
        out.append(QString::fromLocal8Bit(argv[i]));
    return out;
}

namespace {

// The byte limit of -KBLLimitMB; a count of megabytes beyond the byte range is as unusable as one
// that is not a number.
std::optional<qint64> limit(const QStringList &arguments)
{
    const auto text = value(arguments, u"-KBLLimitMB");
    const auto megabytes = text ? decimalInteger(*text) : std::nullopt;
    qint64 bytes = 0;
    // A megabyte is 1,000,000 bytes here, not 1,048,576: "25" gives 25000000. The largest count
    // that fits is 9223372036854.
    if (!megabytes || __builtin_mul_overflow(*megabytes, qint64(1'000'000), &bytes))
        return std::nullopt;
    return bytes;
}

void applyTheme(AppModel &model, const QStringList &arguments)
{
    const auto text = value(arguments, u"-KBLTheme");
    const auto theme = text ? themeKindFromRawValue(*text) : std::nullopt;
    if (theme)
        model.assignTheme(*theme); // saved, without the animation and haptic of setTheme
}

void applyScreen(AppModel &model, const QStringList &arguments)
{
    using Route = AppModel::Route;
    const auto screen = value(arguments, u"-KBLScreen");
    if (!screen)
        return;
    if (*screen == u"pick") {
        model.setRoute(Route::Pick);
    } else if (*screen == u"sheet") {
        model.setRoute(Route::Pick);
        // The sheet gets whatever is selected in the model at this moment; nothing here selects
        // items itself.
        model.openSheet(model.selectedItems());
    } else if (*screen == u"compare") {
        model.setRoute(Route::Pick);
        const QList<VideoItem> visible = model.visibleItems();
        if (visible.isEmpty())
            return;
        // Points into the local list `visible`, which therefore has to stay alive and unchanged
        // until openCompare() has been called. Without a name, or when no item matches, the first
        // visible item is used.
        const VideoItem *chosen = &visible.first();
        if (const auto name = value(arguments, u"-KBLCompareName")) {
            const QString needle = name->toLower();
            const auto match = std::find_if(visible.cbegin(), visible.cend(), [&](const VideoItem &item) {
                // Both sides are lowered, so the name is a case-insensitive part of the file name
                // or the title; the first match in visible order wins.
                return item.fileName.toLower().contains(needle) || item.title.toLower().contains(needle);
            });
            if (match != visible.cend())
                chosen = &*match;
        }
        model.openCompare(*chosen, false);
    } else if (*screen == u"converting" || *screen == u"done") {
        model.setRoute(Route::Pick);
        model.openSheet(model.selectedItems());
        model.start();
    } else if (*screen == u"settings") {
        model.setShowSettings(true);
    }
}

QCoro::Task<> pause(EngineClock &clock, double seconds)
{
    auto token = TaskToken::make();
    co_await TaskToken::sleep(token, clock, seconds);
}

} // namespace

// `arguments` is taken by value so that the coroutine owns it across suspensions. `clock` is only
// a reference and must outlive the coroutine.
QCoro::Task<> applyOptions(AppModel *model, QStringList arguments, EngineClock &clock)
{
    // The model can be destroyed during any co_await, so the raw pointer is used only before the
    // first one. Afterwards each access goes through `self`, which turns null when the model goes.
    QPointer<AppModel> self(model);
    applyTheme(*model, arguments);
    if (const std::optional<qint64> bytes = limit(arguments)) {
        model->setLimitBytes(*bytes);
        // Let the scan that the limit started deliver its results first.
        bool waiting = true;
        while (waiting) {
            auto wait = pause(clock, pollSeconds);
            co_await std::move(wait);
            // Tested after the pause, so at least one poll interval passes even when no scan is
            // seen. A vanished model also ends the loop.
            waiting = self && self->scanState() == AppModel::ScanState::Scanning;
        }
        if (self && self->limitBytes() < self->scannedFloor()) {
            auto task = self->scan();
            co_await std::move(task);
        }
    }
    if (self)
        applyScreen(*self, arguments);
}

} // namespace kbl::launch
