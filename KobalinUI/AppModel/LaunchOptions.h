#pragma once

// Reading the launch arguments that script the interface.

#include <QString>
#include <QStringList>
#include <optional>

namespace kbl::launch {

// The argument right after the first one that equals `name` exactly; none when `name` is absent or
// last. The value is taken as it is, even when it is itself an option name.
std::optional<QString> value(const QStringList &arguments, QStringView name);

// An optional "+" or "-" and at least one decimal digit, nothing else, within the 64-bit range.
std::optional<qint64> decimalInteger(QStringView text);

// The process's arguments exactly as given. QCoreApplication strips the options it knows
// (-platform, -style, -reverse, …) from argv, so take this copy before constructing it.
QStringList rawArguments(int argc, const char *const *argv);

} // namespace kbl::launch
