#pragma once

// The verbs of the control file, run on the app model and the host's window.

#include <QString>

namespace kbl::automation {

class AutomationHost;

enum class AfterCommand {
    goOn,
    stop, // the application is quitting: run no further line
};

// Runs one line. Unknown verbs and arguments that do not fit do nothing; nothing fails outward.
// `scan`, `clear` and `close` only start their work, which begins after the current poll. `dump`
// writes to `dumpPath`.
AfterCommand runCommand(QStringView line, AutomationHost &host, const QString &dumpPath);

} // namespace kbl::automation
