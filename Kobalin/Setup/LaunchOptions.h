#pragma once

// The launch arguments that script the interface: reading their values, and the options that put
// the app model where a script wants it at start-up.

#include "Engine/EngineClock.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

namespace kbl {
class AppModel;
}

namespace kbl::launch {

// The argument right after the first one that equals `name` exactly; none when `name` is absent or
// last. The value is taken as it is, even when it is itself an option name.
std::optional<QString> value(const QStringList &arguments, QStringView name);

// An optional "+" or "-" and at least one decimal digit, nothing else, within the 64-bit range.
std::optional<qint64> decimalInteger(QStringView text);

// The process's arguments exactly as given. QCoreApplication strips the options it knows
// (-platform, -style, -reverse, …) from argv, so take this copy before constructing it.
QStringList rawArguments(int argc, const char *const *argv);

// How often the options look whether the scan a limit started has ended.
inline constexpr double pollSeconds = 0.05;

// -KBLTheme (saved, without the animation and haptic of a switch), -KBLLimitMB (after which the
// scan it starts is let finish, polled on `clock`, and a scan runs when the limit is still below
// the scanned floor), -KBLScreen and -KBLCompareName, in this order; see value(). Ends early when
// the model goes.
QCoro::Task<> applyOptions(AppModel *model, QStringList arguments, EngineClock &clock);

} // namespace kbl::launch
