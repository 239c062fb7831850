#pragma once

// The status dump a script reads back: four lines joined by line feeds, no line feed at the end.
//   route=<route> phase=<phase> scan=<scan state> found=<count>
//   worth=<count> compact=<count> freeable=<number> <unit>
//   selected=<count> items=["<file name>:<state>:<reason>", …]
//   saved=<number> <unit> uncleared=<count> clearError=<text or ->

#include "Engine/ConversionEngine.h"

#include <QString>

namespace kbl {
class AppModel;
}

namespace kbl::automation {

// "idle", "running", "finished", or for a pause the reason with its module and type:
// "paused(KobalinCore.PauseReason.warm)", "paused(KobalinCore.PauseReason.needsClearing(count: 3))".
QString phaseDescription(const EnginePhase &phase);

// `text` in double quotes; backslash, double and single quote, NUL, LF, CR and tab are written as
// \\ \" \' \0 \n \r \t, every other character that cannot be printed as \u{<hex>}.
QString quoted(QStringView text);

QString statusDump(const AppModel &model);

// Writes the dump to `path` in one step; a failed write is ignored.
void writeStatusDump(const AppModel &model, const QString &path);

} // namespace kbl::automation
